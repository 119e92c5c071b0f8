#pragma once
// Animation data served from memory, and a set of figure records laid out as the
// match lays them out (the head, then the owner's position).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/render/anim.h"
#include "tests/support/animwriter.h"
#include "tolm/cmn/abort.h"
#include "tolm/cmn/mem.h"

namespace animtest {

inline std::map<std::string, std::vector<uint8_t>>& files() {
    static std::map<std::string, std::vector<uint8_t>> f;
    return f;
}

inline int32_t fileSize(const char* name) {
    auto it = files().find(name);
    return it == files().end() ? -1 : static_cast<int32_t>(it->second.size());
}

inline int fileRead(const char* name, void* dest, int32_t size) {
    auto it = files().find(name);
    if (it == files().end() || static_cast<int32_t>(it->second.size()) != size) return 0;
    std::copy(it->second.begin(), it->second.end(), static_cast<uint8_t*>(dest));
    return 1;
}

// Aborts are recorded, and the failing routine returns its failure value.
inline int& aborts() {
    static int n = 0;
    return n;
}
inline void recordAbort(const char*, ...) { ++aborts(); }
struct AbortRecorder {
    SYS_AbortHook old = SYS_aborthook;
    AbortRecorder() {
        aborts() = 0;
        SYS_aborthook = recordAbort;
    }
    ~AbortRecorder() { SYS_aborthook = old; }
};

inline void useFiles(std::map<std::string, std::vector<uint8_t>> f) {
    MEM_startup();
    files() = std::move(f);
    static const ANIM_FileSource source{fileSize, fileRead};
    ANIM_SetFileSource(&source);
}

struct Record {
    FigureAnim head;
    int32_t pos[3];
};

inline int ticksPerStep = 1;
inline int hookTicks() { return ticksPerStep; }

// Loads the match set with the given default-bank sequences and binds 26 figures.
struct Match {
    AbortRecorder recorder;
    Record rec[ANIM_FIGURES]{};
    explicit Match(const std::vector<animwriter::Sequence>& defaults, ANIM_MatchHooks hooks = {}) {
        auto f = animwriter::matchFiles();
        f["yanmdata.mot"] = animwriter::writeDefaultBank(defaults);
        useFiles(f);
        ticksPerStep = 1;
        if (!hooks.ticks) hooks.ticks = hookTicks;
        ANIM_SetMatchHooks(&hooks);
        FigureAnim* list[ANIM_FIGURES];
        for (int i = 0; i < ANIM_FIGURES; ++i) list[i] = &rec[i].head;
        ANIM_BindFigures(list, ANIM_FIGURES);
        EXPECT_EQ(ANIM_LoadMatchData(), 1) << ANIM_LastError();
    }
    ~Match() {
        ANIM_FreeAll();
        ANIM_BindFigures(nullptr, 0);
        ANIM_SetMatchHooks(nullptr);
        ANIM_SetEventHandler(nullptr);
        ANIM_SetCallbackTable(nullptr, 0);
    }
    FigureAnim* fig(int i) { return &rec[i].head; }
};

}  // namespace animtest
