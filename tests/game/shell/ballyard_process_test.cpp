// The ballyard program itself, windowed, on a sample install in a temporary folder: a second
// start, KILL, a missing drive, start-up without optional files and without a required one,
// the main menu in a real X window following the real pointer, and a seeded
// computer-only match on the virtual clock played to its end and replayed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/shell/instance.h"
#include "tests/game/shell/process_fixture.h"
#include "tests/support/menulayout.h"
#include "tests/support/sampleinstall.h"
#include "tests/support/settingswriter.h"
#include "tests/support/xvfb.h"

namespace {

constexpr char kInstanceMessage[] =
    "Another instance of Corvane is currently running.\nYou must shut down that instance before you can "
    "start "
    "another\n";

// The match record as the test reads it.
struct Record {
    int inning = 0, outs = -1, run = -1;
    bool homeBatting = false;
    std::map<std::string, std::vector<int>> innings;                      // by side
    std::map<std::string, std::map<std::string, int>> totals;             // by side, then field
    std::map<std::string, std::vector<int>> line;                         // R H E by side
    std::map<std::string, std::map<std::string, int>> batters, pitchers;  // sums by side
    bool digest = false;
};

// The words after `key` in a "key value key value ..." list, up to the name.
std::map<std::string, int> pairs(std::istringstream& in) {
    std::map<std::string, int> out;
    std::string key;
    while (in >> key && key != "name") {
        int value = 0;
        if (!(in >> value)) break;
        out[key] = value;
    }
    return out;
}

Record parse(const std::string& text) {
    Record r;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string kind, side;
        in >> kind;
        if (kind == "end") {
            std::string word, batting;
            in >> word >> r.inning >> word >> batting >> word >> r.outs >> word >> r.run;
            r.homeBatting = batting == "home";
        } else if (kind == "innings") {
            in >> side;
            for (int runs; in >> runs;) r.innings[side].push_back(runs);
        } else if (kind == "line") {
            in >> side;
            for (int v; in >> v;) r.line[side].push_back(v);
        } else if (kind == "totals") {
            in >> side;
            r.totals[side] = pairs(in);
        } else if (kind == "batter" || kind == "pitcher") {
            int slot = 0;
            in >> side >> slot;
            auto& sums = (kind == "batter" ? r.batters : r.pitchers)[side];
            for (const auto& [key, value] : pairs(in)) sums[key] += value;
        } else if (kind == "digest") {
            r.digest = true;
        }
    }
    return r;
}

int sum(const std::vector<int>& v) {
    int s = 0;
    for (int x : v) s += x;
    return s;
}

class Ballyard : public ShellProcessTest {
  protected:
    void SetUp() override {
        ShellProcessTest::SetUp();
        install_sample();
    }
    pid_t start(const std::vector<std::string>& args, const std::string& tag) {
        return spawn(BALLYARD_PROGRAM, args, tag);
    }
    // A windowed game that has gone through its start-up into the main loop, or -1.
    pid_t start_game(const std::string& tag, const std::vector<std::string>& extra = {}) {
        const pid_t pid = spawn(BALLYARD_PROGRAM, {"-w"}, tag, extra);
        if (pid <= 0) return -1;
        const bool looping = wait_until(
            [&] { return text(tag + ".err").find("main loop\n") != std::string::npos || !alive(pid); }, 60);
        return looping && alive(pid) ? pid : -1;
    }
    // The per-user folder of a run of its own, so that runs do not meet as instances.
    std::string own_instance(const std::string& tag) {
        const std::string folder = dir_.file(tag + ".run");
        EXPECT_EQ(mkdir(folder.c_str(), 0700), 0) << folder;
        return "XDG_RUNTIME_DIR=" + folder;
    }
    // A second install beside the first, so that two runs share no Data folder.
    std::string copy_install(const std::string& name) {
        std::filesystem::copy(dir_.file("inst"), dir_.file(name), std::filesystem::copy_options::recursive);
        const std::string settings = sample_settings_path(dir_.file(name));
        std::string text = this->text(name + "/ballyard.ini");
        const std::string from = dir_.file("inst"), to = dir_.file(name);
        // The new folder's name may begin with the old one's: look on after each replacement.
        for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
            text.replace(at, from.size(), to);
        EXPECT_TRUE(dir_.write(name + "/ballyard.ini", text));
        return settings;
    }
    // A seeded direct-play match on the virtual clock; its record goes to <tag>.rec.
    pid_t start_match(const std::string& tag, const std::string& settings, const std::string& seed) {
        return spawn(BALLYARD_PROGRAM, {"-w", "-gS"}, tag,
                     {"BALLYARD_SETTINGS=" + settings, "BALLYARD_SEED=" + seed, "BALLYARD_VIRTUAL_CLOCK=150",
                      "BALLYARD_MATCH_RECORD=" + dir_.file(tag + ".rec"), own_instance(tag)});
    }
    void remove(const std::string& relative) { std::filesystem::remove(dir_.file("inst/" + relative)); }
    bool nothing_missed(const std::string& install) { return !dir_.exists(install + "/Data/NOTFOUND.TXT"); }
    // The front end reached its main loop (then it is ended there).
    bool reaches_main_loop(const std::string& tag) {
        const pid_t pid = start_game(tag, {"BALLYARD_VIRTUAL_CLOCK=150", own_instance(tag)});
        if (pid > 0) kill(pid, SIGKILL);
        return pid > 0;
    }
};

TEST_F(Ballyard, StartsKeepsRunningAndTurnsASecondStartAway) {
    const pid_t game = start_game("game");
    ASSERT_GT(game, 0) << text("game.err");
    const pid_t second = start({"-w"}, "second");
    ASSERT_GT(second, 0);
    EXPECT_EQ(finish(second), 0);
    EXPECT_NE(text("second.err").find(kInstanceMessage), std::string::npos) << text("second.err");
    EXPECT_TRUE(alive(game)) << "the running game goes on";
    EXPECT_EQ(text("game.err").find("Abort"), std::string::npos) << text("game.err");
    EXPECT_FALSE(dir_.exists("bin/xdg-open.opened"));
}

TEST_F(Ballyard, KillEndsTheRunningGameThenItself) {
    const pid_t game = start_game("game");
    ASSERT_GT(game, 0) << text("game.err");
    const pid_t killer = start({"KILL"}, "killer");
    ASSERT_GT(killer, 0);
    EXPECT_EQ(finish(game), 0);
    EXPECT_EQ(finish(killer), 0);
    EXPECT_EQ(opened(), std::string(APP_WebPages[0]) + "\n");
}

TEST_F(Ballyard, WithoutACdDriveItSaysSoAndEndsWithOne) {
    ASSERT_TRUE(write_settings_file(settings_, {{"Install Dir", dir_.file("inst")}}));
    const pid_t game = start({"-w"}, "game");
    ASSERT_GT(game, 0);
    EXPECT_EQ(finish(game), 1);
    const std::string err = text("game.err");
    EXPECT_NE(err.find("Cannot Load CD"), std::string::npos) << err;
    EXPECT_NE(err.find("has not been properly installed"), std::string::npos) << err;
    EXPECT_EQ(err.find("main loop"), std::string::npos) << err;
}

// A whole nine-inning match, twice, under the sanitizers takes several minutes, past a unit
// test's bound: it runs when BALLYARD_WHOLE_MATCH is set.
class BallyardWholeMatch : public Ballyard {
  protected:
    void SetUp() override {
        if (std::getenv("BALLYARD_WHOLE_MATCH") == nullptr)
            GTEST_SKIP() << "set BALLYARD_WHOLE_MATCH=1 to play it";
        Ballyard::SetUp();
    }
};

TEST_F(BallyardWholeMatch, SeededMatchPlaysToItsEndAndReplaysAlike) {
    const std::string other = copy_install("inst2");
    const pid_t first = start_match("first", settings_, "1234");
    const pid_t second = start_match("second", other, "1234");
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    constexpr int kBound = 1400;  // seconds; one match takes a few minutes under the sanitizers
    EXPECT_EQ(finish(first, kBound), 0) << text("first.err").substr(0, 2000);
    EXPECT_EQ(finish(second, kBound), 0) << text("second.err").substr(0, 2000);
    EXPECT_TRUE(nothing_missed("inst")) << text("inst/Data/NOTFOUND.TXT");
    EXPECT_TRUE(nothing_missed("inst2")) << text("inst2/Data/NOTFOUND.TXT");

    const std::string recorded = text("first.rec");
    EXPECT_EQ(recorded, text("second.rec")) << "one seed, two records: the match read frames or wall time";
    const Record r = parse(recorded);
    ASSERT_TRUE(r.digest) << recorded;
    EXPECT_EQ(r.run, 5) << "played to its end";
    ASSERT_GE(r.inning, 9);
    // The visitors bat every inning reached; the home side's last half may be short (a
    // walk-off) or not played at all (ahead after the top).
    const int visitorHalves = r.inning;
    const int homeHalves = r.homeBatting ? (r.outs >= 3 ? r.inning : r.inning - 1) : r.inning - 1;
    const int walkOffOuts = r.homeBatting && r.outs < 3 ? r.outs : 0;
    EXPECT_EQ(r.pitchers.at("home").at("outs"), 3 * visitorHalves) << recorded;
    EXPECT_EQ(r.pitchers.at("visitors").at("outs"), 3 * homeHalves + walkOffOuts) << recorded;
    for (const std::string side : {"home", "visitors"}) {
        SCOPED_TRACE(side);
        const auto& totals = r.totals.at(side);
        ASSERT_EQ(r.line.at(side).size(), 3u);
        EXPECT_EQ(sum(r.innings.at(side)), r.line.at(side)[0]);
        EXPECT_EQ(totals.at("runs"), r.line.at(side)[0]);
        EXPECT_EQ(totals.at("hits"), r.line.at(side)[1]);
        const auto& batters = r.batters.at(side);
        EXPECT_EQ(batters.at("r"), totals.at("runs"));
        EXPECT_EQ(batters.at("h"), totals.at("hits"));
        EXPECT_EQ(batters.at("hr"), totals.at("hr"));
        EXPECT_EQ(batters.at("rbi"), totals.at("rbi"));
    }
    // Each side's hits are the other side's pitchers' hits allowed.
    EXPECT_EQ(r.pitchers.at("home").at("h"), r.totals.at("visitors").at("hits"));
    EXPECT_EQ(r.pitchers.at("visitors").at("h"), r.totals.at("home").at("hits"));
}

TEST_F(Ballyard, StartsWithoutOptionalFiles) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"records", {"Data/topten.bin"}},
        {"score values", {"Data/cvinit.bin"}},
        {"text banks", {"Data/zfetext.eng", "Data/zigtext.eng", "Data/zhlptext.eng"}},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<uint8_t>> kept;
        for (const std::string& f : c.files) {
            kept.push_back(dir_.read("inst/" + f));
            remove(f);
        }
        const std::string tag = "without" + std::to_string(run++);
        EXPECT_TRUE(reaches_main_loop(tag)) << text(tag + ".err").substr(0, 2000);
        EXPECT_EQ(text(tag + ".err").find("Abort"), std::string::npos);
        for (size_t i = 0; i < c.files.size(); ++i) ASSERT_TRUE(dir_.write("inst/" + c.files[i], kept[i]));
        remove("Data/NOTFOUND.TXT");
    }
}

TEST_F(Ballyard, AMissingLayoutArchiveEndsWithTheRuntimeMessage) {
    remove("Data/zlayout.big");
    const pid_t pid = spawn(BALLYARD_PROGRAM, {"-w"}, "game", {"BALLYARD_VIRTUAL_CLOCK=150"});
    ASSERT_GT(pid, 0);
    const int status = finish(pid, 60);
    EXPECT_NE(status, 0);
    EXPECT_NE(status, -1) << "ended by itself";
    const std::string err = text("game.err");
    EXPECT_NE(err.find("Abort Message"), std::string::npos) << err;
    EXPECT_NE(err.find("unable to open file"), std::string::npos) << err;
    EXPECT_NE(err.find("zlayout.big"), std::string::npos) << err;
}

// A connection to the test's X server, closed however the test ends.
class XConnection {
  public:
    XConnection(xvfb::X11& x, const std::string& display) : x_(x), display_(x.open(display.c_str())) {}
    ~XConnection() {
        if (display_ != nullptr) x_.close(display_);
    }
    Display* get() const { return display_; }

  private:
    xvfb::X11& x_;
    Display* display_;
};

// A point of the 640 x 480 menu and the 565 colour the window shows there.
struct Probe {
    int x, y;
    uint16_t colour;
};

constexpr uint16_t rgb565(int r, int g, int b) {
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// The front end in a real window: an X server of the test's own and SDL's x11 driver, the
// window read back from the server, the pointer moved through the server's XTEST.
TEST_F(Ballyard, MainMenuShowsInARealWindowAndFollowsTheRealPointer) {
    using namespace xvfb;
    const std::string program = findprogram("Xvfb");
    Xvfb server;
    if (program.empty() || !server.start(program))
        GTEST_SKIP() << "no X server: Xvfb is missing or did not start";
    X11 x;
    XTest xtest;
    ASSERT_TRUE(x.load()) << "libX11";
    ASSERT_TRUE(xtest.load()) << "libXtst (tools/install-deps.sh)";
    XConnection connection(x, server.display());
    ASSERT_NE(connection.get(), nullptr);
    // A read of a window that has just gone fails; the default handler would end the test.
    x.seterrorhandler([](Display*, XErrorEvent*) { return 0; });
    ASSERT_TRUE(xtest.available(connection.get()));

    // SDL's x11 driver would open a session-bus connection of its own.
    const pid_t game =
        start_game("menu", {"SDL_VIDEODRIVER=x11", "DISPLAY=" + server.display(),
                            "DBUS_SESSION_BUS_ADDRESS=disabled:", "BALLYARD_VIRTUAL_CLOCK=150"});
    ASSERT_GT(game, 0) << text("menu.err").substr(0, 2000);

    Shown window;
    std::vector<uint16_t> shot;
    auto at = [&](int px, int py) { return shot[static_cast<size_t>(py) * window.width + px]; };
    auto shows = [&](const std::vector<Probe>& probes) {
        window = shown_window(x, connection.get());
        if (window.width != 640 || window.height != 480 ||
            !capture(x, connection.get(), window.id, window.width, window.height, &shot))
            return false;
        for (const Probe& p : probes)
            if (at(p.x, p.y) != p.colour) return false;
        return true;
    };
    // The menu's background away from the buttons, the help lines and the pointer.
    const uint16_t background = rgb565(0, 40, 0), white = rgb565(255, 255, 255);
    const std::vector<Probe> menu = {
        {220, 10, background}, {630, 10, background}, {630, 470, background}, {210, 300, background}};
    ASSERT_TRUE(wait_until([&] { return shows(menu); }, 60))
        << "window " << window.width << "x" << window.height << "\n"
        << text("menu.err").substr(0, 2000);
    bool label = false;
    for (int py = 20; py < 48; ++py)
        for (int px = 20; px < 200; ++px) label = label || at(px, py) == white;
    EXPECT_TRUE(label) << "the first button's name in white";

    // The menu draws its pointer where the real one is once its loop reads the input.
    auto pointer_at = [&](int px, int py) {
        for (int yy = py; yy < py + 16; ++yy)
            for (int xx = px; xx < px + 12; ++xx)
                if (at(xx, yy) == white) return true;
        return false;
    };
    Input input(x, xtest, connection.get());
    ASSERT_TRUE(input.move(window, 420, 300));
    EXPECT_TRUE(wait_until([&] { return shows(menu) && pointer_at(420, 300); }, 30)) << "the menu's pointer";
}

}  // namespace
