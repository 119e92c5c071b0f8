// netpeer: one machine of the network screens' multi-process tests. It goes through the
// program's start-up on the install BALLYARD_SETTINGS names (without the instance claim, the
// machine checks and the start screens), then runs the front end headless from the main menu,
// taking a script from standard input, one command a line, as the screens run:
//   click NAME         click an element               (answer "done click NAME")
//   row NAME R         click row R of a grid          (answer "done row NAME R")
//   type TEXT          type a line and press Enter    (answer "done type TEXT")
//   text NAME / face NAME          answer "text NAME <text>" / "face NAME <face state>"
//   await connected N  answer "connected N" once N peers are connected
//   await peers N      answer "peers N" once exactly N peers are connected
//   await games N      answer "games N" once the set-up screen lists N games
//   await line TEXT    answer "line <name>: TEXT" once the chat's last line is TEXT
//   await ready        answer "ready" once the network session is ready
//   await lost         answer "lost" once the network game has failed
//   innings            answer "innings N": the set-up's game length (0 plays one inning)
//   nopad              take this machine's controller off its side: the computer plays for
//                      it (answer "done nopad")
//   lobby ARGS         take ARGS as the program's command line (the lobby launch data)
//                      and answer "lobby C", C 1 when they make a lobby launch
//   options            answer "options home H away A innings I level L stadium S" of the set-up
//   pad SCAN FIRST EVERY HOLD  hold the key of that scan code at the input frames this machine
//                      sends from FIRST on, HOLD of every EVERY (answer "done pad ..."); a peer
//                      given presses plays its own side at its pad and says "pads S0 .. S7",
//                      the pad slots' sides, once its match has started
//   pick GROUP NAME    click the element NAME inside GROUP    (answer "done pick GROUP NAME")
//   contest            answer "contest kind K stadium S innings N batters H J": the derby's
//                      set-up (kind 6 with targets), the host's and the joiner's batter slots
//   shown NAME         answer "shown NAME V": V 1 while the element shows
//   wait N             let N frames pass                      (answer "done wait N")
//   announce V         stand in for a program of protocol version V (answer "done announce V")
// Entering a screen says "screen N link K net G peers C" (the link kind, the network-game byte
// and the number of peers connected). Leaving the front end says "front end left R"; when a
// network match is to start (R 1) it then says "sides D": D is a digest of both sides'
// exchanged parts of the match state and the seven random match words, the same on both
// machines of a match (a derby's over the derby's own table). It then plays that match
// headless (a derby as the contest it is), both sides the computer's unless pad presses were
// given, and says "playing" once it has run a few hundred frames of it, then its record line
// by line
// ("record LINE", ending with "record end"): host and joiner of one match must say the same
// lines. Last it says "lost L": L is 1 when the match ended for a lost link (the flag the main
// menu shows the connection-lost message for). The match runs on a virtual clock of the peer's own
// (see MatchClock); what the match does depends only on the input frames of the lockstep.
// A lobby launch plays its match as the program's main loop does (saying "playing" as above,
// then "match over run R stadium S"), then goes back into the front end with the script, as
// after any match; there leaving the network game ends the peer with the program's own status.
// It ends when its standard input closes, and after five minutes whatever happens.
#include <SDL.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "game/frontend/feslots.h"
#include "game/frontend/fetable.h"
#include "game/frontend/fewidget.h"
#include "game/ingame/padnet.h"
#include "game/league/league.h"
#include "game/league/player.h"
#include "game/league/reward.h"
#include "game/league/matchsetup.h"
#include "game/league/savefiles.h"
#include "game/league/settings.h"
#include "game/match/derby.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "game/netplay/chat.h"
#include "game/netplay/derbynet.h"
#include "game/netplay/netplay.h"
#include "game/netplay/netsetupscr.h"
#include "game/netplay/online.h"
#include "game/netplay/sidexchange.h"
#include "game/screens/leaders.h"
#include "game/screens/screenhooks.h"
#include "game/shell/appmain.h"
#include "game/shell/cmdline.h"
#include "game/shell/datadirs.h"
#include "game/shell/joycfg.h"
#include "game/shell/keyvalue.h"
#include "game/shell/lang.h"
#include "game/shell/matchrecord.h"
#include "game/shell/vmode.h"
#include "tests/game/helpers/helperstart.h"
#include "platform/winmm/vclock.h"
#include "tests/support/screendriver.h"
#include "tolm/cmn/maths.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/pc/nfile.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/joystick.h"
#include "tolm/pc/startup.h"
#include "tolm/pc/thread.h"

namespace {

constexpr unsigned kLifetime = 300;  // seconds
constexpr int kPlayingFrames = 300;  // frames of the match before the peer says it is playing
constexpr uint8_t kContestMode = 5;  // the front end's mode byte of a derby

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

bool startup() {
    if (!HELPER_StartProgram("netpeer")) return false;
    APP_PrepareFrontEnd();
    return true;
}

FeElement* named(const std::string& name) {
    return FELAYOUT_Root() != nullptr ? FELAYOUT_FindByName(FELAYOUT_Root(), name.c_str()) : nullptr;
}

std::string lastline() {
    char text[CHAT_TEXTSIZE] = {}, name[CHAT_NAMESIZE] = {};
    CHAT_GetLine(CHAT_LINES - 1, text);
    CHAT_GetLineName(CHAT_LINES - 1, name);
    return std::string(name) + ": " + text;
}

// FNV-1a over both sides' exchanged parts and the seven words, as hex.
std::string sidesdigest() {
    uint64_t h = 14695981039346656037ull;
    const auto mix = [&h](const uint8_t* bytes, int32_t n) {
        for (int32_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    };
    const auto* state = reinterpret_cast<const uint8_t*>(&MATCH_state);
    const bool derby = SETTINGS_block.gameMode == kContestMode;
    const NETPLAY_SIDEITEM* items = derby ? DERBYNET_SIDEITEMS : NETPREGAME_SIDEITEMS;
    for (int32_t i = 0; i < (derby ? DERBYNET_SIDEITEMCOUNT : NETPREGAME_SIDEITEMCOUNT); ++i) {
        const NETPLAY_SIDEITEM& item = items[i];
        mix(state + item.hostOffset, item.size);
        if (item.joinerOffset >= 0) mix(state + item.joinerOffset, item.size);
    }
    for (int32_t w = 0; w < NETPREGAME_RANDOMWORDS; ++w) {
        const uint32_t word = NETPREGAME_MatchRandom(w);
        mix(reinterpret_cast<const uint8_t*>(&word), 4);
    }
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// Scripted pad presses: keys held down at given input frames of this machine, read by the
// program's own keyboard path (the key state, the pad's buttons, the input frame sent).
struct Press {
    int32_t scan, first, every, hold;
};
constexpr int32_t kMostPresses = 8;
Press presses[kMostPresses];
std::atomic<int32_t> pressCount{0};

// A timer hook: the keys stand for the next input frame this machine sends. Only the tick's
// input exchange samples the keys and counts that frame as sent, so whether this hook runs
// before or after it in a tick, the frame is sampled with its own keys.
void presskeys() {
    const PadNetRecord* r = PAD_CurrentNetRecord();
    const bool on = r->inputOn.load() != 0;
    const int32_t frame = r->sent.load();
    uint8_t down[128] = {};
    const int32_t n = pressCount.load();
    for (int32_t i = 0; i < n; ++i) {
        const Press& p = presses[i];
        if (on && frame >= p.first && (frame - p.first) % p.every < p.hold) down[p.scan] = 0x80;
    }
    for (int32_t i = 0; i < n; ++i) GRAPH_keydown[presses[i].scan] = down[presses[i].scan];
}

bool addpress(const std::string& arguments) {
    std::istringstream in(arguments);
    std::string scan;
    Press p{};
    if (!(in >> scan >> p.first >> p.every >> p.hold)) return false;
    p.scan = static_cast<int32_t>(std::strtol(scan.c_str(), nullptr, 0)) & 127;
    const int32_t n = pressCount.load();
    if (p.scan == 0 || p.first < 0 || p.every < 1 || p.hold < 1 || n == kMostPresses) return false;
    presses[n] = p;
    pressCount.store(n + 1);
    TIMER_addhook(presskeys);
    return true;
}

// The sides of the match's pad slots once the start exchange has set them up, when this
// machine plays its own side: "pads S0 .. S7" (2 none).
void saypadsides() {
    if (pressCount.load() == 0) return;
    std::string sides;
    for (uint8_t side : MATCH_state.padSides) sides += std::to_string(side);
    say("pads " + sides);
}

std::string setupoptions() {
    return "options home " + std::to_string(SETUP_GetHostTeam()) + " away " +
           std::to_string(SETUP_GetClientTeam()) + " innings " + std::to_string(SETUP_GetInnings()) +
           " level " + std::to_string(SETUP_GetDifficultyLevel()) + " stadium " +
           std::to_string(SETUP_GetStadium());
}

// The derby's set-up as the screen leaves it: kind, stadium, game length and the two batters.
std::string contestline() {
    const int32_t kind =
        SETUP_GetContestModeFlags() == DERBYNET_KINDTARGET ? DERBYNET_KINDTARGET : DERBYNET_KINDPLAIN;
    return "contest kind " + std::to_string(kind) + " stadium " + std::to_string(SETUP_GetStadium()) +
           " innings " + std::to_string(SETUP_GetInnings()) + " batters " +
           std::to_string(SETUP_GetHostSlot()) + " " + std::to_string(SETUP_GetClientSlot());
}

// A derby's outcome by participant (0 the joiner's batter, 1 the host's), a line of its record.
std::string contestresult() {
    std::string line = "contest";
    for (const auto& [name, offset, bytes] :
         {std::tuple{"home-runs", DERBY_HOME_RUNS, 2}, std::tuple{"points", DERBY_POINTS, 4},
          std::tuple{"targets", DERBY_TARGETS, 4}, std::tuple{"longest", DERBY_LONGEST, 2}})
        line += std::string(" ") + name + " " + std::to_string(DERBY_ReadOf(offset, bytes, 0)) + " " +
                std::to_string(DERBY_ReadOf(offset, bytes, 1));
    return line;
}

// Both participants of a derby bat for the computer, as both sides of a match do.
void nobodybatting() {
    for (int32_t p = 0; p < 2; ++p) MATCH_state.contestArea[DERBY_CONTROLLER + p] = DERBY_CPU;
}

// The script: lines from standard input, each turned into the driver's steps once the steps
// before it have run; an await holds the script until its condition comes true.
class Script {
  public:
    explicit Script(screendriver::Driver& driver) : d(driver) {}

    void frame() {
        sayscreen();
        if (waiting) {
            if (!waiting()) return;
            waiting = nullptr;
            say(answer);
        }
        if (!d.idle()) return;
        std::string line;
        // An idle script waits a little for its next line: the frames go on meanwhile.
        if (nextline(&line, 5)) run(line);
    }

  private:
    void sayscreen() {
        const int32_t now = SCREEN_runner.currentScreen;
        if (now == shown) return;
        shown = now;
        say("screen " + std::to_string(now) + " link " + std::to_string(NETPLAY_GetLinkKind()) + " net " +
            std::to_string(SETTINGS_Get()->netGame) + " peers " + std::to_string(NETPLAY_CountConnected()));
    }
    bool nextline(std::string* line, int milliseconds) {
        for (;;) {
            const size_t end = pending.find('\n');
            if (end != std::string::npos) {
                *line = pending.substr(0, end);
                pending.erase(0, end + 1);
                return true;
            }
            pollfd p{0, POLLIN, 0};
            if (poll(&p, 1, milliseconds) <= 0) return false;
            char buffer[256];
            const ssize_t n = read(0, buffer, sizeof buffer);
            if (n <= 0) std::_Exit(0);  // the test is done with this machine
            pending.append(buffer, size_t(n));
        }
    }
    void done(const std::string& command) {
        d.then([command] { say("done " + command); });
    }
    void await(std::function<bool()> condition, const std::string& text) {
        waiting = std::move(condition);
        answer = text;
    }
    void run(const std::string& command) {
        std::istringstream in(command);
        std::string verb, name, rest;
        in >> verb >> name;
        std::getline(in >> std::ws, rest);
        if (verb == "click") {
            d.click(name);
            done(command);
        } else if (verb == "row") {
            const FeElement* e = named(name);
            const int row = std::atoi(rest.c_str());
            if (e != nullptr) {
                const int height = e->rowHeight;
                d.clickAt(e->x + e->width / 2, e->y + (e->headerRows + row) * height + height / 2);
            }
            done(command);
        } else if (verb == "type") {
            d.type(name + (rest.empty() ? "" : " " + rest));
            d.key(SDL_SCANCODE_RETURN);
            done(command);
        } else if (verb == "text") {
            const FeElement* e = named(name);
            say("text " + name + " " + (e != nullptr && e->text != nullptr ? e->text : ""));
        } else if (verb == "face") {
            say("face " + name + " " + std::to_string(FEELEM_GetButtonFace(named(name))));
        } else if (verb == "innings") {
            say("innings " + std::to_string(SETUP_GetInnings()));
        } else if (verb == "nopad") {
            nopad();
        } else if (verb == "lobby") {
            lobby(name + " " + rest);
        } else if (verb == "options") {
            say(setupoptions());
        } else if (verb == "pad") {
            say((addpress(name + " " + rest) ? "done " : "refused ") + command);
        } else if (verb == "pick") {
            d.click(rest, 3, name);
            done(command);
        } else if (verb == "contest") {
            say(contestline());
        } else if (verb == "shown") {
            const FeElement* e = named(name);
            say("shown " + name + " " + std::to_string(e != nullptr ? FEELEM_IsVisible(e) : 0));
        } else if (verb == "wait") {
            d.wait(std::atoi(name.c_str()));
            done(command);
        } else if (verb == "announce") {
            NETPLAY_SetOwnVersionForTest(std::atoi(name.c_str()));
            done(command);
        } else if (verb == "await") {
            awaitcondition(name, rest);
        } else {
            say("unknown " + command);
        }
    }
    static void nopad() {
        constexpr int32_t kNoSide = 2;
        SETUP_AssignController(0, kNoSide);
        SETUP_RequestExchange();
        say("done nopad");
    }
    // The words as a command line after the program's name, as a lobby starts the program.
    static void lobby(const std::string& words) {
        std::istringstream in(words);
        std::vector<std::string> args{"netpeer"};
        for (std::string w; in >> w;) args.push_back(w);
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        APP_ParseCommandLine(static_cast<int>(argv.size()), argv.data());
        say("lobby " + std::to_string(ONLINE_IsConfigured() ? 1 : 0));
    }
    void awaitcondition(const std::string& what, const std::string& argument) {
        const int n = std::atoi(argument.c_str());
        if (what == "connected")
            await([n] { return NETPLAY_CountConnected() >= n; }, "connected " + argument);
        else if (what == "peers")
            await([n] { return NETPLAY_CountConnected() == n; }, "peers " + argument);
        else if (what == "games")
            await([n] { return NETSETUP_Settings()->gamecount >= n; }, "games " + argument);
        else if (what == "line")
            await(
                [this, argument] {
                    char text[CHAT_TEXTSIZE] = {};
                    CHAT_GetLine(CHAT_LINES - 1, text);
                    if (argument != text) return false;
                    answer = "line " + lastline();
                    return true;
                },
                "");
        else if (what == "ready")
            await([] { return NETPLAY_IsSessionReady() != 0; }, "ready");
        else if (what == "lost")
            await([] { return NETPLAY_HasFailed() != 0; }, "lost");
        else
            say("unknown await " + what);
    }

    screendriver::Driver& d;
    std::string pending;
    std::function<bool()> waiting;
    std::string answer;
    int32_t shown = -1;
};

// The match's clock: the timer moves on the virtual clock, driven by a thread of its own. While
// the frames run it goes about twenty times as fast as the wall clock (the lockstep holds the
// match to the frames both machines have sent, so the speed cannot change what is played);
// around the start and end exchanges, whose waits count the timer's ticks, it keeps the wall
// clock's pace so that a slower peer is not given up on early.
class MatchClock {
  public:
    MatchClock() {
        const uint32_t ticks = TIMER_ticks();
        TIMER_shutdown();
        TIMER_setservice(MMTIMER_virtual());
        MMTIMER_virtualreset(0);
        TIMER_init(100);
        TIMER_setticks(ticks);
        driver = std::thread([this] { drive(); });
    }
    ~MatchClock() {
        stopped = true;
        driver.join();
    }
    void quick(bool on) { fast = on; }

  private:
    void drive() {
        using namespace std::chrono_literals;
        while (!stopped) {
            const bool f = fast;
            MMTIMER_advance(f ? 10 : 1);
            std::this_thread::sleep_for(f ? 100us : 1ms);
        }
    }
    std::atomic<bool> stopped{false}, fast{false};
    std::thread driver;
};

// The match the front end has set up, as the main loop plays it, with nobody at the pads
// unless presses were given.
void playmatch() {
    constexpr uint8_t kNoSide = 2;
    MatchClock clock;
    APP_ReseedRandom();
    LEADERS_Compute(1);
    APP_EnterMatch();
    if (pressCount.load() == 0)
        for (uint8_t& side : MATCH_state.padSides) side = kNoSide;
    // A tie after the innings agreed on ends the match there, so that it stays short.
    MATCH_state.tieInning = static_cast<uint8_t>(2 * SETTINGS_block.innings + 1);
    const bool derby = SETTINGS_block.gameMode == kContestMode;
    if (derby) nobodybatting();
    MATCH_Start(derby ? 1 : 0);
    saypadsides();
    clock.quick(true);
    for (int frames = 0; MATCH_state.runByte == 1; ++frames) {
        if (frames == kPlayingFrames) say("playing");
        MATCH_Frame();
    }
    clock.quick(false);
    MATCH_Exit();
    std::istringstream lines(APP_MatchRecordText());
    for (std::string line; std::getline(lines, line);) say("record " + line);
    if (derby) say("record " + contestresult());
    say("record end");
    say("lost " + std::to_string(NETPLAY_WasLostInMatch()));
}

// A lobby launch's match as the main loop plays it, headless, then the front end again with the
// script (the main loop's state after a finished or a quit match), on the same clock.
void playlobby(screendriver::Driver& driver) {
    MatchClock clock;
    APP_ReseedRandom();
    LEADERS_Compute(1);
    APP_EnterMatch();
    MATCH_Start(SETTINGS_block.gameMode == kContestMode ? 1 : 0);
    clock.quick(true);
    for (int frames = 0; MATCH_state.runByte == 1; ++frames) {
        if (frames == kPlayingFrames) say("playing");
        MATCH_Frame();
    }
    clock.quick(false);
    say("match over run " + std::to_string(MATCH_state.runByte) + " stadium " +
        std::to_string(MATCH_state.stadium));
    MATCH_Exit();
    driver.runFrontEnd(APP_LeaveMatch() == 1 ? 2 : 1);
}

}  // namespace

int main() {
    alarm(kLifetime);
    if (!startup()) {
        say("fail install");
        return 1;
    }
    screendriver::Driver driver;
    driver.setFrameLimit(1 << 30);
    Script script(driver);
    driver.setEveryFrame([&script] { script.frame(); });
    say("started");
    const int32_t result = driver.runFrontEnd(0);
    say("front end left " + std::to_string(result));
    if (result == 1) {
        say("sides " + sidesdigest());
        if (ONLINE_GetRole() != 0)
            playlobby(driver);
        else
            playmatch();
    }
    while (std::getchar() != EOF) {
    }
    return 0;
}
