#pragma once
// Collects abort reports in place of the handler for the life of the object, so that
// a test can see what a routine reported and go on.
#include <string>
#include <vector>

#include "tolm/cmn/abort.h"

class AbortCapture {
public:
    AbortCapture();
    ~AbortCapture();
    AbortCapture(const AbortCapture&) = delete;
    AbortCapture& operator=(const AbortCapture&) = delete;
    // Every formatted report since the capture began (or was cleared).
    static std::vector<std::string> reports();
    static void clear();

private:
    SYS_AbortHook saved_hook_;
    int32_t saved_switch_;
};
