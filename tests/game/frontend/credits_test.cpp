#include "game/frontend/credits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/frontend/fetable.h"
#include "tests/game/frontend/menu_fixture.h"

namespace {

uint32_t fixedTicks = 0;
uint32_t fixed_ticks() { return fixedTicks; }

TEST(CreditsClock, CountsTenMillisecondsATickAcrossTheWrap) {
    MENU_SetCreditsTickSourceForTest(fixed_ticks);
    struct Case {
        uint32_t from, to, ms;
    };
    const Case cases[] = {{100, 102, 20}, {65530, 65536 + 4, 100}, {65535, 0, 10}, {7, 7, 0}};
    for (const Case& c : cases) {
        fixedTicks = c.from;
        EXPECT_EQ(MENU_CreditsClock(1), 0u);
        fixedTicks = c.to;
        EXPECT_EQ(MENU_CreditsClock(0), c.ms) << c.from << " to " << c.to;
    }
    MENU_SetCreditsTickSourceForTest(nullptr);
}

TEST(CreditsLine, KindAndTextFromTheThirdCharacter) {
    struct Case {
        const char* line;
        int32_t kind;
        const char* text;
    };
    const Case cases[] = {
        {"0 Ann Aberly", 0, "Ann Aberly"},
        {"1 Programming", 1, "Programming"},
        {"2 BALLYARD", 2, "BALLYARD"},
        {"# note", -1, ""},
        {"", -1, ""},
        // Too short for any text: nothing is read past the line's end.
        {"0", 0, ""},
        {"0x", 0, ""},
        {"2", 2, ""},
        {"0xy", 0, "y"},
    };
    for (const Case& c : cases) {
        // The line sits in a buffer of exactly its length, so a read past it is caught.
        const size_t n = std::strlen(c.line);
        std::string exact(c.line, n);
        char out[FE_TEXTSLOT];
        std::memset(out, 'Z', sizeof out);
        EXPECT_EQ(CREDITS_ParseLine(exact.data(), static_cast<int32_t>(n), out, sizeof out), c.kind)
            << c.line;
        EXPECT_STREQ(out, c.text) << c.line;
    }
    // A long line is cut to the room given.
    const std::string longLine = "1 " + std::string(200, 'w');
    char small[8];
    EXPECT_EQ(CREDITS_ParseLine(longLine.data(), static_cast<int32_t>(longLine.size()), small, sizeof small),
              1);
    EXPECT_STREQ(small, "wwwwwww");
}

class Credits : public screenfixture::MenuScreens {
  protected:
    void SetUp() override {
        MenuScreens::SetUp();
        self = this;
        MENU_SetCreditsTickSourceForTest(on_tick);
    }
    void TearDown() override {
        MENU_SetCreditsTickSourceForTest(nullptr);
        MenuScreens::TearDown();
    }
    // Called once a pass (and once when the clock starts): the virtual clock moves one 20 ms step, and the
    // pass is watched.
    static uint32_t on_tick() {
        self->watch();
        self->ticks += 2;
        return self->ticks;
    }
    void watch() {
        ++passes;
        if (passes == 1)
            for (int32_t slot = 0; CREDITS_SlotName(slot) != nullptr; ++slot)
                if (FE_GetElement(slot) == nullptr) missing += std::string(CREDITS_SlotName(slot)) + " ";
        for (int32_t slot = CREDITS_FIRSTROW; CREDITS_SlotName(slot) != nullptr; ++slot) {
            const FeElement* e = FE_GetElement(slot);
            if (e != nullptr && e->text != nullptr && std::strcmp(e->text, "Cy Third") == 0 &&
                std::strncmp(e->name, "NAME", 4) == 0 && std::strstr(e->name, "SHD") == nullptr) {
                lastSeenPass = passes;
                lastSeenY = e->y;
            }
        }
        if (passes > 2000) {
            ADD_FAILURE() << "the credits did not end";
            std::_Exit(3);
        }
    }
    static inline Credits* self = nullptr;
    uint32_t ticks = 0;
    int passes = 0, lastSeenPass = -1, lastSeenY = 0;
    std::string missing;
};

TEST_F(Credits, ThreeLinesEndTheScreenOnceTheLastHasLeftTheWindow) {
    ASSERT_TRUE(
        dir_.write("inst/Data/zcredits.dat", std::string("0 Ann Aberly\r\n1 Title Two\r\n0 Cy Third\r\n")));
    SCREEN_runner.nextScreen = 0;
    SCREEN_Credits();
    EXPECT_EQ(SCREEN_runner.nextScreen, SCREEN_MAINMENU);
    ASSERT_GT(lastSeenPass, 0) << "the third line was shown";
    // It was still in place on the screen's last pass, and one step more put it out.
    EXPECT_EQ(lastSeenPass, passes);
    EXPECT_EQ(lastSeenY, menulayout::kCreditsY - menulayout::kCreditsRow);
}

TEST_F(Credits, AnEmptyFileEndsOnceTheFirstRowHasScrolledOut) {
    ASSERT_TRUE(dir_.write("inst/Data/zcredits.dat", std::string("END\r\n0 Never Shown\r\n")));
    SCREEN_runner.nextScreen = 0;
    SCREEN_Credits();
    EXPECT_EQ(SCREEN_runner.nextScreen, SCREEN_MAINMENU);
    EXPECT_EQ(missing, "") << "every bound name is in the layout";
    // One step a pass: the first row leaves after a row height and one step (the clock's
    // start reads the ticks once more).
    EXPECT_EQ(passes, 1 + menulayout::kCreditsRow + 1);
}

}  // namespace
