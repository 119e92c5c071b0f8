/*
 * Builds a blank shape by resolving the requested depth to a shape type, checking size and type,
 * taking header and pixels as one named heap block and filling in the header, with null returned
 * on each failure.
 */
#include "tolm/patch2/cmn/creates.h"

#include <cstdio>
#include <cstring>

#include "tolm/cmn/abort.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/set3d.h"

SHAPE* SHAPE_create(int32_t width, int32_t height, int32_t depth, uint32_t flags) {
    int report = SYS_reporterrors;
    // Depth 0 asks for the display mode's depth, or for 16 while that too is 0.
    if (depth == 0) depth = GRAPH_MODESETTINGS.depth ? GRAPH_MODESETTINGS.depth : 16;
    int32_t type = SHAPE_typefordepth(depth);
    int32_t bits = SHAPE_depth(type);
    if (width < 0 || width > WINDOW_MAXWIDTH || height < 0 || height > WINDOW_MAXHEIGHT) {
        if (report)
            SYS_ABORT("createshape - INVALID SHAPE DIMENSIONS\nrequested: %dx%dx%d maximum: %dx%d\n", width,
                      height, bits, WINDOW_MAXWIDTH, WINDOW_MAXHEIGHT);
        return nullptr;
    }
    if (type == 0) {
        if (report)
            SYS_ABORT("createshape - INVALID DEPTH\nrequested: %dx%dx%d BPP MUST BE 1,4,8,15,16,24,OR 32\n",
                      width, height, bits);
        return nullptr;
    }
    int32_t size = SHAPE_pitch(type, width) * height + static_cast<int32_t>(sizeof(SHAPE));
    char name[48];
    std::snprintf(name, sizeof name, "SHP%dx%dx%d", width, height, bits);
    auto* shape = static_cast<SHAPE*>(MEM_alloc(name, size, flags));
    if (shape == nullptr) {
        // The counter goes up even when reporting is off; the two argument checks above leave it
        // alone.
        ++SYS_abortdumps;
        if (report)
            SYS_ABORT("SHAPE_create - OUT OF MEMORY\nrequested: %dx%dx%d bytes: %d available: %d\n", width,
                      height, bits, size, MEM_largestfree());
        return nullptr;
    }
    // Clears the header alone; fields not set below stay 0.
    std::memset(shape, 0, sizeof(SHAPE));
    shape->type = static_cast<uint8_t>(type);
    shape->width = static_cast<uint16_t>(width);
    shape->height = static_cast<uint16_t>(height);
    return shape;
}
