#pragma once
// Runs front-end screens headless, a screen routine or a whole front-end pass: at the frames a
// test gives it clicks elements by name or presses keys through the input layer, and records
// the sound commands given and the screen named next. Needs a main window and the front end
// loaded (the screen fixtures give both).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace screendriver {

class Driver {
  public:
    Driver();
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Steps run one a frame, in the order given. A click presses in one frame and releases in
    // the next, then leaves `settle` frames for the screen to take it; `within` names the
    // element to look below where a name is used twice (the two card panels).
    void click(const std::string& name, int settle = 3, const std::string& within = "");
    // A button (1 left, 3 right) pressed on a named element and held for `frames` frames
    // (one is a click), then released where it was pressed and `settle` frames left. Steps
    // keep running while the screen answers the hold (an overlay it opens runs them too).
    void hold(const std::string& name, int button, int frames, int settle = 3,
              const std::string& within = "");
    // The pointer moved onto a named element without a button, then `settle` frames.
    void point(const std::string& name, int settle = 2, const std::string& within = "");
    // A click at a point of the screen (a grid's row, say), as click does.
    void clickAt(int x, int y, int settle = 3);
    // A button held at a point of the screen, as hold does.
    void holdAt(int x, int y, int button, int frames, int settle = 3);
    void key(int sdlScancode, int settle = 2);
    // A drag with a mouse button (1 left, 3 right): pressed at the start, moved to the end in
    // the next frame, released in the one after, then `settle` frames.
    void drag(int button, int x0, int y0, int x1, int y1, int settle = 3);
    // Typing, one character a frame as an edited field takes them: lower-case letters, digits,
    // '.', '/', '\\' and the space, and '\b' for the backspace.
    void type(const std::string& text);
    // A step of the test's own (it may look at the screen or change what it reads).
    void then(std::function<void()> step);
    void wait(int frames);

    // Runs the routine; the screen named next is read from the screen runner.
    void run(int32_t (*routine)());
    // Runs the front end's driver as the main loop does; its result.
    int32_t runFrontEnd(int32_t state);
    // Runs a pass of the program's own (the main loop's front-end half, say) with the steps
    // taken at each frame of its screens; its result.
    int32_t runPass(const std::function<int32_t()>& pass);

    const std::vector<int32_t>& sounds() const { return sounds_; }
    bool heard(int32_t command) const;
    int32_t nextScreen() const { return next_; }
    int frames() const { return frames_; }
    // True when every click, key and step of the test's own ran (the frames left to settle
    // after the last one need not).
    bool done() const { return at_ >= needed_; }
    // A screen that is still running after this many frames fails the test and ends the
    // process (a hung screen must not hang the suite).
    void setFrameLimit(int frames) { limit_ = frames; }
    // Called at the end of every frame, after the frame's step: it may add steps (a script
    // read as the screens run). idle() tells whether every step given so far has run.
    void setEveryFrame(std::function<void()> routine) { everyFrame_ = std::move(routine); }
    bool idle() const { return at_ >= steps_.size(); }

  private:
    static void onFrame(void* self);
    static void onSound(void* self, int32_t command);
    void frame();
    void install();
    void uninstall();

    std::vector<std::function<void()>> steps_;
    size_t at_ = 0;
    size_t needed_ = 0;
    int frames_ = 0;
    int limit_ = 2000;
    int32_t next_ = 0;
    std::vector<int32_t> sounds_;
    std::function<void()> everyFrame_;
};

// The centre of a named element of the current layout (below `within` when one is named);
// false when there is none.
bool centre(const std::string& name, int* x, int* y, const std::string& within = "");

}  // namespace screendriver
