#pragma once
// A netpeer machine's install for the network screens' multi-process tests, by link kind and
// role: see peerlines::install.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/netplay/netsave.h"
#include "tests/game/netplay/peerlines.h"
#include "tests/support/tempdir.h"

namespace netpeerinstall {

// The machine's root folder, dir/name; its netsave.bin holds the link kind, the role and the
// names.
inline std::string make(const TempDir& dir, const std::string& name, int32_t kind, bool host,
                        const char* game) {
    NetSetupSettings s;
    NETSETUP_Defaults(&s);
    s.stored.kind = kind;
    s.stored.create = host ? 1 : 0;
    std::snprintf(s.stored.gamename, sizeof s.stored.gamename, "%s", game);
    std::snprintf(s.stored.playername, sizeof s.stored.playername, "%s", name.c_str());
    EXPECT_FALSE(peerlines::install(dir, name, s.stored).empty()) << name;
    return dir.file(name);
}

}  // namespace netpeerinstall
