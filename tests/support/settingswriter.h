#pragma once
// Settings files (the product key's values as name=value lines) for tests, and a scope
// that points the program at one through BALLYARD_SETTINGS.
#include <string>
#include <utility>
#include <vector>

using SettingsEntries = std::vector<std::pair<std::string, std::string>>;

std::string settings_text(const SettingsEntries& entries);
bool write_settings_file(const std::string& path, const SettingsEntries& entries);

class ScopedSettingsFile {
  public:
    explicit ScopedSettingsFile(const std::string& path);
    ~ScopedSettingsFile();
    ScopedSettingsFile(const ScopedSettingsFile&) = delete;
    ScopedSettingsFile& operator=(const ScopedSettingsFile&) = delete;

  private:
    bool had_ = false;
    std::string saved_;
};
