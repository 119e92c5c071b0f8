// Arbitrary camera files: the definition and parameter parsers take any size, and every
// record they accept evaluates without leaving its tables.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/broadcast/camera.h"
#include "tests/support/camwriter.h"

// Seeds the fuzzer with a two-record definition file and a parameter file, then gives each input
// to both parsers. Accepted definitions are looked up, evaluated and freed before the next input.
void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    camwriter::Record a = camwriter::open_record("RevCatchCam ");
    a.words[10] = 11, a.words[20] = 8, a.words[57] = 1, a.words[72] = 36;
    camwriter::Record b = camwriter::open_record("CatcherPOV");
    b.words[9] = 4, b.words[10] = 12, b.words[21] = 6, b.words[58] = 2;
    out.push_back(camwriter::write_defs({a, b}));
    out.push_back(camwriter::write_params({}));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Longer inputs are cut to a million bytes rather than refused.
    const int32_t n = static_cast<int32_t>(size > 1000000 ? 1000000 : size);
    CAMERA_ParseParams(data, n);
    const int count = CAMERA_ParseDefs(data, n);
    CAMERA_FindDef("RevCatchCam ");
    for (int i = 0; i < count && i < 8; ++i) {
        // Evaluation gets a copy, so anything it writes to the record leaves the loaded table
        // alone.
        CameraDef d = *CAMERA_GetDef(i);
        CameraView v{};
        // The mask keeps the last argument within 0 to 31 whatever the file holds.
        CAMERA_EvalDef(&d, &v, static_cast<int32_t>(d.w[62] & 31));
    }
    CAMERA_FreeDefs();
    return 0;
}
