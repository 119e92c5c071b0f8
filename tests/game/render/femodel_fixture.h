#pragma once
// A front-end model file set served from memory: "yfemot.mot" with three-joint sequences and
// every stance file, each stance of its own length so a test can tell which one loaded.
#include <map>
#include <string>
#include <vector>

#include "game/render/femodel.h"
#include "game/screens/create.h"
#include "tests/game/render/anim_fixture.h"
#include "tests/support/animwriter.h"

namespace femodeltest {

constexpr int joints = 3;

// Sequence 11: 5 frames (1 + 4); 12: one frame; 13: 3 frames at one frame a tick.
inline std::vector<animwriter::Sequence> sequences() {
    using animwriter::simpleSequence;
    std::vector<animwriter::Sequence> s;
    for (int i = 0; i < FEMODEL_SEQUENCES; ++i) s.push_back(simpleSequence(joints, 600, {0}));
    s[11] = simpleSequence(joints, 1200, {0, 2});
    s[12] = simpleSequence(joints, 600, {0});
    s[13] = simpleSequence(joints, 1200, {0, 1});
    return s;
}

inline std::array<animwriter::Skeleton, 3> skeletons() {
    return {animwriter::chainSkeleton(joints), animwriter::chainSkeleton(joints),
            animwriter::chainSkeleton(joints)};
}

inline std::vector<uint8_t> modelFile(const std::map<int, animwriter::Mesh>& meshes = {},
                                      std::vector<animwriter::Sequence> seqs = sequences()) {
    return animwriter::writeFrontEndModel(skeletons(), meshes, seqs);
}

// Stance n of a kind is n + 1 keys long (n + 1 frames).
inline std::map<std::string, std::vector<uint8_t>> files(const std::vector<uint8_t>& model = modelFile()) {
    std::map<std::string, std::vector<uint8_t>> f;
    f["yfemot.mot"] = model;
    for (int kind = 0; kind < 2; ++kind)
        for (int n = 0; n < (kind ? FEMODEL_PITCHINGSTANCES : FEMODEL_BATTINGSTANCES); ++n)
            f[FEMODEL_StanceName(n, kind)] = animwriter::writeStance(
                animwriter::simpleSequence(joints, 1200, std::vector<int16_t>(n + 1, 0)));
    return f;
}

struct Loaded {
    animtest::AbortRecorder recorder;
    explicit Loaded(const std::vector<uint8_t>& model = modelFile(), int position = 2) {
        CREATE_Player = {position, nullptr};
        animtest::useFiles(files(model));
        ok = FEMODEL_Init();
    }
    ~Loaded() {
        FEMODEL_Free();
        ANIM_SetFileSource(nullptr);
    }
    FeModel* m() { return FEMODEL_State(); }
    int ok = 0;
};

}  // namespace femodeltest
