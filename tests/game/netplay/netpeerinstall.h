#pragma once
// A netpeer machine's install for the network screens' multi-process tests: the art and audio
// of the sample install in shared/, a Data folder of its own whose netsave.bin holds the link
// kind, the role and the names, and the settings file naming it (root/ballyard.ini).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/netplay/netsave.h"
#include "tests/support/tempdir.h"

namespace netpeerinstall {

// The machine's root folder, dir/name.
inline std::string make(const TempDir& dir, const std::string& name, int32_t kind, bool host,
                        const char* game) {
    namespace fs = std::filesystem;
    const std::string root = dir.file(name);
    EXPECT_TRUE(fs::create_directories(root));
    for (const char* shared : {"Art", "Audio"})
        fs::create_directory_symlink(dir.file("shared/") + shared, root + "/" + shared);
    fs::copy(dir.file("shared/Data"), root + "/Data", fs::copy_options::recursive);
    EXPECT_TRUE(dir.write(name + "/ballyard.ini",
                          "[Ballyard]\nInstall Dir=" + root + "\nCD Drive=" + root + "\nLanguage=english\n"));
    NetSetupSettings s;
    NETSETUP_Defaults(&s);
    s.stored.kind = kind;
    s.stored.create = host ? 1 : 0;
    std::snprintf(s.stored.gamename, sizeof s.stored.gamename, "%s", game);
    std::snprintf(s.stored.playername, sizeof s.stored.playername, "%s", name.c_str());
    std::vector<uint8_t> bytes(NETSETUP_FILESIZE);
    NETSETUP_FormatSettings(s.stored, bytes.data());
    EXPECT_TRUE(dir.write(name + "/Data/netsave.bin", bytes));
    return root;
}

}  // namespace netpeerinstall
