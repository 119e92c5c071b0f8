/*
 * Gives tests a throwaway folder and a temporary change of current folder, both undone by
 * destructors. An empty path_ or saved_ means that the constructor's system call failed, and the
 * destructor then leaves things alone.
 */
#include "tests/support/tempdir.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "ballyard-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer, and pattern holds the real
    // name afterwards.
    if (::mkdtemp(pattern.data())) path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload reports failure without throwing a filesystem_error out of the
    // destructor.
    if (!path_.empty()) fs::remove_all(path_, ignored);
}

bool TempDir::write(const std::string& relative, const std::vector<uint8_t>& bytes) const {
    const fs::path target = file(relative);
    std::error_code ignored;
    fs::create_directories(target.parent_path(), ignored);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool TempDir::write(const std::string& relative, const std::string& text) const {
    return write(relative, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> TempDir::read(const std::string& relative) const {
    std::ifstream in(file(relative), std::ios::binary);
    // A file that can't be opened gives an empty vector, the same as an empty file.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempDir::exists(const std::string& relative) const { return fs::exists(file(relative)); }

ScopedCwd::ScopedCwd(const std::string& folder) {
    char buffer[4096];
    if (::getcwd(buffer, sizeof buffer)) saved_ = buffer;
    if (::chdir(folder.c_str()) != 0) std::perror("chdir");
}

ScopedCwd::~ScopedCwd() {
    if (!saved_.empty() && ::chdir(saved_.c_str()) != 0) std::perror("chdir");
}
