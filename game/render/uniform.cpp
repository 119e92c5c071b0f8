#include "game/render/uniform.h"

PartTexture UNIFORM_PartTextures[UNIFORM_PARTTEXTURES] = {};

PartTexture* UNIFORM_PartTexture(int32_t index) {
    if (index < 0 || index >= UNIFORM_PARTTEXTURES) return nullptr;
    return &UNIFORM_PartTextures[index];
}
