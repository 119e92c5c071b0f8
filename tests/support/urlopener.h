#pragma once
// A recording URL opener: an "xdg-open" in a folder that writes the addresses it is given to
// "xdg-open.opened" beside it (whole, renamed into place). Put the folder first on PATH for
// the program that opens pages.
#include <string>

namespace urlopener {

// Writes the opener into folder (made when missing); false when it cannot be written or made
// runnable.
bool install(const std::string& folder);
// PATH with folder in front of the one this process has.
std::string path_first(const std::string& folder);
// What the opener in folder recorded, once it has (within `seconds`); "" when it never did.
std::string opened(const std::string& folder, int seconds = 30);

}  // namespace urlopener
