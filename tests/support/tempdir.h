#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it
// when the object goes away. Files are written and read through the host directly.
#include <cstdint>
#include <string>
#include <vector>

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    // `relative` uses '/'; folders on the way are made.
    std::string file(const std::string& relative) const { return path_ + "/" + relative; }
    bool write(const std::string& relative, const std::vector<uint8_t>& bytes) const;
    bool write(const std::string& relative, const std::string& text) const;
    std::vector<uint8_t> read(const std::string& relative) const;
    bool exists(const std::string& relative) const;

  private:
    std::string path_;
};

// Switches the process's current folder for the life of the object.
class ScopedCwd {
  public:
    explicit ScopedCwd(const std::string& folder);
    ~ScopedCwd();
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;

  private:
    std::string saved_;
};
