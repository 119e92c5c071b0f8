#pragma once
// A match scene for tests and benchmarks, built from the synthetic writers: a stadium of
// a chosen size loaded into the stadium tables, the figure model data with the 20
// players and 4 umpires placed on the field, a still camera over home plate (placed by hand
// or from a camera definition) and a fixed seed.
// Everything is fixed: the same calls give the same scene.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/render/stadiumobj.h"
#include "tests/support/stadiumwriter.h"

namespace scenebuilder {

// Objects of roughly `polygons` quads: ground (group 0), stands (2), walls in the eight
// culled groups (3..10), a scoreboard (12) and the near ground (13).
std::vector<stadiumwriter::Object> stadiumObjects(int32_t polygons);

// The images a loaded stadium points into, and its texture table.
struct StadiumImages {
    stadiumwriter::Bytes file, bankImage;
    std::vector<StadiumTexture> textures;
    // Loads the objects with one light colour; texture i gets flags[i]. 0 on failure.
    int load(const std::vector<stadiumwriter::Object>& objects, const std::vector<uint32_t>& flags = {});
    // Frees what load built (the texture table is ours, not the stadium's block).
    static void unload();
    ~StadiumImages();
};

// Makes the animation files come from this set (name to contents) from now on.
void useAnimFiles(std::map<std::string, std::vector<uint8_t>> set);
// Loads the figure model data through the figure file hooks and binds the match's figures;
// 0 on failure.
int loadFigures();
void freeFigures();
// The 20 players and 4 umpires active at field positions moved by `step` (frame n).
void placeFigures(int32_t step);
// The still camera: behind home plate, looking out to the field.
void placeCamera();
// The same kind of camera from a camera definition, parsed and applied the way the match's
// camera file is: the eye `height` up and `back` along z (negative: behind home plate),
// aimed level at a point out on the field. 0 when the definitions are refused.
int applyCameraDefinition(int32_t height = 120, int32_t back = -700);

// The seed the scenes' random draws start from (the ball's wobble, the effects).
constexpr uint32_t SEED = 1;
void seed();

}  // namespace scenebuilder
