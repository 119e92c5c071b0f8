// The invisible player's id: a random 32-bit number made once and kept, readable by its
// owner only, in the user's configuration folder.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lobby/lobbyint.h"

namespace {

std::mutex g_idLock;
bool g_idKnown = false;
uint32_t g_id = 0;

// $XDG_CONFIG_HOME/ballyard, else ~/.config/ballyard; made owner-only when missing.
std::string idFolder() {
    std::string base;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/') {
        base = config;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.config";
    } else {
        return {};
    }
    mkdir(base.c_str(), 0700);
    const std::string folder = base + "/ballyard";
    mkdir(folder.c_str(), 0700);
    return folder;
}

bool readId(const std::string& path, uint32_t* id) {
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return false;
    char text[16] = {};
    const bool read = std::fgets(text, sizeof text, file) != nullptr;
    std::fclose(file);
    char* end = nullptr;
    const unsigned long value = read ? std::strtoul(text, &end, 16) : 0;
    if (!read || end != text + 8 || value > 0xFFFFFFFFul) return false;
    *id = static_cast<uint32_t>(value);
    return true;
}

// Written beside the final name and moved over it, so a reader never sees half an id.
void writeId(const std::string& path, uint32_t id) {
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return;
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%08X\n", id);
    const bool written = fchmod(fd, 0600) == 0 && write(fd, text, static_cast<size_t>(length)) == length;
    close(fd);
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) unlink(temporary.c_str());
}

}  // namespace

uint32_t LOBBY_InvisibleId() {
    std::lock_guard<std::mutex> guard(g_idLock);
    if (g_idKnown) return g_id;
    const std::string folder = idFolder();
    const std::string path = folder + "/lobbyid";
    if (!folder.empty() && readId(path, &g_id)) {
        struct stat st {};
        if (stat(path.c_str(), &st) == 0 && (st.st_mode & 077)) chmod(path.c_str(), 0600);
    } else {
        std::random_device device;
        g_id = static_cast<uint32_t>(device());
        if (!folder.empty()) writeId(path, g_id);
    }
    g_idKnown = true;
    return g_id;
}

void LOBBY_ForgetInvisibleId() {
    std::lock_guard<std::mutex> guard(g_idLock);
    g_idKnown = false;
}
