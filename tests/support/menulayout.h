#pragma once
// The layouts of the main menu ("modeset.fel") and the credits ("credits") and their picture
// archives, with every element the two screens bind.
#include <string>
#include <vector>

#include "tests/support/layoutwriter.h"

namespace menulayout {

struct Place {
    std::string name;
    int x, y, width, height;
};

// Element lines other screens' layouts share: a filled rectangle, a text button showing its
// name, a screen, overlay or group (not enabled itself, so clicks reach its buttons) and a
// text with a slot of its own.
layoutwriter::Line box(int depth, const std::string& name, int visible, int x, int y, int w, int h, int r,
                       int g, int b);
layoutwriter::Line button(int depth, const Place& p);
layoutwriter::Line container(int depth, const char* keyword, const std::string& name, int visible, int x,
                             int y, int w, int h);
layoutwriter::Line text(int depth, const std::string& name, int x, int y, int w, int h);
// A text the user can type into (a click starts the typing).
layoutwriter::Line name_field(int depth, const std::string& name, int x, int y, int w, int h);

// A grid of rows 12 pixels high, without header, that takes clicks.
layoutwriter::Line click_grid(int depth, const std::string& name, int x, int y, int width, int rows,
                              int columns);

// A vertical scroll bar of 16 positions: up arrow, track, thumb, down arrow.
void bar(std::vector<layoutwriter::Line>& lines, int depth, const Place& p, int enabled = 0);

// The load/save overlay "OVLOADSAVE" with its 31 elements, for the screens that open it.
void load_save_overlay(std::vector<layoutwriter::Line>& lines);

// Where the buttons sit (main buttons and the overlays' buttons), for tests that click them.
const std::vector<Place>& buttons();
// The centre of a named button; false when the layout has no such button.
bool centre(const std::string& name, int* x, int* y);

std::string main_menu();
// The credits screen ("credits"): the window, 16 rows of name, title and their shadows, one
// row height apart so that the rows fill the window.
constexpr int kCreditsX = 80, kCreditsY = 60, kCreditsWidth = 480, kCreditsRow = 20;
constexpr int kCreditsHeight = 16 * kCreditsRow;
std::string credits();
// The entries of "zlayout.big" (layout name, text) the menu screens need.
std::vector<std::pair<std::string, std::string>> layouts();
// "zmodeset.big" of the front-end art folder.
layoutwriter::Bytes main_menu_archive();
// The sample install's zcredits.dat: invented names.
std::string sample_credits();
// "zcredits.big".
layoutwriter::Bytes credits_archive();

}  // namespace menulayout
