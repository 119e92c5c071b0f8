#pragma once
// What the network pre-game and derby screens share: leaving by the flow, the peer's name and
// version, the lost link, the ready wait and the close question.
#include <cstdint>

#include "game/frontend/fescreen.h"

// Back in the flow, twice when the chat screen came between ([11, 13, 12] or [1, 11, 13, 14]),
// so that the player lands on the set-up screen.
void NETSCREEN_GoBack();
// Leaves a lobby match, goes back and ends the network game for the front end.
void NETSCREEN_CloseGame();
// The peer announced another version: true (the game closed and the flow gone back) on the
// second frame that sees it; the set-up screen then warns.
bool NETSCREEN_VersionRefused(int32_t* frames);
// The peer's name once it is known: kept as the lobby opponent's; true the first time.
bool NETSCREEN_NotePeerName(bool* named);
// The link was lost: the lobby match is left and the flow goes back; true then.
bool NETSCREEN_LinkLost();
// Forward: this machine ready, the options saved, the wait overlay run while the exchange
// goes on. 1 both ready with the game up, 0 not (the ready flag is cleared), -1 the game
// failed (it is closed and the flow gone back).
int NETSCREEN_AwaitReady(int32_t overlay, int32_t cancel);
// Forward as a whole: the ready wait, then the progress overlay and `start`; a failed start
// gives the lost prompt, a started one the next screen of the flow. False while waiting.
bool NETSCREEN_Forward(int32_t (*slot)(const char* name), int (*start)());
// Back: the close question; OK closes the game and goes back (true).
bool NETSCREEN_AskClose(int32_t overlay, int32_t ok, int32_t cancel);
// The set-up exchange failed at the start: the lost prompt with the link's wording, then the
// set-up screen with the game closed.
void NETSCREEN_LostAtStart(int32_t overlay, int32_t ok, int32_t title);
// The start of every frame both screens share: the peer's name noted, the version and the link
// checked, Forward (the ready wait, then `start`), Back (the close question) and the chat key.
// True when the screen ends.
struct NetScreenFrame {
    int32_t versionFrames;
    bool peerNamed;
    bool namedNow;  // the peer's name became known this frame
};
bool NETSCREEN_Frame(NetScreenFrame* frame, uint32_t code, int32_t (*slot)(const char* name), int (*start)());
// The host sends its part of the set-up, both take what came; 1 when something arrived.
int NETSCREEN_ServeExchange();
// A modal overlay with `frame` as its frame hook and the caller's hook put back afterwards;
// SCREEN_RunOverlay's answer.
int32_t NETSCREEN_RunOverlay(int32_t overlay, int32_t ok, int32_t cancel, FeOverlayFrameHook frame);
// The option overlays' frame hook: the exchange goes on; the overlay closes when the game failed.
int32_t NETSCREEN_ServeFrame(void* argument, uint32_t code);

// The screen's chat window ("CHATRECORD1" first of 4 lines, "INITIALRECORD1", "CHATTEXT",
// "CHATSCROLLBAR", 79 characters, the "OVCOMERR" lost prompt) and its "INITIALTEXT" title.
void NETSCREEN_OpenChat(int32_t (*slot)(const char* name));
// The link kind's text in the two title elements.
void NETSCREEN_ShowLinkTitle(int32_t title, int32_t shadow);
