// Arbitrary bytes as a created player's face file: reading the player holds a face only when
// the file is a whole face of the right shape, and never reads or writes past the block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/league/league.h"
#include "game/screens/createrec.h"
#include "game/shell/datadirs.h"
#include "tests/support/createlayout.h"
#include "tests/support/settingswriter.h"
#include "tests/support/tempdir.h"
#include "tests/tolm/cmn/testheap.h"
#include "tolm/cmn/loadshp.h"

namespace {

constexpr int16_t kId = 830;

struct Install {
    TempDir dir;
    ScopedCwd cwd{dir.path()};
    ScopedSettingsFile settings{dir.file("ballyard.ini")};
    Install() {
        test_heap_up();
        if (!write_settings_file(dir.file("ballyard.ini"),
                                 {{"Install Dir", dir.file("inst")}, {"CD Drive", dir.file("inst")}}) ||
            !dir.write("inst/Data/keep.txt", std::vector<uint8_t>{1}))
            std::abort();
        if (APP_InitDataDirs() != 1) std::abort();
        LeagueBlock* league = LEAGUE_GetBlock();
        for (int16_t& id : league->createdIds) id = -1;
        league->createdIds[0] = kId;
        PLAYER_SetRecordField(&league->createdRecords[0], 12, 1);
    }
};

Install& install() {
    static Install* i = new Install;  // kept to the end: the data folder is read from it
    return *i;
}

}  // namespace

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    out.push_back(createlayout::face_file(0x03E0));
    std::vector<uint8_t> shortFace = createlayout::face_file(0x7C00);
    shortFace.resize(shortFace.size() / 2);
    out.push_back(shortFace);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Install& in = install();
    if (!in.dir.write("inst/Data/face830.shp", std::vector<uint8_t>(data, data + size))) std::abort();
    CREATE_ReadRecords(0);
    const uint8_t* face = CREATE_HeldFace();
    if (face != nullptr) {
        // Only a whole face of the written shape is held, byte for byte the file.
        if (size != size_t{CREATE_FACEBYTES} || std::memcmp(face, data, size) != 0) __builtin_trap();
        SHAPE header;
        std::memcpy(&header, face, sizeof header);
        if (header.width != CREATE_FACEWIDTH || header.height != CREATE_FACEHEIGHT) __builtin_trap();
    }
    CREATE_FreeFaces();
    return 0;
}
