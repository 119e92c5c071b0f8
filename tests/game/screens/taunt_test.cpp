// The taunt recording screen on the hand-driven sound device: recording to the limit, new
// names, the recorder that cannot start, the slots and what leaving writes.
#include "game/screens/taunt.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/felayout.h"
#include "platform/dsound/fake.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/screendriver.h"
#include "tests/support/tauntlayout.h"
#include "tests/support/wavefiles.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int32_t kRefused = 1009;  // the refusal sound

class TauntScreen : public screenfixture::LeagueScreens {
  protected:
    void SetUp() override {
        LeagueScreens::SetUp();
        if (HasFatalFailure()) return;
        FE_FreeFrontEndData();
        auto layouts = menulayout::layouts();
        for (auto& entry : tauntlayout::layouts()) layouts.push_back(entry);
        ASSERT_TRUE(dir_.write("inst/Data/zlayout.big", layoutwriter::zlayout(layouts)));
        ASSERT_TRUE(dir_.write("inst/Art/Frontend/ztaunts.big", tauntlayout::taunt_archive()));
        FE_LoadFrontEndData();
        SCREEN_runner.lastScreen = SCREEN_MAINMENU;
        device(DSOUND_OK);
        // No sound output to start again on leaving.
        SFX_SetCapsQueryForTest([] { return 0; });
        driver.setFrameLimit(800);
    }
    void TearDown() override {
        DSOUND_usedevice(nullptr);
        SFX_SetCapsQueryForTest(nullptr);
        LeagueScreens::TearDown();
    }
    static void device(int32_t open) { DSOUND_usefake(DSOUND_FakeSetup{open, DSOUND_OK, {0, 0}, DSOUND_OK}); }
    // The size of a wave file's data chunk (0 without one).
    static size_t data_bytes(const Bytes& file) {
        for (size_t at = 12; at + 8 <= file.size();) {
            const size_t size =
                file[at + 4] | file[at + 5] << 8 | file[at + 6] << 16 | size_t{file[at + 7]} << 24;
            if (std::string(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at) + 4) ==
                "data")
                return size;
            at += 8 + size + (size & 1);
        }
        return 0;
    }
    static FeElement* named(const char* name) { return FELAYOUT_FindByName(FELAYOUT_Root(), name); }
    static bool visible(const char* name) {
        const FeElement* e = named(name);
        return e != nullptr && (e->flags & FEFLAG_VISIBLE) != 0;
    }
    static std::string shown(const char* name) {
        const FeElement* e = named(name);
        return e != nullptr && e->text != nullptr ? e->text : "";
    }
    static int bars() {
        int n = 0;
        for (int k = 1; k <= TAUNT_METERBARS; ++k)
            n += visible(("METERBAR" + std::to_string(k)).c_str()) ? 1 : 0;
        return n;
    }
    // A mono 16-bit wave of ms milliseconds at 22050 Hz.
    static Bytes wave(int ms) {
        Bytes samples(static_cast<size_t>(22050) * ms / 1000 * 2, 0x10);
        return wavefix::pcm(1, 22050, 16, samples);
    }
    void run() {
        driver.run(TAUNT_Screen);
        EXPECT_TRUE(driver.done());
        EXPECT_EQ(driver.nextScreen(), SCREEN_MAINMENU);
        EXPECT_EQ(TAUNT_RecorderState(), 0);
    }
    std::string list() {
        const Bytes b = dir_.read("inst/Data/UserTauntsIngame.txt");
        return std::string(b.begin(), b.end());
    }

    screendriver::Driver driver;
};

TEST_F(TauntScreen, ARecordingIsCutAtThreeSecondsWithTheMeterFull) {
    driver.click("NEWBUTTON");
    driver.then([] { EXPECT_EQ(shown("FILENAMETXT"), "NewSound1.wav"); });
    // The new wave is empty: it cannot be played.
    driver.click("PLAYBUTTON");
    driver.then([] { EXPECT_EQ(TAUNT_RecorderState(), 1); });
    driver.click("RECORDBUTTON");
    driver.then([] {
        EXPECT_EQ(TAUNT_RecorderState(), 3);
        EXPECT_TRUE(DSOUND_fakerecording());
    });
    // Three seconds of sound and part of a segment (an eighth of a second), four segments a
    // step; the part is not kept.
    static const Bytes sound(24 * 5512 + 1000, 0x22);
    for (int part = 0; part < 7; ++part) {
        driver.then([part] {
            const size_t at = static_cast<size_t>(part) * 4 * 5512;
            DSOUND_fakerecord(sound.data() + at,
                              static_cast<uint32_t>(std::min<size_t>(4 * 5512, sound.size() - at)));
        });
        driver.wait(3);
    }
    for (int step = 1; step <= 12; ++step) {
        driver.then([] { TAUNT_TimerStep(); });
        driver.wait(2);
        if (step == 6) driver.then([] { EXPECT_EQ(bars(), 8); });  // 1500 of 3000 ms
    }
    driver.then([] {
        EXPECT_TRUE(visible("OVRECMAX"));
        EXPECT_EQ(TAUNT_RecorderState(), 1);
        EXPECT_EQ(bars(), TAUNT_METERBARS);
        EXPECT_FALSE(DSOUND_fakerecording());
    });
    driver.click("OVRECMAXOK");
    driver.then([] { TAUNT_TimerStep(); });  // a late tick after the limit changes nothing
    driver.click("FORWARD");
    run();
    const Bytes file = dir_.read("inst/Data/NewSound1.wav");
    EXPECT_EQ(data_bytes(file), 24u * 5512u) << "three seconds of 22050 Hz 16-bit mono";
    EXPECT_EQ(list(), "\n\n\n\n");
}

TEST_F(TauntScreen, ARecorderThatCannotStartLeavesTheSlotsEditableAndEmptySlotsBuildNoBank) {
    device(DSOUND_NODRIVER);
    // Five listed names (all present): the list gives four; of those a name with a folder
    // part is skipped.
    for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav", "e.wav"})
        ASSERT_TRUE(dir_.write(std::string("inst/Data/") + name, wave(500)));
    ASSERT_TRUE(dir_.write("inst/Data/UserTauntsIngame.txt",
                           std::string("a.wav\nb.wav\n../Data/c.wav\nd.wav\ne.wav\n")));
    driver.then([] {
        EXPECT_EQ(TAUNT_RecorderState(), 0);
        EXPECT_EQ(shown("TAUNT1TXT"), "a.wav");
        EXPECT_EQ(shown("TAUNT3TXT"), "d.wav");
        EXPECT_EQ(shown("TAUNT4TXT"), "");
    });
    driver.click("RECORDBUTTON");
    driver.click("PLAYBUTTON");
    driver.then([] { EXPECT_EQ(TAUNT_RecorderState(), 0); });
    for (const char* b : {"REMOVEBUTTON1", "REMOVEBUTTON2", "REMOVEBUTTON3", "REMOVEBUTTON4"})
        driver.click(b);
    driver.then([] { EXPECT_EQ(shown("TAUNT3TXT"), ""); });
    driver.click("BACK");
    run();
    EXPECT_EQ(list(), "\n\n\n\n");
    EXPECT_TRUE(dir_.read("inst/Data/user.big").empty());
}

TEST_F(TauntScreen, WithTheLoopFlagTheMeterRestartsAfterMostOfEachPass) {
    // Longer than the recorder's playback buffer, so that each pass ends with the cursor wrapping.
    ASSERT_TRUE(dir_.write("inst/Data/cheer.wav", wave(3000)));
    auto seen = std::make_shared<std::vector<int>>();
    driver.clickAt(tauntlayout::kGridX + 20, tauntlayout::kGridY + 6);  // the selected row: chosen
    driver.then([] { EXPECT_EQ(shown("FILENAMETXT"), "cheer.wav"); });
    driver.click("LOOPBUTTON");
    driver.click("PLAYBUTTON");
    driver.then([] { EXPECT_EQ(TAUNT_RecorderState(), 2); });
    for (int step = 0; step < 40; ++step) {
        driver.then([] { DSOUND_fakeplay(3300); });
        driver.wait(2);
        driver.then([seen] { seen->push_back(bars()); });
    }
    driver.then([] { EXPECT_EQ(TAUNT_RecorderState(), 2) << "still looping"; });
    driver.click("STOPBUTTON");
    driver.then([] { EXPECT_EQ(TAUNT_RecorderState(), 1); });
    driver.click("FORWARD");
    run();
    // The meter climbs through a pass, drops back to empty past 89 % and climbs again.
    std::string trace;
    for (int b : *seen) trace += std::to_string(b) + " ";
    int drops = 0, peak = 0, afterDrop = 0;
    for (size_t i = 1; i < seen->size(); ++i) {
        peak = std::max(peak, (*seen)[i - 1]);
        if (drops > 0) afterDrop = std::max(afterDrop, (*seen)[i]);
        if ((*seen)[i] < (*seen)[i - 1]) {
            ++drops;
            EXPECT_EQ((*seen)[i], 0) << trace;
            EXPECT_GE((*seen)[i - 1], 14) << trace;  // 89 % of 95 is 15.9 bars
        }
    }
    EXPECT_GE(drops, 1) << trace;
    EXPECT_GT(afterDrop, 0) << "the meter climbs again: " << trace;
    EXPECT_LT(peak, TAUNT_METERBARS) << trace;
}

TEST_F(TauntScreen, LeavingWithFilledSlotsBanksTheirNamesInSlotOrder) {
    // Lengths tell the banks apart: b's bank is the longer one.
    ASSERT_TRUE(dir_.write("inst/Data/a.wav", wave(300)));
    ASSERT_TRUE(dir_.write("inst/Data/b.wav", wave(1500)));
    ASSERT_TRUE(dir_.write("inst/Data/c.wav", wave(700)));
    ASSERT_TRUE(dir_.write("inst/Data/UserTauntsIngame.txt", std::string("c.wav\n")));
    const int row0 = tauntlayout::kGridY + 6, row1 = row0 + 12;
    driver.then([] { EXPECT_EQ(shown("TAUNT1TXT"), "c.wav"); });
    driver.clickAt(tauntlayout::kGridX + 20, row0);  // the selected row: a is chosen
    driver.click("INSERTBUTTON4");
    driver.clickAt(tauntlayout::kGridX + 20, row1);  // b selected
    driver.clickAt(tauntlayout::kGridX + 20, row1);  // and chosen
    driver.then([] { EXPECT_EQ(shown("FILENAMETXT"), "b.wav"); });
    driver.click("INSERTBUTTON3");
    driver.click("REMOVEBUTTON1");
    driver.then([] {
        EXPECT_EQ(shown("TAUNT1TXT"), "");
        EXPECT_EQ(shown("TAUNT3TXT"), "b.wav");
        EXPECT_EQ(shown("TAUNT4TXT"), "a.wav");
    });
    driver.click("FORWARD");
    run();
    // The list keeps the emptied slots as empty lines; the bank holds slot 3, then slot 4.
    EXPECT_EQ(list(), "\n\nb.wav\na.wav\n");
    const Bytes off = dir_.read("inst/Data/user.off");
    ASSERT_EQ(off.size(), 32u);
    const auto word = [&off](size_t at) {
        return uint32_t{off[at]} | uint32_t{off[at + 1]} << 8 | uint32_t{off[at + 2]} << 16 |
               uint32_t{off[at + 3]} << 24;
    };
    const Bytes first = dir_.read("inst/Data/user1.bnk"), second = dir_.read("inst/Data/user2.bnk");
    EXPECT_EQ(word(0), 0u);
    EXPECT_EQ(word(4), first.size());
    EXPECT_EQ(word(8), first.size());
    EXPECT_EQ(word(12), second.size());
    EXPECT_EQ(word(20), 0u) << "two banks only";
    EXPECT_EQ(word(28), 0u);
    EXPECT_GT(first.size(), second.size()) << "b's bank first";
    EXPECT_EQ(dir_.read("inst/Data/user.big").size(), first.size() + second.size());
    EXPECT_TRUE(dir_.read("inst/Data/user3.bnk").empty());
}

TEST_F(TauntScreen, ATypedNameWithAFolderPartOrWithoutTheWaveEndingIsRefused) {
    ASSERT_TRUE(dir_.write("inst/Data/a.wav", wave(300)));
    const auto refusals = [this] {
        return std::count(driver.sounds().begin(), driver.sounds().end(), kRefused);
    };
    const auto cell = [] {
        const FeElement* grid = named("FILEGRID");
        return std::string(grid->grid->columns[0]->cells[0]->text);
    };
    driver.clickAt(tauntlayout::kGridX + 20, tauntlayout::kGridY + 6);  // a is chosen
    struct Case {
        const char* typed;
        bool taken;
    };
    static const Case cases[] = {
        {"../b.wav", false}, {"x/b.wav", false}, {"x\\b.wav", false}, {"mine", false}, {"mine.wav", true}};
    long refused = 0;
    for (const Case& c : cases) {
        driver.click("FILENAMETXT");  // starts the typing
        driver.type(std::string(9, '\b') + c.typed);
        driver.key(SDL_SCANCODE_RETURN);
        if (!c.taken) ++refused;
        driver.then([&c, refused, refusals, cell] {
            EXPECT_EQ(refusals(), refused) << c.typed;
            // A refused name puts the entry's own name back; a taken one renames the entry.
            EXPECT_EQ(shown("FILENAMETXT"), c.taken ? c.typed : "a.wav") << c.typed;
            EXPECT_EQ(cell(), c.taken ? c.typed : "a.wav") << c.typed;
        });
    }
    driver.click("FORWARD");
    run();
    // Renaming in the list leaves the file as it was.
    EXPECT_FALSE(dir_.read("inst/Data/a.wav").empty());
    EXPECT_TRUE(dir_.read("inst/Data/mine.wav").empty());
}

TEST(TauntNames, OnlyPlainWaveNamesAreTaken) {
    struct Case {
        const char* name;
        bool safe;
    };
    for (const Case c :
         {Case{"taunt.wav", true}, Case{"Loud.WAV", true}, Case{".wav", false}, Case{"a.wave", false},
          Case{"../x.wav", false}, Case{"dir/x.wav", false}, Case{"dir\\x.wav", false},
          Case{"a..b.wav", false}, Case{"x.txt", false}, Case{"", false}})
        EXPECT_EQ(TAUNT_SafeName(c.name), c.safe) << c.name;
    EXPECT_FALSE(TAUNT_SafeName(nullptr));
}

}  // namespace
