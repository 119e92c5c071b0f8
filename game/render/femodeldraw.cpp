// The front-end model's tiles, head painting, skinning, culling, sorting, submission and
// the capture of its screen element.
#include "game/render/femodeldraw.h"

#include <cstring>

#include "game/render/animlocal.h"

namespace {

struct Opened {
    int open;
};
Opened fm;

}  // namespace

int FEMODEL_IsOpen() { return fm.open; }

void FEMODEL_ReleaseTextures()
{
    fm.open = 0;
}

void FEMODEL_BuildTextures()
{
    if (!fm.open) return;
}
