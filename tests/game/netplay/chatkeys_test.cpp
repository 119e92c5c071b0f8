// The in-match chat keyboard with keys injected, the stored taunts and chat.bin.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <deque>
#include <string>
#include <vector>

#include "game/ingame/huddraw.h"
#include "game/ingame/menu.h"
#include "game/ingame/menupause.h"
#include "game/netplay/chat.h"
#include "game/shell/datadirs.h"
#include "game/shell/vmode.h"
#include "platform/files/hostfs.h"
#include "tests/game/ingame/hud_fixture.h"
#include "tests/game/netplay/chat_fixture.h"
#include "tests/support/fontwriter.h"
#include "tests/support/settingswriter.h"
#include "tests/support/tempdir.h"
#include "tolm/patch2/cmn/font.h"
#include "tolm/patch2/pc/key.h"
#include "tolm/pc/startup.h"

namespace {

// Drives the in-match chat keyboard one frame at a time: each CHAT_UpdateInGameInput call takes
// typed characters through KEY_readhook from a test queue and reads held keys from GRAPH_keydown.
// The tests then look at the typing line, the flags, the taunts and chat.bin, and count what side
// A sent over the in-memory link. Most of the state is global, so the fixture saves the screen,
// font and driver and puts them back. CHAT_Init(1) brings chat.bin into play, while CHAT_Init(0)
// starts the chat without it.
constexpr uint32_t kEnter = 13, kBackspace = 8;
// These index GRAPH_keydown, unlike the two codes above, which go through the queue as characters.
constexpr int kKey1 = 2, kKeyF5 = 63;

// Shared by all tests in the program run, so SetUp empties it; a function static lets the
// captureless hook below reach it.
std::deque<uint32_t>& queue() {
    static std::deque<uint32_t> keys;
    return keys;
}
// Installed as KEY_readhook; 0 stands for no key waiting.
uint32_t nextKey() {
    if (queue().empty()) return 0;
    const uint32_t k = queue().front();
    queue().pop_front();
    return k;
}

// A network match on a 640 x 480 screen whose HUD font has letters of a chosen width, the
// keyboard queue and the held keys under the test's hand, and a data folder for chat.bin.
class ChatKeys : public chatfixture::ChatLink {
  protected:
    void SetUp() override {
        ChatLink::SetUp();
        hostfs_cleardrives();
        ASSERT_TRUE(write_settings_file(dir.file("ballyard.ini"),
                                        {{"Install Dir", dir.file("inst")}, {"CD Drive", dir.file("inst")}}));
        // Writing any file here makes the Data folder exist before APP_InitDataDirs looks for the
        // folders.
        ASSERT_TRUE(dir.write("inst/Data/keep.txt", std::vector<uint8_t>{1}));
        ASSERT_EQ(APP_InitDataDirs(), 1);
        savedScreen = VMODE_Screen;
        VMODE_Screen.width = 640;
        VMODE_Screen.height = 480;
        savedFont = HUD_Metrics.font;
        savedDriver = FONT_driver;
        FONT_setdriver(&hudtest::recordingDriver);
        letters(4);
        queue().clear();
        KEY_readhook = nextKey;
        for (auto& k : GRAPH_keydown) k = 0;
        // Both settings describe a running network match; the last test clears networkGame to show
        // that the keyboard then takes nothing.
        SETTINGS_Get()->matchRunning = 1;
        MATCH_state.networkGame = 1;
        use(kA);
    }
    void TearDown() override {
        for (auto& k : GRAPH_keydown) k = 0;
        KEY_readhook = nullptr;
        // The HUD gets its old font back before the test's font is destroyed, so it is not left
        // pointing at freed memory.
        HUD_Metrics.font = savedFont;
        if (font) FONT_destroy(font);
        FONT_setdriver(savedDriver);
        VMODE_Screen = savedScreen;
        hostfs_cleardrives();
        ChatLink::TearDown();
    }
    // The old font is detached and destroyed before image, the bytes it was made from, is
    // replaced. A failed ASSERT leaves only this helper: the calling test runs on with a null HUD
    // font.
    void letters(uint8_t width) {
        HUD_Metrics.font = nullptr;
        if (font) FONT_destroy(font);
        image = fontwriter::write(fontwriter::letters(width, 10));
        font = FONT_createsized(image.data(), image.size());
        ASSERT_NE(font, nullptr);
        HUD_Metrics.font = font;
    }
    static void type(const std::string& s) {
        // The cast keeps a character above 127 from being sign-extended into a huge key code.
        for (char c : s) queue().push_back(uint8_t(c));
    }
    // Frames until the queue is empty (11 keys a frame at most).
    static int frames() {
        int n = 0;
        // The bound of 100 ends the loop if the chat stops taking keys; the caller then sees 100
        // instead of a hang.
        while (!queue().empty() && n < 100) {
            CHAT_UpdateInGameInput();
            ++n;
        }
        return n;
    }
    static void hold(int scan, bool down) { GRAPH_keydown[scan] = down ? 1 : 0; }
    std::string path() const { return dir.file("inst/Data/chat.bin"); }

    TempDir dir;
    // Declared after dir because its initialiser uses dir; it is also destroyed first.
    ScopedSettingsFile settingsFile{dir.file("ballyard.ini")};
    ScreenSize savedScreen{};
    FONT* savedFont = nullptr;
    const FONT_DRIVER* savedDriver = nullptr;
    FONT* font = nullptr;
    std::vector<uint8_t> image;
};

TEST_F(ChatKeys, EnterOpensTypingAndSpaceOnAnEmptyLineStopsIt) {
    queue().push_back(kEnter);
    CHAT_UpdateInGameInput();
    // CHAT_STOP is in the mask but not in the expected value, so this also checks that it is
    // clear.
    EXPECT_EQ(CHAT_GetInGameFlags() & (CHAT_TYPING | CHAT_SHOWN | CHAT_STOP), CHAT_TYPING | CHAT_SHOWN);
    queue().push_back(' ');
    CHAT_UpdateInGameInput();
    EXPECT_EQ(CHAT_GetInGameFlags() & (CHAT_STOP | CHAT_HIDE), CHAT_STOP | CHAT_HIDE);
    // Space only asks for the stop; it is the next draw that clears the typing and shown flags.
    CHAT_DrawInGame();
    EXPECT_EQ(CHAT_GetInGameFlags() & (CHAT_TYPING | CHAT_STOP | CHAT_SHOWN), 0u);
    EXPECT_EQ(link->sentBy(kA), 0);
}

TEST_F(ChatKeys, TypingStopsAt63CharactersOrHalfTheScreen) {
    const struct {
        uint8_t width;
        size_t kept;
    } cases[] = {
        {4, 63},  // 63 x 4 pixels fit in 320
        {8, 40},  // the line stops once it is 320 pixels wide
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.width));
        letters(c.width);
        // Starts the second case with an empty line, as the first leaves 62 characters behind.
        CHAT_Init(0);
        queue().push_back(kEnter);
        CHAT_UpdateInGameInput();
        type(std::string(70, 'w'));
        // Six frames take 66 keys and the seventh the last 4. The queue empties although the line
        // is full, so surplus keys are taken and dropped.
        EXPECT_EQ(frames(), 7);  // 11 keys a frame
        EXPECT_EQ(std::string(CHAT_GetTypingLine()), std::string(c.kept, 'w'));
        queue().push_back(kBackspace);
        CHAT_UpdateInGameInput();
        EXPECT_EQ(std::strlen(CHAT_GetTypingLine()), c.kept - 1);
    }
}

TEST_F(ChatKeys, EnterSendsTheLineAsMatchChat) {
    queue().push_back(kEnter);
    CHAT_UpdateInGameInput();
    // Nine characters and Enter make 10 keys, under the 11 a frame takes, so one update both types
    // and sends the line.
    type("good game");
    queue().push_back(kEnter);
    CHAT_UpdateInGameInput();
    EXPECT_STREQ(CHAT_GetTypingLine(), "");
    EXPECT_EQ(link->sentBy(kA), 1);
    link->pump();
    use(kB);
    CHAT_MESSAGE m{};
    ASSERT_EQ(NETPLAY_ReceiveMessage(&m, sizeof m), int32_t(sizeof m));
    EXPECT_EQ(m.kind, CHAT_KIND_MATCH);
    EXPECT_STREQ(m.text, "good game");
}

TEST_F(ChatKeys, AltAndATauntKeyFillTheLineOnceAndSendNothing) {
    CHAT_Init(1);
    // Taunt 0 stored beforehand: Enter, text, Ctrl+1.
    queue().push_back(kEnter);
    CHAT_UpdateInGameInput();
    type("catch this");
    // The whole text has to be in the line before Ctrl goes down, since the line is stored as it
    // stands.
    frames();
    hold(CHAT_SCAN_CTRL, true), hold(kKey1, true);
    CHAT_UpdateInGameInput();
    hold(CHAT_SCAN_CTRL, false), hold(kKey1, false);
    // A frame with both keys up lets the chat see the release before the next combination.
    CHAT_UpdateInGameInput();
    ASSERT_STREQ(CHAT_GetTaunt(0), "catch this");
    // Storing the taunt emptied the line, so Space closes the typing here instead of adding a
    // blank; the draw completes it.
    queue().push_back(' ');
    CHAT_UpdateInGameInput();
    CHAT_DrawInGame();
    ASSERT_EQ(CHAT_GetInGameFlags() & CHAT_TYPING, 0u);

    hold(CHAT_SCAN_ALT, true), hold(kKey1, true);
    CHAT_UpdateInGameInput();
    EXPECT_STREQ(CHAT_GetTypingLine(), "catch this");
    EXPECT_EQ(CHAT_GetInGameFlags() & CHAT_TYPING, CHAT_TYPING);
    // Held, nothing repeats: an edit survives further frames.
    hold(CHAT_SCAN_ALT, false);
    // Alt is up for this frame while the 1 key stays down. Pressing Alt again must not refill the
    // line, or the edit would be lost.
    queue().push_back(kBackspace);
    CHAT_UpdateInGameInput();
    hold(CHAT_SCAN_ALT, true);
    for (int i = 0; i < 5; ++i) CHAT_UpdateInGameInput();
    EXPECT_STREQ(CHAT_GetTypingLine(), "catch thi");
    EXPECT_EQ(link->sentBy(kA), 0);
    // Released and pressed again, the key fills the line again.
    hold(CHAT_SCAN_ALT, false), hold(kKey1, false);
    CHAT_UpdateInGameInput();
    hold(CHAT_SCAN_ALT, true), hold(kKey1, true);
    CHAT_UpdateInGameInput();
    EXPECT_STREQ(CHAT_GetTypingLine(), "catch this");
    EXPECT_EQ(link->sentBy(kA), 0);
}

TEST_F(ChatKeys, CtrlAndF5StoreTaunt10InAReadOnlyFile) {
    CHAT_Init(1);
    // Done after CHAT_Init has created the file; storing a taunt must still get through to it.
    ASSERT_EQ(chmod(path().c_str(), 0444), 0);
    queue().push_back(kEnter);
    CHAT_UpdateInGameInput();
    type("over the wall");
    frames();
    hold(CHAT_SCAN_CTRL, true), hold(kKeyF5, true);
    CHAT_UpdateInGameInput();
    EXPECT_STREQ(CHAT_GetTaunt(10), "over the wall");
    EXPECT_STREQ(CHAT_GetTypingLine(), "");
    const std::vector<uint8_t> file = dir.read("inst/Data/chat.bin");
    ASSERT_EQ(file.size(), size_t(CHAT_TAUNTFILESIZE));
    // Taunt n starts at n x CHAT_TEXTSIZE in the file, and the string built here ends at the first
    // zero byte.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[10 * CHAT_TEXTSIZE])), "over the wall");
    // Once per press of Ctrl.
    type("again");
    // F5 stays down throughout; only Ctrl is released and pressed. The frame with Ctrl up also
    // takes the five typed letters.
    hold(CHAT_SCAN_CTRL, false);
    CHAT_UpdateInGameInput();
    hold(CHAT_SCAN_CTRL, true);
    CHAT_UpdateInGameInput();
    // Ctrl is still down and the line is empty by now, so a second store would overwrite "again"
    // with nothing.
    CHAT_UpdateInGameInput();
    EXPECT_STREQ(CHAT_GetTaunt(10), "again");
    // Read back by the next start.
    CHAT_Init(1);
    EXPECT_STREQ(CHAT_GetTaunt(10), "again");
}

TEST_F(ChatKeys, MissingFileIsCreatedEmptyAndLongTextsAreCut) {
    CHAT_Init(1);
    EXPECT_TRUE(dir.read("inst/Data/chat.bin").empty());
    struct stat st {};
    // Shows that the file exists, which an empty read alone does not prove.
    EXPECT_EQ(stat(path().c_str(), &st), 0);
    for (int i = 0; i < CHAT_TAUNTS; ++i) EXPECT_STREQ(CHAT_GetTaunt(i), "");
    // No terminator anywhere, and more bytes than the texts hold.
    ASSERT_TRUE(dir.write("inst/Data/chat.bin", std::vector<uint8_t>(CHAT_TAUNTFILESIZE + 100, 'q')));
    CHAT_Init(1);
    // Each text is cut to 79 characters to leave room for its terminator.
    for (int i = 0; i < CHAT_TAUNTS; ++i) EXPECT_EQ(std::string(CHAT_GetTaunt(i)), std::string(79, 'q'));
    // One past the last taunt gives an empty string.
    EXPECT_STREQ(CHAT_GetTaunt(CHAT_TAUNTS), "");
    CHAT_Init(0);  // the front end's start leaves the file alone
    EXPECT_STREQ(CHAT_GetTaunt(0), "");
}

TEST_F(ChatKeys, TheMenusChatBoxSendsItsLine) {
    MENU_Push(MENU_ChatBox());
    MENU_ChatOpen(1);
    type("from the box");
    queue().push_back(kEnter);
    while (!queue().empty()) MENU_ChatInput(0);  // 11 keys a frame
    EXPECT_STREQ(MENU_ChatLine(), "");
    EXPECT_EQ(link->sentBy(kA), 1);
    char text[CHAT_TEXTSIZE];
    // A sent line also joins the sender's own log, whose newest entry is at CHAT_LINES - 1.
    CHAT_GetLine(CHAT_LINES - 1, text);
    EXPECT_STREQ(text, "from the box");
    EXPECT_EQ(CHAT_IsInGameVisible(), 1);
    queue().push_back(kEnter);  // an empty line sends nothing
    MENU_ChatInput(0);
    EXPECT_EQ(link->sentBy(kA), 1);
    // The menu state is global and the fixture does not reset it, so the test closes the box
    // itself.
    MENU_CloseAll();
    MENU_State.chatOpen = 0;
    MENU_State.textEntry = 0;
}

TEST_F(ChatKeys, NothingHappensWhileAMenuIsOpenOrOutsideANetworkMatch) {
    MENU_Push(MENU_ChatBox());
    queue().push_back(kEnter);
    CHAT_UpdateInGameInput();
    EXPECT_EQ(CHAT_GetInGameFlags() & CHAT_TYPING, 0u);
    // With the menu closed first, only the missing network game can hold back the second Enter.
    MENU_CloseAll();
    MATCH_state.networkGame = 0;
    queue().push_back(kEnter);
    CHAT_UpdateInGameInput();
    EXPECT_EQ(CHAT_GetInGameFlags() & CHAT_TYPING, 0u);
    EXPECT_EQ(queue().size(), 2u);  // neither key was taken
}

}  // namespace
