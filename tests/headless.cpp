// Every test program runs without a display or a sound card: SDL's dummy drivers,
// unless the environment already names others (to watch a test in a real window).
#include <cstdlib>

namespace {

struct Headless {
    Headless() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
};

const Headless headless;

}  // namespace
