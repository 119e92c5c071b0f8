// Arbitrary 172-byte contest set-up records as a tournament save brings them in: the check
// refuses what the set-up screen could not index, and what it accepts the screen's entry with
// kept participants works on without leaving its tables.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/screens/hrdscreen.h"
#include "game/screens/hrdsetup.h"
#include "game/shell/datadirs.h"
#include "tests/support/settingswriter.h"
#include "tests/support/tempdir.h"
#include "tests/tolm/cmn/testheap.h"
#include "tolm/patch2/pc/nfile.h"

#include <cstdlib>

namespace {

// An empty install: the entry's photo loads find no archives and give up cleanly.
struct Install {
    TempDir dir;
    ScopedCwd cwd{dir.path()};
    ScopedSettingsFile settings{dir.file("ballyard.ini")};
    Install() {
        test_heap_up();
        if (!write_settings_file(dir.file("ballyard.ini"),
                                 {{"Install Dir", dir.file("inst")}, {"CD Drive", dir.file("inst")}}))
            std::abort();
        if (APP_InitDataDirs() != 1 || FILESYS_init(0, 0, 0) != 1) std::abort();
    }
};

Install& install() {
    static Install* i = new Install;  // kept to the end: the file system refers to it
    return *i;
}

}  // namespace

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    HRD_ResetSetup();
    const auto* bytes = reinterpret_cast<const uint8_t*>(&HRD_setup);
    out.emplace_back(bytes, bytes + sizeof HRD_setup);
    HRD_setup.count = 2;
    HRD_setup.kind = 1;
    for (int32_t side = 0; side < 2; ++side) {
        HRD_setup.inUse[side] = 1;
        HRD_setup.teams[side] = HRD_setup.displayTeams[side] = static_cast<uint8_t>(36 - 33 * side);
        HRD_setup.slots[side] = static_cast<uint8_t>(4 + side);
    }
    for (int32_t e = 0; e < 16; ++e) {
        HRD_setup.entrantTeams[e] = HRD_setup.entrantDisplayTeams[e] = static_cast<uint8_t>(e);
        HRD_setup.entrantSeeds[e] = static_cast<uint8_t>(e + 1);
    }
    out.emplace_back(bytes, bytes + sizeof HRD_setup);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < sizeof(ContestSetup) || !HRD_CheckRecord(data)) return 0;
    install();
    std::memcpy(&HRD_setup, data, sizeof HRD_setup);
    HRD_InitSetup(0);
    for (int32_t side = 0; side < 2; ++side) {
        HRD_FillTeamPanel(side);
        const int32_t team = HRD_SetupTeam(side);
        if (team < 0 || (team > 31 && team != HRD_LEGENDS_TEAM)) __builtin_trap();
        const HrdPlayerList* list = HRD_SetupList(side);
        if (list->count < 0 || list->count > 25) __builtin_trap();
    }
    HRD_InitSetup(1);
    return 0;
}
