/*
 * Turns name and value pairs into settings text, writes it to a file, and points BALLYARD_SETTINGS
 * at a path for the life of a scope.
 */
#include "tests/support/settingswriter.h"

#include <cstdlib>
#include <fstream>

std::string settings_text(const SettingsEntries& entries) {
    std::string text = "[Ballyard]\n";
    for (const auto& [name, value] : entries) text += name + "=" + value + "\n";
    return text;
}

bool write_settings_file(const std::string& path, const SettingsEntries& entries) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << settings_text(entries);
    return static_cast<bool>(out);
}

ScopedSettingsFile::ScopedSettingsFile(const std::string& path) {
    // had_ tells an unset variable from an empty one, so the destructor can bring back either.
    if (const char* old = std::getenv("BALLYARD_SETTINGS")) {
        had_ = true;
        saved_ = old;
    }
    setenv("BALLYARD_SETTINGS", path.c_str(), 1);
}

ScopedSettingsFile::~ScopedSettingsFile() {
    if (had_)
        setenv("BALLYARD_SETTINGS", saved_.c_str(), 1);
    else
        unsetenv("BALLYARD_SETTINGS");
}
