// The shared library as the program uses it: four exports to upload a match result.
#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "tests/lobby/lobbyfixture.h"

namespace {

TEST_F(LobbyTest, SharedLibraryUploadsAResult) {
    void* library = dlopen(LOBBYLNK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto connect = reinterpret_cast<int (*)(char*, int)>(dlsym(library, "MMConnect"));
    auto join = reinterpret_cast<int (*)()>(dlsym(library, "MMInvisJoinServer"));
    auto upload = reinterpret_cast<int (*)(void*, char*, int)>(dlsym(library, "sendMSresults"));
    auto disconnect = reinterpret_cast<int (*)()>(dlsym(library, "MMDisconnect"));
    auto answer = reinterpret_cast<int (*)()>(dlsym(library, "fnlobbylnk"));
    auto data = static_cast<int*>(dlsym(library, "nlobbylnk"));
    ASSERT_TRUE(connect && join && upload && disconnect && answer && data);
    // The library's own routines stay inside it.
    EXPECT_EQ(dlsym(library, "_Z13LOBBY_SendAlliPKvi"), nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(*data, 0);

    std::string result = "final 7 4";
    EXPECT_EQ(connect(server.host(), server.port()), LOBBY_OK);
    EXPECT_EQ(join(), LOBBY_OK);
    EXPECT_EQ(upload(nullptr, result.data(), static_cast<int>(result.size())), LOBBY_OK);
    EXPECT_EQ(disconnect(), LOBBY_OK);
    ASSERT_TRUE(server.waitClosed());

    const std::vector<LobbyClientMessage> got = server.messages();
    std::string kinds;
    for (const LobbyClientMessage& m : got) kinds += m.kind ? m.kind : '0';
    EXPECT_EQ(kinds, "W0vl");
    EXPECT_EQ(got[1].bytes.size(), 143u);
    EXPECT_EQ(got[2].text, result);
    // The id it made is the one kept in the configuration folder.
    EXPECT_TRUE(config.exists("ballyard/lobbyid"));
    EXPECT_EQ(dlclose(library), 0);
}

}  // namespace
