// Arbitrary crowd layer tables "zcrowd.orc" through the match's audio: match start reads the
// table whole and hands it to the ambience as it stands; the ambience starts, the crowd
// reacts and the mixer runs for a while; the match stops with nothing left allocated.
#include "fuzz/driver/seeds.h"
#include "game/broadcast/gameaudio.h"
#include "game/broadcast/sfx.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/shell/datadirs.h"
#include "platform/dsound/fake.h"
#include "sound/output.h"
#include "sound/sound.h"
#include "tests/support/settingswriter.h"
#include "tests/support/sfxfiles.h"
#include "tests/support/tempdir.h"
#include "tests/tolm/cmn/testheap.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/pc/nfile.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Install {
    TempDir dir;
    ScopedCwd cwd{dir.path()};
    ScopedSettingsFile settings{dir.file("ballyard.ini")};
    std::string layers;
    Install() {
        test_heap_up();
        if (!write_settings_file(dir.file("ballyard.ini"),
                                 {{"Install Dir", dir.file("inst")}, {"CD Drive", dir.file("inst")}}))
            std::abort();
        if (!sfxfiles::writeall(dir.file("inst")) || APP_InitDataDirs() != 1 || FILESYS_init(0, 0, 0) != 1)
            std::abort();
        layers = dir.file("inst") + "/Audio/Sfx/zcrowd.orc";
        SETTINGS_Reset();
        SOUND_setmixthread(0);
        DSOUND_usefake(DSOUND_FakeSetup{DSOUND_OK, DSOUND_OK, {0, 0}, DSOUND_OK});
        SFX_Init();
    }
};

Install& install() {
    static Install* i = new Install;  // kept to the end: the file system and the mixer refer to it
    return *i;
}

void mixpass() {
    SOUND_lock();
    DSOUND_fakeplay(441);
    SOUND_service();
    SOUND_unlock();
}

}  // namespace

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    out.push_back(sfxfiles::crowdlayers());
    out.push_back(std::vector<uint8_t>(64, 0));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    Install& in = install();
    {
        std::ofstream file(in.layers, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!file) std::abort();
    }
    GAMEAUDIO_StartMatch();
    GAMEAUDIO_StartCrowdAmbience();
    GAMEAUDIO_crowd.target = size ? data[0] * 2 : 0;
    for (int32_t t = 0; t < 120; ++t) {
        if (t == 10) GAMEAUDIO_ReactBig();
        if (t == 30) GAMEAUDIO_StartBurst();
        if (t == 60) GAMEAUDIO_SetAmbiencePreset(size > 1 ? data[1] % 20 - 2 : -1);
        GAMEAUDIO_RunEvents(0, 6);
        if (t % 4 == 0) mixpass();
    }
    GAMEAUDIO_FadeAmbienceOnce(size % 8);
    mixpass();
    GAMEAUDIO_StopMatch();
    SFX_FreeBanks();
    // The first match may leave the runtime's own tables behind; after that, nothing may stay.
    static const int32_t settled = MEM_totalfree();
    if (MEM_totalfree() != settled) std::abort();
    return 0;
}
