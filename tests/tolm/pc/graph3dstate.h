#pragma once
// Keeps the 3D pipeline's process-wide state for the length of a scope, so a test may set
// anything and leave the next test the state it found.
#include <memory>

#include "tolm/pc/graph3d.h"

namespace graph3dstate {

struct Saved {
    Saved() : xform(GRAPH_xform), projection(GRAPH_projection), hooks(GRAPH_drawhooks) {
        *clip = GRAPH_clipstate;
    }
    ~Saved() {
        GRAPH_xform = xform;
        GRAPH_projection = projection;
        GRAPH_drawhooks = hooks;
        GRAPH_clipstate = *clip;  // its selectors point into GRAPH_clipstate itself
    }
    Saved(const Saved&) = delete;
    Saved& operator=(const Saved&) = delete;
    GRAPH_XFORM xform;
    GRAPH_PROJECTION projection;
    GRAPH_DRAWHOOKS hooks;
    std::unique_ptr<GRAPH_CLIPSTATE> clip = std::make_unique<GRAPH_CLIPSTATE>();
};

}  // namespace graph3dstate
