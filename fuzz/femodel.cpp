// Arbitrary bytes as the front-end model file and as a stance file; whatever loads is then
// played and posed through every frame of every sequence.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/render/femodel.h"
#include "tests/support/animwriter.h"
#include "tolm/cmn/mem.h"

namespace {

// Loads front-end model and stance bytes from memory, through a file source made of inputSize and
// inputRead. Each input runs twice: first served as the model, then as a stance once the built-in
// seed model has loaded. input and asStance tell the callbacks which bytes to serve and under
// which kind of name, so both must be set before the call that loads. FEMODEL_Free ends each pass,
// whether or not the load succeeded.
const std::vector<uint8_t>* input;
bool asStance;

int32_t inputSize(const char* name) {
    // Any name but yfemot.mot counts as a stance. A name of the kind not being served gets -1, so
    // the model pass offers no stance.
    const bool stance = std::string(name) != "yfemot.mot";
    if (stance != asStance) return -1;
    return static_cast<int32_t>(input->size());
}

int inputRead(const char* name, void* dest, int32_t size) {
    // The copy writes the whole input into dest, so the caller must ask for precisely that many
    // bytes.
    if (inputSize(name) != size) return 0;
    std::copy(input->begin(), input->end(), static_cast<uint8_t*>(dest));
    return 1;
}

std::vector<animwriter::Sequence> sequences() {
    std::vector<animwriter::Sequence> s;
    for (int i = 0; i < FEMODEL_SEQUENCES; ++i) s.push_back(animwriter::simpleSequence(4, 1200, {0, 1, 2}));
    return s;
}

std::vector<uint8_t> modelSeed() {
    using namespace animwriter;
    return writeFrontEndModel({chainSkeleton(4), chainSkeleton(4), chainSkeleton(4)},
                              {{5, stripMesh(0, 1, 8, 2, 1, 2, 28)}}, sequences());
}

void exercise() {
    int16_t root[3], angles[ANIM_MAXJOINTS * 4];
    for (int seq = 0; seq < FEMODEL_SEQUENCES; ++seq) {
        int previous = FEMODEL_NONE;
        // The loaded bytes can influence the total, so 64 frames is the cap for each sequence.
        for (int frame = 0; frame < FEMODEL_SequenceTotal(seq) && frame < 64; ++frame) {
            // The first frame has no predecessor and passes FEMODEL_NONE twice; frame 2 passes seq
            // and 1.
            FEMODEL_Pose(seq, frame, previous == FEMODEL_NONE ? FEMODEL_NONE : seq, previous, root, angles,
                         FEMODEL_ONE, FEMODEL_ONE, 100, seq & 1);
            previous = frame;
        }
    }
    for (int pose = 0; pose < 7; ++pose) {
        FEMODEL_SetPose(pose);
        for (int i = 0; i < 8; ++i) FEMODEL_Animate(37);
    }
}

}  // namespace

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    out.push_back(modelSeed());
    out.push_back(animwriter::writeStance(animwriter::simpleSequence(4, 1200, {0, 2, 1})));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = false;
    if (!started) {
        MEM_startup();
        started = true;
    }
    if (size > (1u << 20)) return 0;
    static const ANIM_FileSource source{inputSize, inputRead};
    ANIM_SetFileSource(&source);
    const std::vector<uint8_t> bytes(data, data + size);
    static const std::vector<uint8_t> seed = modelSeed();
    // The bytes as the model file.
    input = &bytes;
    asStance = false;
    if (FEMODEL_Init()) exercise();
    FEMODEL_Free();
    // The bytes as a stance file beside a well-formed model.
    input = &seed;
    asStance = false;
    if (FEMODEL_Init()) {
        // The swap waits until FEMODEL_Init has read the seed, since both loads go through the
        // same input pointer.
        input = &bytes;
        asStance = true;
        FEMODEL_LoadStance(static_cast<int>(size % 24), 0);
        FEMODEL_SetPose(3);
        for (int i = 0; i < 8; ++i) FEMODEL_Animate(53);
    }
    FEMODEL_Free();
    // input may still point at the local bytes, so the source is cleared before that vector is
    // destroyed.
    ANIM_SetFileSource(nullptr);
    return 0;
}
