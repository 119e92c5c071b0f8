/*
 * Sets up a shell script that takes the place of xdg-open and reads back what it recorded.
 */
#include "tests/support/urlopener.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/waituntil.h"

namespace urlopener {

bool install(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string opener = folder + "/xdg-open";
    {
        std::ofstream out(opener, std::ios::trunc);
        // $0 is the script's own path, so the record lands beside it. mv runs after the arguments
        // are written, one to a line, so opened() doesn't pick up half a record.
        out << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.part\" && mv \"$0.part\" \"$0.opened\"\n";
        if (!out) return false;
    }
    return chmod(opener.c_str(), 0755) == 0;
}

std::string path_first(const std::string& folder) {
    const char* path = std::getenv("PATH");
    return folder + ":" + (path ? path : "/usr/bin:/bin");
}

std::string opened(const std::string& folder, int seconds) {
    const std::string record = folder + "/xdg-open.opened";
    // The record isn't removed, so a later call returns at once with the latest one.
    if (!wait_until([&] { return std::filesystem::exists(record); }, seconds)) return "";
    std::ifstream in(record, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace urlopener
