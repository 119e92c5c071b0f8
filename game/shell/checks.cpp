/*
 * Decides whether start-up may go on, and tells the player why when it may not. Each check has a
 * wrapper that supplies the machine's real figure and an inner function that takes the figure as
 * an argument, so the rules can be run with chosen values. The messages draw on the front-end
 * texts, which must be loaded before a check can fail.
 */
#include "game/shell/checks.h"

#include <cstdio>

#include "game/shell/lang.h"
#include "platform/files/hostfs.h"
#include "platform/system/memory.h"
#include "platform/system/msgbox.h"
#include "platform/window/window.h"
#include "tolm/pc/file.h"

namespace {

// "\n%s\n%s" (and a closing newline where asked) of two front-end texts.
void texts_message(int first, int second, bool closing) {
    // Room for two texts, up to three newlines and the terminator; snprintf cuts anything longer.
    char text[2 * LANG_TEXTSIZE + 8];
    std::snprintf(text, sizeof text, closing ? "\n%s\n%s\n" : "\n%s\n%s", LANG_FrontEndTexts[first],
                  LANG_FrontEndTexts[second]);
    APP_MessageBox(text, 0);
}

}  // namespace

int APP_MessageBox(const char* text, int okCancel) {
    return msgbox_show(text, APP_TITLE, okCancel ? MsgButtons::OkCancel : MsgButtons::Ok, MSG_OK);
}

int APP_CheckDesktopDepth() { return APP_CheckDepth(APP_DesktopDepth()); }
int32_t APP_DesktopDepth() { return window_desktop_depth(); }

int APP_CheckDepth(int32_t depth) {
    // Depth 4 is refused and 16 passes silently. Depth 32 asks first, and only Cancel stops the
    // start.
    if (depth < 8) {
        texts_message(6, 7, false);
        return 0;
    }
    if (depth == 24 || depth == 32) {
        char text[512];
        std::snprintf(
            text, sizeof text,
            "\n%s has detected that you have a %d bit desktop.\nIt is recommended that you change your "
            "desktop to 16 bit\nbefore running the game.  Click on OK to start the game.",
            APP_TITLE, static_cast<int>(depth));
        return APP_MessageBox(text, 1) == MSG_CANCEL ? 0 : 1;
    }
    return 1;
}

int APP_CheckDiskSpace() { return APP_CheckFreeSpace(33554432, 0); }

int APP_CheckFreeSpace(uint64_t bytes, int drive) {
    char root[HOSTFS_PATHMAX] = ".";
    // A drive without a root leaves the path empty, which ends in the same message as too little
    // space.
    if (drive != 0 && !hostfs_driveroot(drive, root, sizeof root)) root[0] = '\0';
    if (root[0] && FILE_diskfree64(root) >= bytes) return 1;
    texts_message(0, 1, false);
    return 0;
}

void APP_NotInstalledMessage() {
    char text[256];
    std::snprintf(
        text, sizeof text,
        "%s has not been properly installed.\nPlease read the installation instructions that came with "
        "the game.",
        APP_TITLE);
    APP_MessageBox(text, 0);
}

void APP_LowMemoryMessage() { texts_message(3, 4, true); }
void APP_LowPageFileMessage() { texts_message(2, 4, true); }

uint32_t APP_PageFileSize() {
    const MemoryFigures figures = memory_figures();
    return APP_PageFileOf(figures.total_phys, figures.total_swap);
}

uint32_t APP_PageFileOf(uint64_t physical, uint64_t swap) {
    // An unsigned sum smaller than one of its parts has wrapped, so it becomes the 64-bit maximum.
    // The next line then limits it to 32 bits: 3 GB plus 2 GB gives 0xFFFFFFFF.
    const uint64_t total = physical + swap < physical ? ~uint64_t{0} : physical + swap;
    return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(total);
}
