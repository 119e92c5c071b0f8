#pragma once
// What the trade and free-agent screens share on their common layout: the roster rows, the
// club chooser, the overlays and the chat of a network game.
#include <cstdint>

struct FeBinding;
struct FeElement;

namespace tradeview {

constexpr int32_t kRows = 8, kOfferRows = 3, kChooserButtons = 16, kChooserPositions = 15, kClubs = 30;
constexpr int32_t kSoundScroll = 1005, kSoundChange = 1006, kSoundButton = 1007, kSoundRefused = 1008,
                  kSoundWeb = 1014;
constexpr int32_t kFaceNormal = 0, kFaceHighlighted = 2, kFaceDisabled = 3;
constexpr uint32_t kCodeForward = 4096, kCodeBack = 8192, kCodeChat = 32768;
constexpr uint32_t kWhite = 0xFFFFFF, kYellow = 0xFFFF00, kShadow = 0x080808;
constexpr int32_t kChatLines = 4, kChatInput = 79;

// The chooser's clubs in the order its buttons list them.
extern const int32_t kChooserClubs[kClubs];
int32_t chooser_index(int32_t club);
// Where the chooser's scroll bar starts so that the club is in view.
int32_t chooser_start(int32_t club);
// One club chooser: its overlay, scroll bar, close button and 16 name buttons, and which clubs
// it offers disabled.
struct Chooser {
    const char* overlay;
    const char* bar;
    const char* close;
    const char* prefix;
    bool (*disabled)(int32_t club);
    FeElement* buttons[kChooserButtons];
    int32_t open, top, frames;
};
void chooser_bind(Chooser& c);
void chooser_open(Chooser& c, int32_t club);
void chooser_scrolled(Chooser& c, FeElement* bar);
// A frame of the open chooser: the club chosen (the chooser then closes), or -1.
int32_t chooser_input(Chooser& c);

// A club's roster as the grids list it: (club, slot) of its filled slots.
struct ClubList {
    int32_t count;
    int32_t team[75];
    int32_t slot[75];
};
void build_club_list(ClubList* list, int32_t club);

// Binds the screen's names (`binding` holds count + 1 entries) and loads and starts the layout.
void load_layout(FeBinding* binding, const char* const* names, int32_t count);
FeElement* named(const char* name);
// A row (0-based, past the grid's header) clicked in a grid this frame, -1 without one.
int32_t clicked_row(const char* grid);
int32_t held_row(const char* grid);
// One grid row: position text, fitted name, rating, in the colour given; a team below 0
// empties the row.
void fill_row(FeElement* grid, int32_t row, int32_t team, int32_t slot, uint32_t colour);
void fill_empty_row(FeElement* grid, int32_t row);
constexpr int32_t kRosterName = 125, kOfferName = 115;
// Columns, colours and visibility of the two roster grids and the two offer grids.
void setup_grids();
void set_bank_elements(bool shown);

// The mode heading's text: season, play-offs or exhibition by the flow that runs.
int32_t mode_text();
bool in_season_flow();
bool in_first_playoff_flow();

// Overlays take the input and hold the mouse while they are open.
void open_overlay(const char* name);
void close_overlay(const char* name);
// Shows the front-end text of `id` in an element.
void show_text_id(const char* element, int32_t id);

// The chat window of the network game, its key and the link; true when the link was lost
// (the screen then leaves for the network set-up screen).
struct ChatSlots {
    int32_t window, firstLine, firstName, input, title, scrollBar, lostOverlay, lostButton, lostTitle,
        chatButton, buttonGroup;
};
void open_chat(const ChatSlots& slots);
// `hidden` lists the groups the chat input covers.
bool service_network(uint32_t code, const char* const* hidden, int32_t count);

// The club of this machine's side in a network game.
int32_t network_club();

}  // namespace tradeview
