// The chat window of a network screen, on the shared chat layout parsed headless, with the
// lines coming over the in-memory link.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/frontend/feelem.h"
#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetext.h"
#include "game/frontend/fewidget.h"
#include "game/netplay/chat.h"
#include "tests/game/netplay/chat_fixture.h"
#include "tests/support/chatlayout.h"
#include "tests/support/fontwriter.h"
#include "tolm/pc/textpc.h"
#include "tolm/pc/zone.h"

namespace {

// Opens the chat window on a generated layout of four text rows and checks what its elements show
// as lines are added, typed, received and scrolled. Lines go into a log of CHAT_LINES entries with
// the newest last, and the scroll value is the index of the entry in the top row. This side is Bob
// on side B; Ann's messages are posted from side A. The layout must be loaded and its names bound
// to slots before the window opens.
constexpr int kVisible = 4;
// Binding slots in the order chatlayout::names gives them.
constexpr int kFirstLine = 0, kFirstName = kVisible, kInput = 2 * kVisible, kTitle = kInput + 1,
              kScrollBar = kInput + 2, kWindow = kInput + 3, kButton = kInput + 4;
// The log colours carry no alpha, so the opaque top byte is added to compare them with an
// element's colour.
constexpr uint32_t kOwn = 0xFF000000u | CHAT_OWNCOLOUR, kPeer = 0xFF000000u | CHAT_PEERCOLOUR;

class ChatWindow : public chatfixture::ChatLink {
  protected:
    void SetUp() override {
        ChatLink::SetUp();
        TEXT_init();
        letters = fontwriter::write(fontwriter::letters(8, 10));
        FE_ForgetFont();
        FE_SetFont(letters.data());
        FE_focus = FeFocusState{};
        layout = chatlayout::screen(kVisible);
        FELAYOUT_Load(layout.data(), &root, int32_t(layout.size()));
        names = chatlayout::names(kVisible);
        // The table keeps pointers into names, so names must stay unchanged while it is bound.
        // With four rows, slots 0 to 3 are lines, 4 to 7 names and 8 the input.
        for (const std::string& n : names) table.push_back({n.c_str(), nullptr});
        // A null name ends the table.
        table.push_back({nullptr, nullptr});
        SCREEN_BindTable(table.data());
        ZONE_init(nullptr, 64);  // what the window changes is redrawn
        use(kB);
    }
    void TearDown() override {
        ZONE_shutdown();
        FELAYOUT_FreeLayout();
        // Unbinds the table while its memory is still alive, as it belongs to the fixture.
        SCREEN_BindTable(nullptr);
        FE_focus = FeFocusState{};
        FE_ForgetFont();
        TEXT_shutdown();
        ChatLink::TearDown();
    }
    void open() {
        CHAT_OpenWindow(kWindow, kFirstLine, kFirstName, kInput, kTitle, kScrollBar, kVisible, 79, -1, -1, -1,
                        kButton, -1);
    }
    static std::string text(int slot) {
        char out[FE_TEXTSLOT];
        FE_GetText(slot, out);
        return out;
    }
    static uint32_t colour(int slot) { return FE_GetElement(slot)->colour; }
    // Moves the scroll bar as the user would, and lets the chat take its value.
    static void scrollTo(int32_t value) {
        FE_SetScrollBar(kScrollBar, -1, value);
        FeElement* bar = FE_GetElement(kScrollBar);
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(bar->onActivate, nullptr);
        // Setting the bar's value does not by itself tell the chat, so its handler is called by
        // hand.
        bar->onActivate(bar);
    }

    std::vector<uint8_t> letters;
    std::string layout;
    FeElement* root = nullptr;
    std::vector<std::string> names;
    std::vector<FeBinding> table;
};

TEST_F(ChatWindow, OutsideANetworkGameOnlyTheButtonGoes) {
    SETTINGS_Get()->netGame = 0;
    open();
    EXPECT_EQ(FE_IsVisible(kButton), 0);
    EXPECT_EQ(text(kTitle), "");
}

TEST_F(ChatWindow, LinesShowInTheirSendersColours) {
    CHAT_AddLine("hello", "Bob", 0);
    CHAT_AddLine("hi there", "Ann", 1);
    open();
    EXPECT_EQ(FE_IsVisible(kButton), 1);
    EXPECT_EQ(FE_IsVisible(kWindow), 0);  // it opens for input or for a line
    EXPECT_EQ(text(kTitle), "Bob:");
    // Two lines in a view of four rows sit at the bottom, in rows 2 and 3; rows 0 and 1 show empty
    // log entries.
    EXPECT_EQ(text(kFirstLine + 2), "hello");
    EXPECT_EQ(text(kFirstName + 2), "Bob:");
    EXPECT_EQ(colour(kFirstLine + 2), kOwn);
    EXPECT_EQ(colour(kFirstName + 2), kOwn);
    EXPECT_EQ(text(kFirstLine + 3), "hi there");
    EXPECT_EQ(text(kFirstName + 3), "Ann:");
    EXPECT_EQ(colour(kFirstLine + 3), kPeer);
    EXPECT_EQ(colour(kFirstName + 3), kPeer);
    EXPECT_EQ(text(kFirstName + 0), "");  // an empty line has no name
    EXPECT_EQ(CHAT_GetScroll(), CHAT_LINES - kVisible);
    EXPECT_EQ(FE_GetValue(kScrollBar), CHAT_LINES - kVisible);
}

TEST_F(ChatWindow, ToggleOpensThenSendsThenClosesOnAnEmptyBox) {
    open();
    EXPECT_EQ(CHAT_ToggleInput(), 1);
    EXPECT_EQ(CHAT_IsInputActive(), 1);
    EXPECT_EQ(FE_IsVisible(kWindow), 1);
    EXPECT_EQ(FE_GetEditedElement(), FE_GetElement(kInput));
    // Suspending takes the edit away from the input box but keeps the chat input active, so
    // resuming gives the same box back.
    CHAT_SuspendInput(1);
    EXPECT_EQ(FE_GetEditedElement(), nullptr);
    CHAT_SuspendInput(0);
    EXPECT_EQ(FE_GetEditedElement(), FE_GetElement(kInput));
    FE_EndTextEdit(0);
    FE_SetText(kInput, "typed");
    // The result is 1 for opening, sending and closing alike, so the checks that follow tell which
    // one happened.
    EXPECT_EQ(CHAT_ToggleInput(), 1);  // sends the line
    EXPECT_EQ(text(kFirstLine + kVisible - 1), "typed");
    EXPECT_EQ(text(kInput), "");
    EXPECT_EQ(CHAT_IsInputActive(), 1);
    link->pump();
    // Switches to the other end of the link to prove that the line arrived, then back to this
    // window's side.
    use(kA);
    ASSERT_EQ(CHAT_ReceiveMessage(), 1);
    use(kB);
    EXPECT_EQ(CHAT_ToggleInput(), 1);  // an empty box closes the window
    EXPECT_EQ(CHAT_IsInputActive(), 0);
    EXPECT_EQ(FE_IsVisible(kWindow), 0);
}

TEST_F(ChatWindow, ScrolledUpTheViewStaysAtTheBottomItFollows) {
    // The log holds 30 lines, so a new one drops "old 0" and moves the rest up one index. At
    // scroll 26 the view stays at the bottom and its top row goes from "old 26" to "old 27"; at
    // scroll 10 the value drops to 9, where "old 10" now is.
    const struct {
        int32_t scroll;
        int32_t after;
        const char* top;
    } cases[] = {
        {CHAT_LINES - kVisible, CHAT_LINES - kVisible, "old 27"},  // the newest line comes into view
        {10, 9, "old 10"},                                         // the same lines stay in view
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scroll);
        // Adding a full log's worth pushes out whatever the previous case left.
        for (int i = 0; i < CHAT_LINES; ++i) CHAT_AddLine(("old " + std::to_string(i)).c_str(), "Ann", 1);
        scrollTo(c.scroll);
        ASSERT_EQ(CHAT_GetScroll(), c.scroll);
        post(kA, message('>', "Ann", "new"));
        ASSERT_EQ(CHAT_Update(), 1);
        EXPECT_EQ(CHAT_GetScroll(), c.after);
        EXPECT_EQ(text(kFirstLine), c.top);
        EXPECT_EQ(FE_GetValue(kScrollBar), c.after);
        EXPECT_EQ(CHAT_IsInputActive(), 1);
        EXPECT_EQ(FE_IsVisible(kWindow), 1);
    }
    // Checks the second case's last row: index 9 + 3 = 12 holds "old 13" after the shift.
    EXPECT_EQ(text(kFirstLine + kVisible - 1), "old 13");
}

TEST_F(ChatWindow, LostLinkHidesTheChat) {
    open();
    // Opens the window first, so that its hiding can be seen.
    CHAT_ToggleInput();
    link->closeSide(kA);
    EXPECT_EQ(CHAT_Update(), 0);
    EXPECT_EQ(CHAT_CheckLinkLost(), 1);
    EXPECT_EQ(FE_IsVisible(kButton), 0);
    EXPECT_EQ(FE_IsVisible(kWindow), 0);
    EXPECT_EQ(CHAT_IsInputActive(), 0);
    // Losing the link also ends the network game in the settings.
    EXPECT_EQ(SETTINGS_Get()->netGame, 0);
}

}  // namespace
