/*
 * Plays a queue of scripted steps against running front-end screens, one step for each call of the
 * screen's frame hook. Calls such as click or type only append steps; the input is injected when
 * the frame comes round during run or runPass. After injecting, a step posts a fence message
 * behind the input and waits for it, so the program has received the input before the frame goes
 * on. Sound commands are collected by an observer and the next screen is read when the routine
 * returns. Failures end the process at once, with code 4 for missing elements or lost input and 3
 * for a screen that keeps running.
 */
#include "tests/support/screendriver.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "game/broadcast/sfx.h"
#include "game/frontend/felayout.h"
#include "game/frontend/ferunner.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "platform/input/inject.h"
#include "tests/support/waituntil.h"
#include "tolm/cmn/createw.h"
#include "tolm/pc/ddraw.h"
#include "tolm/pc/startup.h"

namespace screendriver {

namespace {

constexpr uint32_t kFence = WINMSG_USER + 231;
// Highest-numbered fence handled so far, written by the message handler and polled by settle.
std::atomic<uint32_t> fenceSeen{0};
// Shared by all drivers and not reset, so a fence left from an earlier wait can't be taken for a
// newer one.
uint32_t fenceSent = 0;

int32_t on_fence(GRAPH_DISPLAY*, WindowHandle, uint32_t, uintptr_t wparam, intptr_t, intptr_t*) {
    fenceSeen = static_cast<uint32_t>(wparam);
    return 1;
}

WindowHandle window() { return GRAPH_display.window.load(); }

// Returns once everything injected so far has reached the program's input.
void settle() {
    // The fence is queued after the input, so seeing number n means everything injected before it
    // has been handled.
    const uint32_t n = ++fenceSent;
    if (!window_post_behind_input(window(), kFence, n) ||
        !wait_until([n] { return fenceSeen.load() >= n; })) {
        std::fprintf(stderr, "screendriver: injected input did not arrive\n");
        std::_Exit(4);
    }
}

// A mouse button (1 left, 3 right) down (after moving there) or up at a point.
void press(int x, int y, bool down, int button = 1) {
    // Only a press moves the pointer first; a release is sent for the point the caller gives.
    if (down) input_mouse_move(window(), x, y);
    input_mouse_button(window(), button, down, x, y);
    settle();
}

// The key a typed character comes from (its text goes with it).
int scancode(char c) {
    // SDL numbers the letters in order, so 'c' is A + 2. Its digits run from 1 to 9 with 0 after
    // them, which is why '0' has its own case below.
    if (c >= 'a' && c <= 'z') return SDL_SCANCODE_A + (c - 'a');
    if (c >= '1' && c <= '9') return SDL_SCANCODE_1 + (c - '1');
    switch (c) {
    case '0': return SDL_SCANCODE_0;
    case '.': return SDL_SCANCODE_PERIOD;
    case '/': return SDL_SCANCODE_SLASH;
    case '\\': return SDL_SCANCODE_BACKSLASH;
    default: return SDL_SCANCODE_SPACE;
    }
}

// The centre of a named element, or the end of the test when there is none.
std::pair<int, int> target(const std::string& name, const std::string& within) {
    int x = 0, y = 0;
    if (!centre(name, &x, &y, within)) {
        std::fprintf(stderr, "screendriver: no element %s to click\n", name.c_str());
        std::_Exit(4);
    }
    return {x, y};
}

}  // namespace

// With `within`, the search starts at the outer element's first child, so an outer element that is
// missing or has no children gives false. On false, x and y are left unset.
bool centre(const std::string& name, int* x, int* y, const std::string& within) {
    FeElement* start = FELAYOUT_Root();
    if (!within.empty()) {
        const FeElement* outer = FELAYOUT_FindByName(start, within.c_str());
        start = outer != nullptr ? outer->child : nullptr;
    }
    const FeElement* e = start != nullptr ? FELAYOUT_FindByName(start, name.c_str()) : nullptr;
    if (e == nullptr) return false;
    *x = e->x + e->width / 2;
    *y = e->y + e->height / 2;
    return true;
}

Driver::Driver() = default;
Driver::~Driver() { uninstall(); }

void Driver::click(const std::string& name, int settleFrames, const std::string& within) {
    hold(name, 1, 1, settleFrames, within);
}

void Driver::hold(const std::string& name, int button, int frames, int settleFrames,
                  const std::string& within) {
    // The element is looked up when the press runs, since the layout may not exist when the step
    // is queued. The release shares the point found then, so it still works if the press moved or
    // closed the element.
    auto position = std::make_shared<std::pair<int, int>>(-1, -1);
    steps_.push_back([name, within, position, button] {
        *position = target(name, within);
        press(position->first, position->second, true, button);
    });
    // One frame adds no empty steps and the release follows in the next frame; five frames add
    // four between press and release.
    wait(frames - 1);
    steps_.push_back([position, button] { press(position->first, position->second, false, button); });
    // Set before the settling frames are queued, so done() asks for the release but not for them.
    needed_ = steps_.size();
    wait(settleFrames);
}

void Driver::point(const std::string& name, int settleFrames, const std::string& within) {
    steps_.push_back([name, within] {
        const auto [x, y] = target(name, within);
        input_mouse_move(window(), x, y);
        settle();
    });
    needed_ = steps_.size();
    wait(settleFrames);
}

void Driver::clickAt(int x, int y, int settleFrames) { holdAt(x, y, 1, 1, settleFrames); }

// Takes the point as given at queueing time; nothing is looked up when the steps run.
void Driver::holdAt(int x, int y, int button, int frames, int settleFrames) {
    steps_.push_back([x, y, button] { press(x, y, true, button); });
    wait(frames - 1);
    steps_.push_back([x, y, button] { press(x, y, false, button); });
    needed_ = steps_.size();
    wait(settleFrames);
}

// Press, move and release are three separate steps, so the screen gets a frame with the button
// down at each end of the drag.
void Driver::drag(int button, int x0, int y0, int x1, int y1, int settleFrames) {
    steps_.push_back([button, x0, y0] {
        input_mouse_move(window(), x0, y0);
        input_mouse_button(window(), button, true, x0, y0);
        settle();
    });
    steps_.push_back([x1, y1] {
        input_mouse_move(window(), x1, y1);
        settle();
    });
    steps_.push_back([button, x1, y1] {
        input_mouse_button(window(), button, false, x1, y1);
        settle();
    });
    needed_ = steps_.size();
    wait(settleFrames);
}

// Down and up go in separate frames, so the key is held for a frame.
void Driver::key(int sdlScancode, int settleFrames) {
    steps_.push_back([sdlScancode] {
        input_key(window(), sdlScancode, true);
        settle();
    });
    steps_.push_back([sdlScancode] {
        input_key(window(), sdlScancode, false);
        settle();
    });
    needed_ = steps_.size();
    wait(settleFrames);
}

void Driver::type(const std::string& text) {
    for (char c : text) {
        // Each character takes two steps: its key goes down and up in the first, and the second is
        // empty. "ab" makes four steps, of which done() needs three.
        steps_.push_back([c] {
            const bool back = c == '\b';
            const int code = back ? SDL_SCANCODE_BACKSPACE : scancode(c);
            const char typed[2] = {c, '\0'};
            // A backspace has no text to send, so it goes as a bare key press.
            if (back)
                input_key(window(), code, true);
            else
                input_key_text(window(), code, typed);
            input_key(window(), code, false);
            settle();
        });
        needed_ = steps_.size();
        wait(1);
    }
}

void Driver::then(std::function<void()> step) {
    steps_.push_back(std::move(step));
    needed_ = steps_.size();
}

// Empty steps that leave needed_ alone; zero or a negative count adds none.
void Driver::wait(int frames) {
    for (int i = 0; i < frames; ++i) steps_.push_back([] {});
}

bool Driver::heard(int32_t command) const {
    return std::find(sounds_.begin(), sounds_.end(), command) != sounds_.end();
}

void Driver::onFrame(void* self) { static_cast<Driver*>(self)->frame(); }
void Driver::onSound(void* self, int32_t command) { static_cast<Driver*>(self)->sounds_.push_back(command); }

// at_ moves on before the step is called, so the next frame carries on with the following step
// even if it comes from an overlay the screen opened. Once the queue is used up, frames still
// count towards the limit.
void Driver::frame() {
    ++frames_;
    if (at_ < steps_.size()) steps_[at_++]();
    if (everyFrame_) everyFrame_();
    // frames_ is not reset between runs, so the limit covers everything one driver runs: by
    // default the 2001st frame ends the process.
    if (frames_ > limit_) {
        std::fprintf(stderr, "screendriver: the screen was still running after %d frames\n", limit_);
        std::_Exit(3);
    }
}

void Driver::install() {
    GRAPH_setmsghandler(kFence, on_fence);
    SCREEN_SetFrameHookForTest(onFrame, this);
    SFX_SetCommandObserverForTest(onSound, this);
}

// Clears the hooks without asking whose they are, so destroying one driver while another runs
// would cut the other off.
void Driver::uninstall() {
    SCREEN_SetFrameHookForTest(nullptr, nullptr);
    SFX_SetCommandObserverForTest(nullptr, nullptr);
    GRAPH_setmsghandler(kFence, nullptr);
}

void Driver::run(int32_t (*routine)()) {
    install();
    // Cleared first so that next_ can't be a screen named before this routine ran.
    SCREEN_runner.nextScreen = 0;
    routine();
    next_ = SCREEN_runner.nextScreen;
    uninstall();
}

int32_t Driver::runFrontEnd(int32_t state) {
    return runPass([state] { return APP_RunFrontEnd(state); });
}

// Unlike run, this leaves nextScreen as it finds it, so a pass that names no screen reports the
// earlier value.
int32_t Driver::runPass(const std::function<int32_t()>& pass) {
    install();
    const int32_t result = pass();
    next_ = SCREEN_runner.nextScreen;
    uninstall();
    return result;
}

}  // namespace screendriver
