/*
 * Reads, writes, copies and deletes whole files on disk for saved data, reporting failure through
 * return values. A write goes to a temporary file that is flushed and then renamed over the
 * target, so a failed write leaves the old file in place. Copying is built on the size, read and
 * write calls.
 */
#include "game/league/savedisk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files/hostfs.h"

namespace {

void (*beforeRename)() = nullptr;

// One write may take only part of the data, so this loops until nothing is left and retries when a
// signal interrupts it.
bool write_all(int fd, const uint8_t* p, size_t size) {
    while (size) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

std::string folder_of(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? std::string(path, size_t(slash - path)) : std::string(".");
}

}  // namespace

// The hook runs after the temporary file is complete and closed, just before the rename; null
// removes it.
void SAVEDISK_SetBeforeRenameHook(void (*hook)()) { beforeRename = hook; }

int64_t SAVEDISK_Size(const char* path) {
    struct stat st {};
    if (!path || ::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return int64_t(st.st_size);
}

bool SAVEDISK_Read(const char* path, void* buffer, size_t size) {
    const int fd = path ? ::open(path, O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0) return false;
    uint8_t* p = static_cast<uint8_t*>(buffer);
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, p + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    ::close(fd);
    // A file shorter than size fails, though the buffer may already be partly filled.
    return got == size;
}

bool SAVEDISK_Write(const char* path, const void* data, size_t size) {
    if (!path || !path[0]) return false;
    // The suffix keeps the temporary file in the target's folder, since rename can't cross file
    // systems.
    std::string temp = path;
    temp += ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 &&
              write_all(fd, static_cast<const uint8_t*>(data), size) && ::fsync(fd) == 0;
    // Close is called even after a failure, so the descriptor isn't leaked.
    ok = ::close(fd) == 0 && ok;
    if (ok && beforeRename) beforeRename();
    ok = ok && ::rename(temp.c_str(), path) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// A file that is already gone counts as deleted.
bool SAVEDISK_Delete(const char* path) { return path && (::unlink(path) == 0 || errno == ENOENT); }

bool SAVEDISK_Copy(const char* from, const char* to) {
    const int64_t size = SAVEDISK_Size(from);
    // The whole file is held in memory, so anything above 1 GiB is refused.
    if (size < 0 || size > (int64_t(1) << 30)) return false;
    std::string bytes(size_t(size), '\0');
    return SAVEDISK_Read(from, bytes.data(), bytes.size()) && SAVEDISK_Write(to, bytes.data(), bytes.size());
}

bool SAVEDISK_MakeFolder(const char* path) {
    if (!path || !path[0]) return false;
    struct stat st {};
    if (::stat(path, &st) == 0) return S_ISDIR(st.st_mode);
    // EEXIST covers a path created between the check and this call.
    return ::mkdir(path, S_IRWXU) == 0 || errno == EEXIST;
}

uint64_t SAVEDISK_FreeBytes(const char* path) {
    HostfsSpace space{};
    if (!hostfs_space(path, &space)) return 0;
    return uint64_t(space.freeclusters) * space.sectorspercluster * space.bytespersector;
}
