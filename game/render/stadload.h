#pragma once
// The match scene's set-up and tear-down: the stadium built from its four file images,
// the load sequence before the first frame and the purge after the match.
#include <cstddef>
#include <cstdint>

// Builds textures, light bank, objects, polygon lists and polygon effects from the images
// of the shape file, texture list, light bank and object file; 1 when built.
int STADIUM_BuildFromImages(const uint8_t* shapes, size_t shapesSize, const uint8_t* list, size_t listSize,
                            const uint8_t* lights, size_t lightsSize, const uint8_t* objects,
                            size_t objectsSize);

int SCENE_Load();
void SCENE_Unload();
