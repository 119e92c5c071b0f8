// heldmatch: the program's seeded computer-only match (the direct-play match of the install
// BALLYARD_SETTINGS names), played frame by frame by the match loop's own routines so that it
// can be left and taken up again between two frames. argv[1]:
//   play INNINGS          plays the match to its end and prints its record
//   hold INNINGS FRAMES   leaves the match after FRAMES frames as the pause menu's quit does,
//                         saves the league and the held game in exhibition slot 0, says "held"
//   resume                loads exhibition slot 0, takes its held game up, closes the pause
//                         menu it opens with (or drops the pause it waits to open) and plays
//                         on to the end; prints the record
//   headless INNINGS FRAMES   plays the first FRAMES frames with nothing drawn
//   drawn INNINGS FRAMES      the same frames, each drawn and every third one drawn twice;
//                             both say the block's digests every 25 frames and print the record
//   twice INNINGS FRAMES      the headless frames played twice in this process, the second play
//                             from the generators as the program's start left them; both
//                             plays' digests and records, the second after a line "again"
//   shots INNINGS FRAMES      plays the first FRAMES frames with nothing drawn and says what the
//                             camera showed: the director's scripts, the definitions in use, the
//                             frames whose view moved
// INNINGS is the settings' innings index (2 x INNINGS + 1 innings).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "game/broadcast/camera.h"
#include "game/broadcast/director.h"
#include "game/frontend/options.h"
#include "game/ingame/menu.h"
#include "game/league/heldgame.h"
#include "game/match/match.h"
#include "game/match/random.h"
#include "game/render/scene.h"
#include "game/shell/matchrecord.h"
#include "platform/winmm/vclock.h"
#include "tests/game/helpers/helperstart.h"
#include "tolm/cmn/maths.h"
#include "tolm/pc/set3d.h"

namespace {

constexpr unsigned kLifetime = 900;  // seconds
constexpr int32_t kRunQuit = 4;
constexpr uint32_t kDigestEvery = 25;  // frames

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void prepare(int32_t innings) {
    MENU_LoadOptions();
    SETTINGS_block.gameMode = 0;
    APP_DefaultMatch();
    SETTINGS_block.innings = static_cast<uint8_t>(innings);
    // A tie after the innings asked for ends the match there, so it stays short.
    MATCH_state.tieInning = static_cast<uint8_t>(2 * innings + 1);
}

// Frames until the match ends, or until `frames` frames when that is not 0. The virtual clock
// moves once a frame, however many pages the frame presented: the picture of a match taken
// up in another process is not the uninterrupted one's (the camera, the still background),
// and the frames must fall alike.
void play(uint32_t frames) {
    MMTIMER_pacebyframes(true);
    while (MATCH_state.runByte == 1) {
        MATCH_Frame();
        MMTIMER_frameended();
        if (frames != 0 && MATCH_FrameCounter() == frames) MATCH_state.runByte = kRunQuit;
    }
    MMTIMER_pacebyframes(false);
    say("frames " + std::to_string(MATCH_FrameCounter()));
    MATCH_Exit();
}

int hold(int32_t innings, uint32_t frames) {
    prepare(innings);
    APP_EnterMatch();
    MATCH_Start(0);
    play(frames);
    if (!SAVE_HasHeldGame()) return say("no held game"), 1;
    SaveIndexEntry entries[SAVE_SLOTS];
    const int32_t read = SAVE_ReadIndex(SAVE_KIND_EXHIBITION, entries, SAVE_SLOTS);
    const int32_t written = read == SAVE_OK ? SAVE_WriteSlot(SAVE_KIND_EXHIBITION, 0, "held") : read;
    if (written != SAVE_OK) return say("save " + std::to_string(written)), 1;
    say("held");
    return 0;
}

// The first `frames` frames of the seeded match. Headless, the render module is there but no
// frame reaches it; drawn, every frame is drawn and every third one drawn again before the
// clock moves on, as a machine drawing faster than the match ticks would. The digests on the
// way catch a drawn word that the match overwrites later. The record is taken before the match
// is left, and the game it holds is dropped.
std::string play_drawn(int32_t innings, uint32_t frames, bool drawn) {
    prepare(innings);
    APP_EnterMatch();
    MATCH_Start(0);
    const auto window = VEXHAL_procs.window;
    if (!drawn) VEXHAL_procs.window = nullptr;
    MMTIMER_pacebyframes(true);
    while (MATCH_state.runByte == 1 && MATCH_FrameCounter() < frames) {
        MATCH_Frame();
        if (drawn && MATCH_FrameCounter() % 3 == 0) SCENE_RenderFrame();
        if (MATCH_FrameCounter() % kDigestEvery == 0) {
            const std::string record = APP_MatchRecordText();
            say("frame " + std::to_string(MATCH_FrameCounter()) + " " +
                record.substr(record.find("digest ")));
        }
        MMTIMER_frameended();
    }
    MMTIMER_pacebyframes(false);
    VEXHAL_procs.window = window;
    const std::string record = APP_MatchRecordText();
    if (MATCH_state.runByte == 1) MATCH_state.runByte = kRunQuit;
    MATCH_Exit();
    SAVE_SetHeldGame(nullptr);
    return record;
}

// The seeded match's headless frames twice: the program's two generators, which run on
// through every match of a process by design (the match's is never reseeded, the runtime's only
// by a front end's start), are put back where the start-up left them, as a new process has
// them; the match start must reset everything else a match starts from.
void twice(int32_t innings, uint32_t frames) {
    uint32_t matchGenerator[6];
    MATCH_RandomGetState(matchGenerator);
    std::fputs(play_drawn(innings, frames, false).c_str(), stdout);
    say("again");
    RAND_seed(APP_StartSeed());
    MATCH_RandomSetState(matchGenerator);
    std::fputs(play_drawn(innings, frames, false).c_str(), stdout);
    std::fflush(stdout);
}

std::string joined(const std::set<int32_t>& values) {
    std::string out;
    for (const int32_t v : values) out += " " + std::to_string(v);
    return out;
}

// The camera through the first `frames` frames, nothing drawn: the labels the director started
// (as each frame leaves them), the definitions the view was evaluated from, and the frames
// whose view differed from the frame before, as the renderer counts them.
void shots(int32_t innings, uint32_t frames) {
    prepare(innings);
    APP_EnterMatch();
    MATCH_Start(0);
    VEXHAL_procs.window = nullptr;
    MMTIMER_pacebyframes(true);
    std::set<int32_t> labels, definitions;
    int moved = 0;
    while (MATCH_state.runByte == 1 && MATCH_FrameCounter() < frames) {
        MATCH_Frame();
        labels.insert(DIRECTOR_LastLabel());
        definitions.insert(CAMERA_State.defInUse);
        moved += CAMERA_CountStillFrames(1) == 0;
        MMTIMER_frameended();
    }
    MMTIMER_pacebyframes(false);
    say("frames " + std::to_string(MATCH_FrameCounter()));
    say("labels" + joined(labels));
    say("definitions" + joined(definitions));
    say("moved " + std::to_string(moved));
}

int resume() {
    prepare(0);
    SaveIndexEntry entries[SAVE_SLOTS];
    const int32_t read = SAVE_ReadIndex(SAVE_KIND_EXHIBITION, entries, SAVE_SLOTS);
    const int32_t loaded = read == SAVE_OK ? SAVE_LoadSlot(SAVE_KIND_EXHIBITION, 0) : read;
    if (loaded != SAVE_OK || !SAVE_HasHeldGame()) return say("load " + std::to_string(loaded)), 1;
    APP_EnterMatch();
    MATCH_Start(0);
    if (MATCH_state.stateCalls == 0 || !MATCH_state.paused) return say("not resumed"), 1;
    // The user's key closes the pause menu, or takes back the pause it waits to open.
    MENU_State.pendingPause = 0;
    if (MENU_IsOpen()) MENU_CloseAll();
    MATCH_state.paused = 0;
    play(0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    alarm(kLifetime);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!HELPER_StartProgram("heldmatch")) return say("fail install"), 1;
    const int32_t innings = argc > 2 ? std::atoi(argv[2]) : 0;
    int status = 1;
    if (mode == "play") {
        prepare(innings);
        APP_EnterMatch();
        MATCH_Start(0);
        play(0);
        status = 0;
    } else if (mode == "hold" && argc > 3) {
        status = hold(innings, static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)));
    } else if (mode == "resume") {
        status = resume();
    } else if ((mode == "drawn" || mode == "headless") && argc > 3) {
        const auto frames = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
        std::fputs(play_drawn(innings, frames, mode == "drawn").c_str(), stdout);
        std::fflush(stdout);
        std::_Exit(0);
    } else if (mode == "twice" && argc > 3) {
        twice(innings, static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)));
        std::_Exit(0);
    } else if (mode == "shots" && argc > 3) {
        shots(innings, static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)));
        std::_Exit(0);
    } else {
        say("usage: heldmatch play INNINGS | hold INNINGS FRAMES | resume | headless|drawn|twice|shots "
            "INNINGS FRAMES");
    }
    if (status == 0 && mode != "hold") std::fputs(APP_MatchRecordText().c_str(), stdout);
    std::fflush(stdout);
    std::_Exit(status);
}
