// The taunt recording screen: the wave list, the recorder and its meter, the four taunt
// slots, and the taunt list and bank written on leaving.
#include "game/screens/taunt.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/fegrid.h"
#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/frontend/fewidget.h"
#include "game/screens/screenloop.h"
#include "game/shell/datadirs.h"
#include "game/shell/debug.h"
#include "game/shell/instance.h"
#include "sound/voicerec.h"
#include "tolm/pc/lowtimer.h"
#include "tolm/pc/thread.h"

namespace {

// The position is the slot number. The meter bars must stay consecutive, and the taunt groups must
// stay four names each, running from taunt 4 down to taunt 1, because slots are computed from
// both.
constexpr const char* kNames[] = {
    "METERGROUP",    "METERBAR1",     "METERBAR2",      "METERBAR3",     "METERBAR4",     "METERBAR5",
    "METERBAR6",     "METERBAR7",     "METERBAR8",      "METERBAR9",     "METERBAR10",    "METERBAR11",
    "METERBAR12",    "METERBAR13",    "METERBAR14",     "METERBAR15",    "METERBAR16",    "METERBAR17",
    "FILEGROUP",     "FILENAMETXT",   "NEWBUTTON",      "FILEBAR",       "FILEGRID",      "TAUNTGROUP",
    "TAUNT4GRP",     "TAUNT4TXT",     "REMOVEBUTTON4",  "INSERTBUTTON4", "TAUNT3GRP",     "TAUNT3TXT",
    "REMOVEBUTTON3", "INSERTBUTTON3", "TAUNT2GRP",      "TAUNT2TXT",     "REMOVEBUTTON2", "INSERTBUTTON2",
    "TAUNT1GRP",     "TAUNT1TXT",     "REMOVEBUTTON1",  "INSERTBUTTON1", "RECORDGROUP",   "PAUSEBUTTON",
    "FASTFORBUTTON", "LOOPBUTTON",    "RECORDBUTTON",   "STOPBUTTON",    "PLAYBUTTON",    "LOOPBUTTON2",
    "QZNETBUT",      "FORWARD",       "BACK",           "HELPTEXT1",     "OVOVERWRITE",   "OVRECORDCANCEL",
    "OVRECORDOK",    "OVRECMAX",      "OVRECMAXCANCEL", "OVRECMAXOK"};
constexpr int32_t kSlots = static_cast<int32_t>(std::size(kNames));
constexpr int32_t slot(const char* name) { return SCREENS_SlotOf(kNames, name); }
static_assert(kSlots == 58 && slot("OVRECMAXOK") == 57);

constexpr int32_t kMeter = slot("METERBAR1"), kFileName = slot("FILENAMETXT"), kNew = slot("NEWBUTTON"),
                  kFileBar = slot("FILEBAR"), kGrid = slot("FILEGRID"), kPause = slot("PAUSEBUTTON"),
                  kLoop = slot("LOOPBUTTON"), kRecord = slot("RECORDBUTTON"), kStop = slot("STOPBUTTON"),
                  kPlay = slot("PLAYBUTTON"), kLoop2 = slot("LOOPBUTTON2"), kForward = slot("FORWARD"),
                  kBack = slot("BACK"), kHelp = slot("HELPTEXT1"), kOverwrite = slot("OVOVERWRITE"),
                  kOverwriteCancel = slot("OVRECORDCANCEL"), kOverwriteOk = slot("OVRECORDOK"),
                  kRecMax = slot("OVRECMAX"), kRecMaxOk = slot("OVRECMAXOK");
// Slot k's text, remove and insert buttons (k = 0 for taunt 1).
constexpr int32_t text_of(int32_t k) { return slot("TAUNT1TXT") - 4 * k; }
// Taunt 1 comes last in kNames, so higher taunts lie four slots lower each: INSERTBUTTON1 is 39,
// and k = 3 gives 27, INSERTBUTTON4.
constexpr int32_t remove_of(int32_t k) { return slot("REMOVEBUTTON1") - 4 * k; }
constexpr int32_t insert_of(int32_t k) { return slot("INSERTBUTTON1") - 4 * k; }
static_assert(text_of(3) == slot("TAUNT4TXT") && insert_of(3) == slot("INSERTBUTTON4"));

constexpr int32_t kRows = 9, kTaunts = 4;
constexpr int32_t kEnabled = 0, kDisabled = 3;
constexpr uint32_t kWhite = 0xFFFFFF, kYellow = 0xFFFF00, kShadow = 0x080808;
constexpr uint32_t kTextAccepted = 32768;
constexpr int32_t kSoundRefused = 1009, kSoundWeb = 1014;
constexpr const char* kListFile = "UserTauntsIngame.txt";
// CLOSED also stands for a recorder that failed to start. PAUSED is reached from PLAYING only; a
// recording can't be paused.
enum : int32_t { CLOSED, IDLE, PLAYING, RECORDING, PAUSED };

struct Screen {
    FeBinding binding[kSlots + 1];
    int32_t recorder;
    std::vector<std::string> waves;
    // Three indices: `selected` is the highlighted entry, `top` the one in the first row, and
    // `current` the entry taken into the name box, -1 while there is none. Highlighting an entry
    // does not make it current.
    int32_t selected, top, current;
    int32_t loop;
    uint32_t waveLength;
    // Playback progress as fractions: the latest reading, the sum carried over from earlier
    // passes, and the previous reading used to notice a new pass.
    float position, completed, last;
    // By index: 0 a segment is due, 1 playback stopped, 2 the recording timer stepped. service()
    // depends on this order.
    SYS_Handle events[3];
    VOICE_NOTIFY notify[VOICE_MAXSEGMENTS];
    std::string taunts[kTaunts];
    int32_t lastScreen;
    bool leave;
    char typed[FE_TEXTSLOT];
} sc;

// The recording timer's state, shared with the timer thread.
std::atomic<int32_t> elapsed{0};
std::atomic<bool> limitReached{false}, timing{false};
// Milliseconds gathered since the last full step of the timer.
std::atomic<int32_t> tickMs{0};

const char* folder() { return APP_DataPath(""); }

void timer_task() {
    if (!timing.load()) return;
    // fetch_add returns the value before the addition, so the tick is added once more to compare
    // the new sum. Nothing happens until TAUNT_STEPMS is reached, and what exceeds it is dropped
    // by the reset to 0.
    if (tickMs.fetch_add(static_cast<int32_t>(THREAD_tickstoms(1))) +
            static_cast<int32_t>(THREAD_tickstoms(1)) <
        TAUNT_STEPMS)
        return;
    tickMs.store(0);
    TAUNT_TimerStep();
}

// The counters are cleared and `timing` is set before the task is added, so its first call finds a
// fresh state and is not turned away.
void start_timer() {
    elapsed = 0;
    limitReached = false;
    tickMs = 0;
    timing = true;
    LOWTIMER_add(timer_task);
}

void stop_timer() {
    // Cleared first, so that a tick arriving before the task is removed does nothing. This is also
    // called after playback, for which no timer was started.
    timing = false;
    LOWTIMER_remove(timer_task);
}

std::string shown_name() {
    char name[FE_TEXTSLOT];
    FE_GetText(kFileName, name, sizeof name);
    return name;
}

// TAUNT_CheckWave gives a positive value for an acceptable wave and a negative code otherwise.
bool usable(const std::string& name) { return !name.empty() && TAUNT_CheckWave(folder(), name.c_str()) > 0; }

// True only for a regular file with at least one byte; a missing or empty one can be recorded over
// without asking.
bool file_with_data(const std::string& name) {
    struct stat st {};
    const std::string path = std::string(folder()) + name;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

void enable(int32_t s) {
    // Only a disabled face is changed, so a button showing another face keeps it.
    if (FE_GetButtonFace(s) == kDisabled) FE_ShowButtonFace(s, kEnabled);
}

void reset_progress() { sc.position = sc.completed = sc.last = 0.0f; }

// ---- the list ----

void read_waves() {
    int32_t count = 0;
    char** names = VOICE_ListWaves(folder(), &count);
    sc.waves.clear();
    // The names are copied into strings, and null entries are left out.
    for (int32_t i = 0; i < count; ++i)
        if (names[i] != nullptr) sc.waves.emplace_back(names[i]);
    // Plain character order, so capitals come before small letters. The position of a new file
    // therefore can't be foreseen, and new_wave searches for it.
    std::sort(sc.waves.begin(), sc.waves.end());
}

int32_t count() { return static_cast<int32_t>(sc.waves.size()); }

void fill_grid() {
    for (int32_t row = 0; row < kRows; ++row) {
        const int32_t at = sc.top + row;
        FE_SetCellText(kGrid, row, 0, at < count() ? sc.waves[static_cast<size_t>(at)].c_str() : "");
        FE_SetCellTextColour(kGrid, row, 0, at == sc.selected ? kYellow : kWhite, kShadow);
    }
    FE_Invalidate(kGrid);
}

void show_taunts() {
    for (int32_t k = 0; k < kTaunts; ++k) FE_SetTextRef(text_of(k), sc.taunts[k].c_str());
}

void on_bar(FeElement*) {
    // With an empty list the upper bound is held at 0, since std::clamp needs a range that isn't
    // reversed.
    sc.selected = std::clamp(FE_GetValue(kFileBar), 0, std::max(count() - 1, 0));
    // The window follows the selection by the least amount: with nine rows, top 0 and selected 9
    // give top 1.
    if (sc.selected < sc.top) sc.top = sc.selected;
    if (sc.selected - sc.top >= kRows) sc.top = sc.selected - (kRows - 1);
    fill_grid();
}

std::string current_name() {
    // An empty string stands for no current entry, and usable() turns that down.
    return sc.current >= 0 && sc.current < count() ? sc.waves[static_cast<size_t>(sc.current)]
                                                   : std::string();
}

// ---- the recorder service ----

void on_segment() {
    // While recording, the event means captured sound is waiting to be saved. A failed save
    // empties the meter but doesn't stop the recording.
    if (sc.recorder == RECORDING) {
        if (VOICE_SaveCaptured() < 0) TAUNT_ShowMeter(0, 1);
        return;
    }
    if (sc.recorder != PLAYING) return;
    float now = 0.0f;
    VOICE_GetPlaybackProgress(&now);
    // A reading lower than the last one means playback went back to a start, so the last reading
    // is added to the sum. From 0.5 to 0.1, completed becomes 0.5 and the total 0.6.
    if (now < sc.last) sc.completed += sc.last;
    sc.last = now;
    sc.position = now;
    APP_DebugPrintf("pct done/last/curr (%4.2f,%4.2f,%4.2f)\n", static_cast<double>(sc.completed),
                    static_cast<double>(sc.last), static_cast<double>(sc.position));
    // A looping wave never ends, so the meter is emptied and the count restarted once the total
    // reaches 0.89.
    if (sc.loop != 0 && sc.completed + now >= 0.89f) {
        TAUNT_ShowMeter(0, 1);
        reset_progress();
    } else {
        // Scaled against 95, so the meter is already full at 95 percent.
        TAUNT_ShowMeter(static_cast<int32_t>((sc.completed + now) * 100.0f), 95);
    }
    // Needed for each playback segment, whatever the meter did. It passes the present loop
    // setting, which is how a change made during playback is handed on.
    VOICE_StreamPlayback(sc.loop);
}

void on_stop() {
    if (sc.recorder != PLAYING) return;
    uint32_t status = 0;
    // An unreadable status or a clear low bit counts as finished. With the bit set the wave is
    // still running, and only the progress starts again.
    if (VOICE_GetPlaybackStatus(&status) != VOICE_OK || (status & 1) == 0) {
        sc.recorder = IDLE;
        // An amount equal to the full value shows all bars: the wave has ended.
        TAUNT_ShowMeter(1, 1);
        stop_timer();
        if (sc.loop == 0) enable(kPlay);
    } else {
        reset_progress();
    }
}

// The timer thread only changes atomics and sets the event. Drawing, stopping the recorder and the
// overlay are done here, in the screen's own loop.
void on_timer() {
    if (sc.recorder != RECORDING) return;
    if (!limitReached.load()) {
        TAUNT_ShowMeter(elapsed.load(), TAUNT_LIMITMS);
        return;
    }
    // The recorder is stopped, IDLE and ready for another recording before the overlay tells the
    // user that the time limit was reached, as the overlay holds up the loop until it is answered.
    stop_timer();
    VOICE_StopRecording();
    sc.recorder = IDLE;
    TAUNT_ShowMeter(1, 1);
    enable(kRecord);
    SCREEN_RunOverlay(kRecMax, kRecMaxOk, -1, -1);
}

// Called once per frame. It doesn't wait at all unless a wave is playing, recording or paused, and
// it handles at most one event per call.
void service() {
    if (sc.recorder != PLAYING && sc.recorder != RECORDING && sc.recorder != PAUSED) return;
    const SYS_Handle hit = EVENT_waitany(3, sc.events, 15);
    if (hit == sc.events[0]) on_segment();
    if (hit == sc.events[1]) on_stop();
    if (hit == sc.events[2]) on_timer();
}

// ---- the buttons ----

bool pressed(int32_t s) { return FE_WasPressed(s) != 0 && FE_GetButtonFace(s) != kDisabled; }

void record() {
    const std::string name = shown_name();
    // The name becomes a file name, so it has to pass TAUNT_SafeName before anything is created.
    if (sc.recorder != IDLE || name.empty() || !TAUNT_SafeName(name.c_str())) return;
    // Disabled for the length of the recording; each way out below that doesn't start one enables
    // it again.
    FE_ShowButtonFace(kRecord, kDisabled);
    // Only a file that holds data brings up the question, and anything but 1 leaves the file as it
    // was.
    if (file_with_data(name) && SCREEN_RunOverlay(kOverwrite, kOverwriteOk, kOverwriteCancel, -1) != 1) {
        enable(kRecord);
        return;
    }
    // The two calls report success differently, 1 and VOICE_OK. Recording starts only if the file
    // could be created.
    if (VOICE_CreateRecording(folder(), name.c_str()) != 1 || VOICE_StartRecording() != VOICE_OK) {
        enable(kRecord);
        return;
    }
    sc.recorder = RECORDING;
    sc.waveLength = TAUNT_LIMITMS;
    start_timer();
}

void play() {
    const std::string name = shown_name();
    // Both are needed: a name in the box and a current list entry that is an acceptable wave. A
    // typed name with no wave behind it can't be played.
    if (name.empty() || !usable(current_name())) return;
    if (sc.recorder != IDLE && sc.recorder != PAUSED) return;
    // Resuming loads nothing and keeps the progress, so the meter goes on from where it was.
    if (sc.recorder == PAUSED) {
        FE_ShowButtonFace(kPlay, kDisabled);
        enable(kPause);
        sc.recorder = PLAYING;
        VOICE_PausePlayback(0);
        return;
    }
    uint32_t length = 0;
    // Checked from cheap to costly: the file has data, its wave is acceptable, and it loads. On
    // failure the buttons are left unchanged.
    if (!file_with_data(name) || !usable(name) || VOICE_LoadWave(folder(), name.c_str(), &length) != VOICE_OK)
        return;
    FE_ShowButtonFace(kPlay, kDisabled);
    enable(kPause);
    sc.waveLength = length;
    reset_progress();
    sc.recorder = PLAYING;
    VOICE_StartPlayback(sc.loop);
}

// Serves playback, pause and recording alike. The three buttons are enabled first, whatever state
// the recorder is in.
void stop() {
    enable(kPause);
    enable(kPlay);
    enable(kRecord);
    if (sc.recorder == PLAYING || sc.recorder == PAUSED) {
        sc.recorder = IDLE;
        TAUNT_ShowMeter(0, 1);
        stop_timer();
        VOICE_StopPlayback();
    } else if (sc.recorder == RECORDING) {
        // Unlike after playback, the meter is left as it stands.
        sc.recorder = IDLE;
        stop_timer();
        VOICE_StopRecording();
    }
}

void pause() {
    // Play has to be available, as pressing it is the way to resume from PAUSED.
    enable(kPlay);
    FE_ShowButtonFace(kPause, kDisabled);
    if (sc.recorder == PLAYING) {
        sc.recorder = PAUSED;
        VOICE_PausePlayback(1);
    }
}

void new_wave() {
    char name[64];
    VOICE_MakeNewSoundName(folder(), name, sizeof name);
    // The list is read again to pick up the new name, which also discards names that were only
    // typed into it.
    read_waves();
    const auto at = std::find(sc.waves.begin(), sc.waves.end(), std::string(name));
    // The last entry is taken if the new name isn't in the list.
    sc.selected = sc.current =
        at != sc.waves.end() ? static_cast<int32_t>(at - sc.waves.begin()) : count() - 1;
    // Shows the end of the list, then moves up if the new entry lies above it: 12 entries give top
    // 3, and an entry at 1 makes that 1.
    sc.top = std::max(count() - kRows, 0);
    if (sc.selected < sc.top) sc.top = sc.selected;
    FE_SetScrollBar(kFileBar, count(), sc.selected);
    fill_grid();
    FE_SetText(kFileName, current_name().c_str());
}

void grid_click() {
    int32_t row = -1, column = -1;
    if (!FE_CellAtMouse(kGrid, &row, &column) || row < 0) return;
    const int32_t at = sc.top + row;
    if (at >= count()) return;
    // The first click on a row only selects it. A click on the selected row takes its name into
    // the box and makes it current.
    if (at != sc.selected) {
        sc.selected = at;
        FE_SetScrollBar(kFileBar, count(), sc.selected);
        fill_grid();
        return;
    }
    // An entry that isn't an acceptable wave can be highlighted but never becomes current this
    // way.
    if (!usable(sc.waves[static_cast<size_t>(at)])) return;
    FE_SetText(kFileName, sc.waves[static_cast<size_t>(at)].c_str());
    FE_SetScrollBar(kFileBar, count(), 0);
    fill_grid();
    sc.current = at;
}

// A typed name replaces the current entry's name in the list (no file changes its name).
void name_typed() {
    const std::string name = shown_name();
    // A refused name is replaced by the current entry's name, or by nothing when there is no
    // current entry.
    if (!TAUNT_SafeName(name.c_str())) {
        SFX_Command(kSoundRefused);
        FE_SetText(kFileName, current_name().c_str());
        return;
    }
    // Only the list in memory changes and it isn't sorted again. The name gets a file when
    // something is recorded under it.
    if (sc.current >= 0 && sc.current < count()) sc.waves[static_cast<size_t>(sc.current)] = name;
    fill_grid();
    show_taunts();
}

void buttons(uint32_t code) {
    // Handled first, so that record and play in the same pass already see the accepted name.
    if (code == kTextAccepted) name_typed();
    if (FE_IsPressedNowByName("QZNETBUT")) {
        SFX_Command(kSoundWeb);
        APP_OpenWebPage(1);
    }
    if (pressed(kNew)) new_wave();
    if (FE_WasPressed(kGrid)) grid_click();
    if (pressed(kPause)) pause();
    if (pressed(kRecord)) record();
    if (FE_WasPressed(kLoop) || FE_WasPressed(kLoop2)) {
        // Two buttons share the setting, one shown for each state. Either of them flips it between
        // 0 and 1.
        sc.loop = 1 - sc.loop;
        FE_Show(sc.loop != 0 ? kLoop2 : kLoop);
        FE_Hide(sc.loop != 0 ? kLoop : kLoop2);
    }
    if (pressed(kStop)) stop();
    if (pressed(kPlay)) play();
    for (int32_t k = 0; k < kTaunts; ++k) {
        // Takes the current entry, not the highlighted one. The same wave may be put into several
        // taunts.
        if (FE_WasPressed(insert_of(k)) && usable(current_name())) sc.taunts[k] = current_name();
        if (FE_WasPressed(remove_of(k))) sc.taunts[k].clear();
        if (FE_WasPressed(insert_of(k)) || FE_WasPressed(remove_of(k))) show_taunts();
    }
    // Both buttons end the screen the same way, and the taunts are written in either case.
    if (FE_WasPressed(kForward) || FE_WasPressed(kBack)) sc.leave = true;
}

// ---- opening and leaving ----

void open() {
    SFX_Command(SFX_FREE_BANKS);
    SFX_Command(SFX_STOP_STREAMS);
    // Created before VOICE_Init, which is handed the array.
    for (SYS_Handle& e : sc.events) e = EVENT_create();
    static int owner = 1;  // the recorder needs an owner; it draws nothing into it
    // If the recorder doesn't start, the screen still opens and the taunts can be edited. record()
    // and play() then return at once, because they ask for IDLE or PAUSED.
    sc.recorder = VOICE_Init(&owner, 0, sc.notify, sc.events, TAUNT_METERBARS) == VOICE_OK ? IDLE : CLOSED;
    sc.lastScreen = SCREEN_GetLastScreen();
    for (int32_t i = 0; i < kSlots; ++i) sc.binding[i] = {kNames[i], nullptr};
    sc.binding[kSlots] = {nullptr, nullptr};
    SCREEN_Load(sc.binding, "ztaunts.big", "rectaunt.fel");
    SCREEN_Start();
    SCREEN_SetHelpElements(kHelp, -1, -1);
    FE_SetColumnWidth(kGrid, 0, 96);
    FE_ApplyGridStyle(kGrid);
    FE_SetGridTextColour(kGrid, kWhite, kShadow);
    read_waves();
    for (auto& t : sc.taunts) t.clear();
    int32_t listed = 0;
    char** names = VOICE_ReadTauntList(folder(), kListFile, &listed);
    // Null and refused names don't use up a taunt, so later names move up. Reading ends at four.
    for (int32_t i = 0, k = 0; i < listed && k < kTaunts; ++i)
        if (names[i] != nullptr && TAUNT_SafeName(names[i])) sc.taunts[k++] = names[i];
    show_taunts();
    sc.selected = sc.top = 0;
    sc.current = -1;
    sc.loop = 0;
    sc.leave = false;
    reset_progress();
    FE_SetScrollBar(kFileBar, count(), 0);
    FE_SetChangeHandler(kFileBar, on_bar);
    fill_grid();
    TAUNT_ShowMeter(0, 1);
    FE_ShowButtonFace(kRecord, kEnabled);
}

// Two lists go out: the bank is built from the filled taunts only, while the text list gets all
// four, empty ones included. With none filled, no bank is built.
void write_list() {
    char* all[kTaunts];
    char* filled[kTaunts];
    int32_t used = 0;
    for (int32_t k = 0; k < kTaunts; ++k) {
        // data() points into the strings themselves, ending in a zero, so sc.taunts must not
        // change until both calls are done.
        all[k] = sc.taunts[k].data();
        if (!sc.taunts[k].empty()) filled[used++] = sc.taunts[k].data();
    }
    if (used > 0) VOICE_BuildTauntBank(folder(), folder(), filled, used);
    VOICE_WriteTauntList(folder(), kListFile, all, kTaunts);
}

void close() {
    // First, because the timer's step sets events[2], which is closed further down.
    stop_timer();
    if (sc.recorder == PLAYING) {
        TAUNT_ShowMeter(0, 1);
        VOICE_StopPlayback();
        EVENT_set(sc.events[2]);
    } else if (sc.recorder == RECORDING) {
        VOICE_StopRecording();
        EVENT_set(sc.events[2]);
    }
    // The recorder was given the events, so it is shut down before they are closed.
    VOICE_Shutdown();
    sc.recorder = CLOSED;
    for (SYS_Handle& e : sc.events) EVENT_close(e);
    // open() freed the sound banks and stopped the streams. The front end's bank and menu music
    // are brought back here for the next screen.
    SFX_Init();
    SFX_Command(SFX_RESET, 200000);
    SFX_Command(SFX_LOAD_BANK, SFX_BANK_FRONTEND);
    SFX_Command(SFX_MENU_MUSIC);
}

}  // namespace

bool TAUNT_SafeName(const char* name) {
    if (name == nullptr) return false;
    const size_t n = std::strlen(name);
    // More than four characters means something must precede the extension, so ".wav" alone is
    // refused. Slashes, backslashes and ".." are refused to keep the file inside the taunt folder.
    if (n <= 4 || std::strchr(name, '/') != nullptr || std::strchr(name, '\\') != nullptr ||
        std::strstr(name, "..") != nullptr)
        return false;
    const char* ext = name + n - 4;
    // Setting bit 0x20 turns an ASCII capital into its small letter ('W' 0x57 becomes 0x77), so
    // "Take.WAV" is accepted too.
    return ext[0] == '.' && (ext[1] | 0x20) == 'w' && (ext[2] | 0x20) == 'a' && (ext[3] | 0x20) == 'v';
}

int32_t TAUNT_CheckWave(const char* folder, const char* name) {
    if (!TAUNT_SafeName(name)) return -8;
    const int32_t r = VOICE_OpenWave(folder, name);
    // Values from 1 to 3499 and four of the error codes pass through unchanged. The rest, 0 and
    // anything from 3500 up included, becomes -8.
    if (r >= 1 && r <= 3499) return r;
    if (r == -6 || r == -7 || r == -9 || r == -10) return r;
    return -8;
}

void TAUNT_ShowMeter(int32_t amount, int32_t full) {
    // The fraction is cut, not rounded: with 17 bars, 50 of 100 gives 8.5 and shows 8. So (0, 1)
    // empties the meter and (1, 1) fills it.
    const int32_t n =
        full > 0
            ? static_cast<int32_t>(static_cast<float>(amount) / static_cast<float>(full) * TAUNT_METERBARS)
            : 0;
    // An amount above the full value simply shows all bars.
    for (int32_t k = 0; k < TAUNT_METERBARS; ++k) k < n ? FE_Show(kMeter + k) : FE_Hide(kMeter + k);
}

void TAUNT_TimerStep() {
    if (!timing.load()) return;
    // fetch_add gives the old value, so the step is added again to get the new time.
    const int32_t now = elapsed.fetch_add(TAUNT_STEPMS) + TAUNT_STEPMS;
    if (now >= TAUNT_LIMITMS) {
        // Set before the event, so that on_timer finds the flag when it wakes. Clearing `timing`
        // keeps later ticks from counting on.
        limitReached = true;
        timing = false;
    }
    EVENT_set(sc.events[2]);
}

int32_t TAUNT_RecorderState() { return sc.recorder; }

int32_t TAUNT_Screen() {
    open();
    while (!sc.leave) {
        service();
        const uint32_t code = FE_ReadInput();
        FE_Navigate(code);
        buttons(code);
        SCREEN_Frame();
    }
    // Written while the recorder is still open, since close() shuts down the VOICE module that
    // builds the bank.
    write_list();
    close();
    SCREEN_GoTo(sc.lastScreen);
    SCREEN_Finish();
    SCREEN_Unload();
    return 0;
}
