#pragma once
// The chat window the network screens share, as layout lines: the window group "CHATGRP"
// with its history lines "CHATRECORD1".., their name elements "INITIALRECORD1"..,
// the input box "CHATTEXT", the title "INITIALTEXT" and the scroll bar "CHATSCROLLBAR";
// and the chat button "CHATBUTTON" outside the window. Also the taunt file chat.bin. A screen's writer puts
// the lines into its own layout and the names, in this order, into its binding table.
#include <string>
#include <vector>

#include "tests/support/layoutwriter.h"

namespace chatlayout {

// The window's lines at `depth` (the button at the same depth), its top left at (x, y).
std::vector<layoutwriter::Line> window(int depth, int lines, int x = 40, int y = 300);
// The element names a binding table lists for the window: the lines, the names, the input box,
// the title, the scroll bar, the window and the button.
std::vector<std::string> names(int lines);
// A screen holding nothing but the chat window.
std::string screen(int lines);
// chat.bin: the 18 taunt texts of 80 bytes each in hot-key order (missing ones empty).
layoutwriter::Bytes taunt_file(const std::vector<std::string>& texts);
// The sample install's taunts: invented.
std::vector<std::string> sample_taunts();

}  // namespace chatlayout
