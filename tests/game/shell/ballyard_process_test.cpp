// The ballyard program itself, windowed, on a sample install in a temporary folder: a second
// start, KILL, a missing drive, start-up without optional files and without a required one,
// the main menu in a real X window following the real pointer, and a seeded
// computer-only match on the virtual clock played to its end and replayed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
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

// The sample park's grass, whatever the light: green well above red and blue.
constexpr bool grassy(uint16_t p) {
    const int r = (p >> 11) << 3, g = ((p >> 5) & 63) << 2, b = (p & 31) << 3;
    return g >= 48 && g > r + 24 && g > b + 24;
}

// The program on an X server of the test's own through SDL's x11 driver: the window read
// back from the server, keys and the pointer sent through the server's XTEST.
class BallyardOnX : public Ballyard {
  protected:
    void SetUp() override {
        const std::string program = xvfb::findprogram("Xvfb");
        if (program.empty() || !server_.start(program))
            GTEST_SKIP() << "no X server: Xvfb is missing or did not start";
        Ballyard::SetUp();
        ASSERT_TRUE(x_.load()) << "libX11";
        ASSERT_TRUE(xtest_.load()) << "libXtst (tools/install-deps.sh)";
        connection_ = std::make_unique<XConnection>(x_, server_.display());
        ASSERT_NE(connection_->get(), nullptr);
        // A read of a window that has just gone fails; the default handler would end the test.
        x_.seterrorhandler([](Display*, XErrorEvent*) { return 0; });
        ASSERT_TRUE(xtest_.available(connection_->get()));
        input_ = std::make_unique<xvfb::Input>(x_, xtest_, connection_->get());
    }
    // The environment of a run on the server (SDL's x11 driver would open a session-bus
    // connection of its own), on the virtual clock.
    std::vector<std::string> on_x(std::vector<std::string> extra = {}) const {
        extra.insert(extra.begin(), {"SDL_VIDEODRIVER=x11", "DISPLAY=" + server_.display(),
                                     "DBUS_SESSION_BUS_ADDRESS=disabled:", "BALLYARD_VIRTUAL_CLOCK=150"});
        return extra;
    }
    // Reads the program's 640 x 480 window into shot_; false while there is none.
    bool grab() {
        window_ = xvfb::shown_window(x_, connection_->get());
        return window_.width == 640 && window_.height == 480 &&
               xvfb::capture(x_, connection_->get(), window_.id, window_.width, window_.height, &shot_);
    }
    uint16_t at(int px, int py) const { return shot_[static_cast<size_t>(py) * window_.width + px]; }
    // The window shows every probe's colour.
    bool shows(const std::vector<Probe>& probes) {
        if (!grab()) return false;
        for (const Probe& p : probes)
            if (at(p.x, p.y) != p.colour) return false;
        return true;
    }
    // Waits until the window shows the probes; each grab reads whichever page is on screen.
    ::testing::AssertionResult waits_for(const std::vector<Probe>& probes, int seconds,
                                         const std::string& log) {
        if (wait_until([&] { return shows(probes); }, seconds)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "window " << window_.width << "x" << window_.height << "\n"
                                             << text(log).substr(0, 2000);
    }
    // The pointer to the centre of a button of the menu layout and the left button down there.
    bool press(const std::string& name) {
        int cx = 0, cy = 0;
        return menulayout::centre(name, &cx, &cy) && input_->move(window_, cx, cy) && input_->button(1, true);
    }

    xvfb::Xvfb server_;
    xvfb::X11 x_;
    xvfb::XTest xtest_;
    std::unique_ptr<XConnection> connection_;
    std::unique_ptr<xvfb::Input> input_;
    xvfb::Shown window_;
    std::vector<uint16_t> shot_;
};

// The menu's background away from the buttons, the help lines and the pointer.
constexpr uint16_t kMenuGround = rgb565(0, 40, 0), kWhite = rgb565(255, 255, 255);
const std::vector<Probe> kMenu = {
    {220, 10, kMenuGround}, {630, 10, kMenuGround}, {630, 470, kMenuGround}, {210, 300, kMenuGround}};

TEST_F(BallyardOnX, MainMenuShowsInARealWindowAndFollowsTheRealPointer) {
    const pid_t game = start_game("menu", on_x());
    ASSERT_GT(game, 0) << text("menu.err").substr(0, 2000);
    ASSERT_TRUE(waits_for(kMenu, 60, "menu.err"));
    bool label = false;
    for (int py = 20; py < 48; ++py)
        for (int px = 20; px < 200; ++px) label = label || at(px, py) == kWhite;
    EXPECT_TRUE(label) << "the first button's name in white";

    // The menu draws its pointer where the real one is once its loop reads the input.
    auto pointer_at = [&](int px, int py) {
        for (int yy = py; yy < py + 16; ++yy)
            for (int xx = px; xx < px + 12; ++xx)
                if (at(xx, yy) == kWhite) return true;
        return false;
    };
    ASSERT_TRUE(input_->move(window_, 420, 300));
    EXPECT_TRUE(wait_until([&] { return shows(kMenu) && pointer_at(420, 300); }, 30)) << "the menu's pointer";
}

// Both pages of the window hold the menu (a page kept the title picture behind it once, and
// every other frame showed that); the real Escape brings the quit question up, and a real
// click on its yes ends the program with the options saved.
TEST_F(BallyardOnX, EscapeAndYesOnTheRealWindowEndTheProgram) {
    const pid_t game = start_game("quit", on_x());
    ASSERT_GT(game, 0) << text("quit.err").substr(0, 2000);
    ASSERT_TRUE(waits_for(kMenu, 60, "quit.err"));
    // Every grab for a while: whichever page is on screen, it is the menu.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(shows(kMenu)) << "grab " << i;
        usleep(50 * 1000);
    }
    // The menu looks at the keys and buttons once a pass: each is held until a pass has seen it.
    // The question's box over the menu, the menu still beside it.
    const uint16_t box = rgb565(64, 64, 64);
    ASSERT_TRUE(input_->key(XK_Escape, true));
    const auto asked = waits_for({{300, 200, box}, {590, 30, box}, {220, 10, kMenuGround}}, 60, "quit.err");
    ASSERT_TRUE(input_->key(XK_Escape, false));
    ASSERT_TRUE(asked);
    ASSERT_TRUE(press("OVQUITYES"));
    const int status = finish(game, 60);
    input_->button(1, false);
    EXPECT_EQ(status, 0) << text("quit.err").substr(0, 2000);
    EXPECT_EQ(std::filesystem::file_size(dir_.file("inst/Data/remopt.bin")), 208u);
    EXPECT_TRUE(nothing_missed("inst")) << text("inst/Data/NOTFOUND.TXT");
}

// Quick Start on the real window plays a match there: the view's sky across the top, more
// than one colour drawn (the HUD over the view), the grass below the sky; and the window
// asked to close by the X server as a window manager would ends the program through its
// quit hook with status 0.
TEST_F(BallyardOnX, QuickStartPlaysAMatchInTheRealWindowAndClosingTheWindowEndsIt) {
    const pid_t game = start_game("quick", on_x({"BALLYARD_SEED=1234"}));
    ASSERT_GT(game, 0) << text("quick.err").substr(0, 2000);
    ASSERT_TRUE(waits_for(kMenu, 60, "quick.err"));
    ASSERT_TRUE(press("TBQUICKSTART"));
    // Held until the menu has gone: the menu looks at the button once a pass.
    const bool left = wait_until([&] { return grab() && at(630, 10) != kMenuGround; }, 60);
    input_->button(1, false);
    ASSERT_TRUE(left) << text("quick.err").substr(0, 2000);
    // The view: one colour across the top (the sky of a day or a night game), not the menu's,
    // and more than one colour drawn.
    auto seen = [&] {
        if (!grab()) return false;
        const uint16_t top = at(100, 100);
        if (top == kMenuGround || top != at(540, 100) || top != at(320, 60)) return false;
        std::vector<uint16_t> colours(shot_);
        std::sort(colours.begin(), colours.end());
        return std::unique(colours.begin(), colours.end()) - colours.begin() >= 3;
    };
    ASSERT_TRUE(wait_until(seen, 180)) << text("quick.err").substr(0, 2000);
    // The field under the sky: grass over a good part of the lower half, none at the top.
    auto field = [&] {
        if (!grab() || grassy(at(100, 100)) || grassy(at(540, 100))) return false;
        int grass = 0;
        for (int py = 240; py < 480; py += 4)
            for (int px = 0; px < 640; px += 4) grass += grassy(at(px, py));
        return grass >= 60 * 160 / 5;
    };
    EXPECT_TRUE(wait_until(field, 120)) << "no grass in the lower half";
    ASSERT_TRUE(input_->close(window_));
    EXPECT_EQ(finish(game, 60), 0) << text("quick.err").substr(0, 2000);
    EXPECT_EQ(text("quick.err").find("Abort"), std::string::npos);
}

// The seeded direct-play match in a real window, next to the same seed on the dummy drivers:
// with the virtual clock every frame sees the same ticks, so the records are the same bytes.
// Minutes under the sanitizers: played when BALLYARD_WHOLE_MATCH is set.
class BallyardWholeMatchOnX : public BallyardOnX {
  protected:
    void SetUp() override {
        if (std::getenv("BALLYARD_WHOLE_MATCH") == nullptr)
            GTEST_SKIP() << "set BALLYARD_WHOLE_MATCH=1 to play it";
        BallyardOnX::SetUp();
    }
};

TEST_F(BallyardWholeMatchOnX, SeededMatchInARealWindowRecordsWhatTheDummyDriversDo) {
    const std::string other = copy_install("inst2");
    const pid_t window = spawn(
        BALLYARD_PROGRAM, {"-w", "-gS"}, "onx",
        on_x({"BALLYARD_SEED=1234", "BALLYARD_MATCH_RECORD=" + dir_.file("onx.rec"), own_instance("onx")}));
    const pid_t dummy = start_match("dummy", other, "1234");
    ASSERT_GT(window, 0);
    ASSERT_GT(dummy, 0);
    constexpr int kBound = 1400;  // seconds
    EXPECT_EQ(finish(window, kBound), 0) << text("onx.err").substr(0, 2000);
    EXPECT_EQ(finish(dummy, kBound), 0) << text("dummy.err").substr(0, 2000);
    const std::string recorded = text("onx.rec");
    EXPECT_TRUE(parse(recorded).digest) << recorded;
    EXPECT_EQ(recorded, text("dummy.rec")) << "the video driver changed the match";
    EXPECT_TRUE(nothing_missed("inst")) << text("inst/Data/NOTFOUND.TXT");
}

}  // namespace
