#pragma once
// The machines of the network screens' multi-process tests (tests/game/helpers/netpeer.cpp):
// each on an install of its own, started on a loopback address of its own; their lines are
// read with every wait bounded, and a machine that falls silent or ends gives back what it
// said until then.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/netplay/netsave.h"
#include "tests/support/childprocess.h"
#include "tests/support/tempdir.h"

namespace peerlines {

constexpr int kLineBound = 90000;     // milliseconds for one answer
constexpr int kRecordBound = 150000;  // milliseconds for a whole short match or derby

// A machine's install beside the shared one the test wrote into dir/shared: the shared art, a
// Data folder of its own whose netsave.bin holds `stored`, and a settings file naming it all;
// the settings file's path, empty when a file could not be written.
inline std::string install(const TempDir& dir, const std::string& name, const NetSetupStored& stored) {
    namespace fs = std::filesystem;
    const std::string root = dir.file(name);
    if (!fs::create_directories(root)) return "";
    for (const char* shared : {"Art", "Audio"})
        fs::create_directory_symlink(dir.file("shared/") + shared, root + "/" + shared);
    fs::copy(dir.file("shared/Data"), root + "/Data", fs::copy_options::recursive);
    std::vector<uint8_t> bytes(NETSETUP_FILESIZE);
    NETSETUP_FormatSettings(stored, bytes.data());
    const bool written = dir.write(name + "/Data/netsave.bin", bytes) &&
                         dir.write(name + "/ballyard.ini", "[Ballyard]\nInstall Dir=" + root +
                                                               "\nCD Drive=" + root + "\nLanguage=english\n");
    return written ? root + "/ballyard.ini" : "";
}

// A netpeer on the install of `settings`, answering as 127.0.0.<node>, headless.
inline std::unique_ptr<ChildProcess> start(
    const std::string& settings, int node,
    std::vector<std::pair<std::string, std::string>> environment = {}) {
    environment.insert(environment.end(), {{"BALLYARD_SETTINGS", settings},
                                           {"BALLYARD_TCP_NODE", "127.0.0." + std::to_string(node)},
                                           {"SDL_VIDEODRIVER", "dummy"},
                                           {"SDL_AUDIODRIVER", "dummy"}});
    return std::make_unique<ChildProcess>(NETPEER, std::vector<std::string>{}, environment);
}

inline bool ended(const std::string& line) {
    return line.find("<timeout>") != std::string::npos || line.find("<closed>") != std::string::npos;
}

// The machine's lines up to the first that begins with `wanted`: that line, or everything
// that came before the machine fell silent or ended.
inline std::string upto(ChildProcess& peer, const std::string& wanted) {
    std::string seen;
    for (;;) {
        const std::string line = peer.line(kLineBound);
        if (line.rfind(wanted, 0) == 0) return line;
        seen += line + " | ";
        if (ended(line)) return seen;
    }
}

inline std::string ask(ChildProcess& peer, const std::string& command, const std::string& wanted) {
    peer.say(command);
    return upto(peer, wanted);
}

// The machine's match (or derby) record, up to its end line.
inline std::string record(ChildProcess& peer) {
    std::string lines;
    for (;;) {
        const std::string line = peer.line(kRecordBound);
        if (line == "record end") return lines;
        if (line == "playing") continue;
        lines += line + "\n";
        if (ended(line)) return lines;
    }
}

// Both press Forward on the pre-game or derby screen and leave the front end with the same
// exchanged sides and words.
inline void forward(ChildProcess& host, ChildProcess& joiner) {
    host.say("click FORWARD");
    joiner.say("click FORWARD");
    EXPECT_EQ(upto(host, "front end left"), "front end left 1");
    EXPECT_EQ(upto(joiner, "front end left"), "front end left 1");
    const std::string sides = upto(host, "sides ");
    EXPECT_EQ(sides.size(), 22u) << sides;
    EXPECT_EQ(upto(joiner, "sides "), sides);
}

}  // namespace peerlines
