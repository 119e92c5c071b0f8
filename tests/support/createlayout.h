#pragma once
// The create-a-player layout "create.fel" (no archive of its own): the action buttons, the
// eight field rows with their arrows and scroll bar, the name, the save, face and restore
// buttons, the player list and the question overlays; the texts the screen shows; and the
// face file a created player keeps.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/layoutwriter.h"

namespace createlayout {

// Where the field rows sit, for tests that point at them.
constexpr int kRowsX = 20, kRowsY = 100, kRowHeight = 24;

std::string create();
std::vector<std::pair<std::string, std::string>> layouts();
// Labels, choices and grade words of the fields and the overlays' messages; ids already
// given a text keep it.
void add_texts(std::vector<std::string>& texts);

// A face file as the screen writes one: the 65 x 82 direct-colour header, the pixels of one
// colour (bit 15 set) and four zero bytes.
layoutwriter::Bytes face_file(uint16_t colour);

}  // namespace createlayout
