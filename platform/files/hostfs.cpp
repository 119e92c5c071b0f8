/*
 * Turns Windows-style names into paths on a case-sensitive host and does the file, mapping and
 * search calls on them. A name first goes through host_form, which settles slashes and the drive
 * letter, then through resolve, which finds the parts as they are spelled on disk; put copies the
 * result out. The drive table is shared by all threads behind one lock, while the last error
 * belongs to each thread. Failed system calls pass errno through from_errno, and a success leaves
 * the earlier error value standing.
 */
#include "platform/files/hostfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

thread_local uint32_t t_lasterror = 0;

std::mutex g_drivelock;
// Slot 0 is never filled, as 0 is the answer for a path on no drive; an empty string marks a drive
// that is not set.
std::array<std::string, 27> g_drives;  // [1..26]: absolute folder with closing '/'

uint32_t from_errno(int e) {
    switch (e) {
    case ENOENT: return HOSTFS_ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return HOSTFS_ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return HOSTFS_ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return HOSTFS_ERROR_ACCESS_DENIED;
    case EBADF: return HOSTFS_ERROR_INVALID_HANDLE;
    case ENOMEM: return HOSTFS_ERROR_NOT_ENOUGH_MEMORY;
    case EEXIST: return HOSTFS_ERROR_FILE_EXISTS;
    case ENOSPC:
    case EDQUOT: return HOSTFS_ERROR_DISK_FULL;
    case ENAMETOOLONG: return HOSTFS_ERROR_FILENAME_TOO_LONG;
    case ENOTEMPTY: return HOSTFS_ERROR_DIR_NOT_EMPTY;
    case EINVAL: return HOSTFS_ERROR_INVALID_PARAMETER;
    default: return HOSTFS_ERROR_READ_FAULT;
    }
}

// Must run straight after the failed call, before anything else can change errno. Its 0 is the
// failure answer of the yes-or-no routines; those that report -1 subtract 1 from it.
int fail_errno() {
    t_lasterror = from_errno(errno);
    return 0;
}

bool put(const std::string& s, char* out, size_t size) {
    if (!out || s.size() >= size) {
        t_lasterror = HOSTFS_ERROR_FILENAME_TOO_LONG;
        return false;
    }
    std::memcpy(out, s.c_str(), s.size() + 1);
    return true;
}

bool same_ignoring_case(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
        if (!x) return true;
    }
}

// lstat looks at the entry itself, so a symbolic link whose target is gone still counts as
// existing.
bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The name of `folder` that equals `part` without regard to case; when several do,
// the smallest by bytes, so that the choice does not depend on the listing order.
bool match_in_folder(const std::string& folder, const std::string& part, std::string& found) {
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return false;
    bool any = false;
    while (const dirent* e = ::readdir(d)) {
        if (!same_ignoring_case(e->d_name, part.c_str())) continue;
        if (!any || std::strcmp(e->d_name, found.c_str()) < 0) found = e->d_name;
        any = true;
    }
    ::closedir(d);
    return any;
}

// Slashes turned round and a drive letter replaced by its folder.
bool host_form(const char* name, std::string& out) {
    if (!name) {
        t_lasterror = HOSTFS_ERROR_INVALID_PARAMETER;
        return false;
    }
    out.assign(name);
    if (out.size() >= HOSTFS_PATHMAX) {
        t_lasterror = HOSTFS_ERROR_FILENAME_TOO_LONG;
        return false;
    }
    for (char& c : out) {
        if (c == '\\') c = '/';
    }
    const unsigned char letter = static_cast<unsigned char>(out.empty() ? 0 : out[0]);
    // Setting bit 0x20 folds the letter to lower case, so 'D' gives drive 4. With that drive at
    // "/games/", "D:\maps\a.map" becomes "/games/maps/a.map". Slashes after the colon are dropped
    // because the root ends in one, so "D:maps" means the same as "D:\maps".
    if (out.size() >= 2 && out[1] == ':' && ((letter | 0x20) >= 'a' && (letter | 0x20) <= 'z')) {
        char root[HOSTFS_PATHMAX];
        if (!hostfs_driveroot((letter | 0x20) - 'a' + 1, root, sizeof root)) {
            t_lasterror = HOSTFS_ERROR_PATH_NOT_FOUND;
            return false;
        }
        std::string rest = out.substr(2);
        while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
        out = std::string(root) + rest;
    }
    return true;
}

// Empty parts vanish: "/a//b/" gives "a" and "b". The caller has to remember whether the path was
// absolute.
std::vector<std::string> split(const std::string& path) {
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= path.size()) {
        size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        if (slash > at) parts.push_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    return parts;
}

// Walks the path from the left and collects in built the stored spelling of each part. Take
// "data/new.sav" with HOSTFS_CREATE where the disk holds an empty "Data": "data" is found as
// "Data", "new.sav" matches nothing but is last, so the answer is "Data/new.sav". With
// HOSTFS_EXISTING the same name fails with file not found.
bool resolve(const std::string& path, int must, std::string& out) {
    if (path.empty()) {
        t_lasterror = HOSTFS_ERROR_PATH_NOT_FOUND;
        return false;
    }
    // An exact spelling wins without listing a folder; the path is handed back as it came, with
    // any "." and ".." parts kept.
    if (exists(path)) {
        out = path;
        return true;
    }
    const std::vector<std::string> parts = split(path);
    std::string built = path[0] == '/' ? "/" : "";
    bool missing = false;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        const bool last = i + 1 == parts.size();
        std::string use = part;
        if (!missing && part != "." && part != ".." && !exists(built + part)) {
            std::string found;
            if (match_in_folder(built, part, found)) {
                use = found;
            } else if (must == HOSTFS_ANY || (last && must == HOSTFS_CREATE)) {
                // Nothing can exist below a missing part, so the remaining parts are appended as
                // given, without lookups.
                missing = true;
            } else {
                t_lasterror = last ? HOSTFS_ERROR_FILE_NOT_FOUND : HOSTFS_ERROR_PATH_NOT_FOUND;
                return false;
            }
        }
        built += use;
        if (!last) built += '/';
    }
    out = built.empty() ? "." : built;
    return true;
}

// Works on the text alone: "/a/./b/../c" becomes "/a/c", and ".." at the root is dropped. A
// symbolic link in front of ".." is therefore not followed.
std::string absolute_normal(const std::string& path) {
    std::string full = path;
    if (full.empty() || full[0] != '/') {
        char cwd[HOSTFS_PATHMAX];
        full = std::string(::getcwd(cwd, sizeof cwd) ? cwd : "/") + "/" + path;
    }
    std::vector<std::string> kept;
    for (const std::string& part : split(full)) {
        if (part == ".") continue;
        if (part == "..") {
            if (!kept.empty()) kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    std::string out;
    for (const std::string& part : kept) out += "/" + part;
    return out.empty() ? "/" : out;
}

// State of one search. hostfs_findfirst allocates it and gives out its address as the handle;
// hostfs_findclose closes dir and frees it.
struct Search {
    DIR* dir;
    std::string folder;
    std::string pattern;
};

// Moves the directory stream forward until an entry fits, so each call goes on where the last one
// stopped. Entries are passed over when the name is too long for out or when stat fails, as it
// does for a link without a target.
bool next_match(Search* s, HostfsFound* out) {
    while (const dirent* e = ::readdir(s->dir)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
        if (!hostfs_wildmatch(s->pattern.c_str(), e->d_name)) continue;
        const size_t length = std::strlen(e->d_name);
        if (length >= sizeof out->name) continue;
        struct stat st;
        const std::string path = (s->folder.empty() ? std::string() : s->folder + "/") + e->d_name;
        if (::stat(path.c_str(), &st) != 0) continue;
        out->attributes = S_ISDIR(st.st_mode) ? HOSTFS_ATTR_DIRECTORY : HOSTFS_ATTR_NORMAL;
        if (::access(path.c_str(), W_OK) != 0 && !S_ISDIR(st.st_mode)) {
            out->attributes = HOSTFS_ATTR_READONLY;
        }
        out->size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
        std::memcpy(out->name, e->d_name, length + 1);
        return true;
    }
    t_lasterror = HOSTFS_ERROR_NO_MORE_FILES;
    return false;
}

// Remembers only the latest '*'. On a mismatch that star takes one more byte and the rest is tried
// again: for "*.sav" against "a.b.sav" the first '.' matches, but 's' then meets 'b', so the star
// grows until it covers "a.b" and the rest fits. A '?' takes exactly one byte, never none.
bool glob(const char* p, const char* n) {
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*n) {
        unsigned char pc = static_cast<unsigned char>(*p), nc = static_cast<unsigned char>(*n);
        if (pc >= 'A' && pc <= 'Z') pc = static_cast<unsigned char>(pc + 32);
        if (nc >= 'A' && nc <= 'Z') nc = static_cast<unsigned char>(nc + 32);
        if (pc == '*') {
            star = p++;
            resume = n;
        } else if (pc && (pc == '?' || pc == nc)) {
            ++p;
            ++n;
        } else if (star) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    return *p == 0;
}

}  // namespace

uint32_t hostfs_lasterror() { return t_lasterror; }
void hostfs_setlasterror(uint32_t value) { t_lasterror = value; }

int hostfs_setdrive(int number, const char* folder) {
    if (number < 1 || number > 26) return 0;
    std::string root;
    if (folder) {
        char full[HOSTFS_PATHMAX];
        // Has to run before the lock is taken: for a name with a drive letter hostfs_fullpath
        // calls hostfs_driveroot, which locks the same non-recursive mutex.
        if (!hostfs_fullpath(folder, full, sizeof full)) return 0;
        root = full;
        if (root.back() != '/') root += '/';
    }
    std::lock_guard<std::mutex> hold(g_drivelock);
    g_drives[static_cast<size_t>(number)] = root;
    return 1;
}

int hostfs_adddrive(const char* folder) {
    char full[HOSTFS_PATHMAX];
    // One byte is held back for the slash added below.
    if (!folder || !hostfs_fullpath(folder, full, sizeof full - 1)) return 0;
    std::string root = full;
    if (root.back() != '/') root += '/';
    // Search and insertion share one hold of the lock, so two threads adding the same folder get
    // the same number. The search covers drives 1 and 2 as well, though new folders start at 3.
    std::lock_guard<std::mutex> hold(g_drivelock);
    for (int n = 1; n <= 26; ++n) {
        if (g_drives[static_cast<size_t>(n)] == root) return n;
    }
    for (int n = 3; n <= 26; ++n) {
        if (g_drives[static_cast<size_t>(n)].empty()) {
            g_drives[static_cast<size_t>(n)] = root;
            return n;
        }
    }
    return 0;
}

int hostfs_driveroot(int number, char* out, size_t size) {
    if (number < 1 || number > 26) return 0;
    std::lock_guard<std::mutex> hold(g_drivelock);
    const std::string& root = g_drives[static_cast<size_t>(number)];
    if (root.empty()) {
        t_lasterror = HOSTFS_ERROR_PATH_NOT_FOUND;
        return 0;
    }
    return put(root, out, size) ? 1 : 0;
}

uint32_t hostfs_drivemask() {
    std::lock_guard<std::mutex> hold(g_drivelock);
    uint32_t mask = 0;
    for (int n = 1; n <= 26; ++n) {
        if (!g_drives[static_cast<size_t>(n)].empty()) mask |= 1u << (n - 1);
    }
    return mask;
}

int hostfs_driveofpath(const char* fullpath) {
    if (!fullpath) return 0;
    std::string path = fullpath;
    // The closing slash keeps folders with a common beginning apart: "/data2/" does not start with
    // "/data/", while "/data" itself counts as inside.
    if (path.back() != '/') path += '/';
    std::lock_guard<std::mutex> hold(g_drivelock);
    int best = 0;
    size_t bestlength = 0;
    for (int n = 1; n <= 26; ++n) {
        const std::string& root = g_drives[static_cast<size_t>(n)];
        // The longest root wins: with drives at "/a/" and "/a/b/", the path "/a/b/c" belongs to
        // the second. Case counts here, so a path spelled otherwise than hostfs_fullpath gives it
        // may find no drive.
        if (!root.empty() && root.size() > bestlength && path.compare(0, root.size(), root) == 0) {
            best = n;
            bestlength = root.size();
        }
    }
    return best;
}

void hostfs_cleardrives() {
    std::lock_guard<std::mutex> hold(g_drivelock);
    for (auto& root : g_drives) root.clear();
}

int hostfs_resolve(const char* name, char* out, size_t size, int must) {
    std::string path, resolved;
    if (!host_form(name, path) || !resolve(path, must, resolved)) return 0;
    return put(resolved, out, size) ? 1 : 0;
}

int hostfs_fullpath(const char* name, char* out, size_t size) {
    std::string path, resolved;
    if (!host_form(name, path)) return 0;
    if (path.empty()) path.push_back('.');
    // Dots are removed first, so resolve sees no ".." part; HOSTFS_ANY lets through the names of
    // files yet to be made.
    if (!resolve(absolute_normal(path), HOSTFS_ANY, resolved)) return 0;
    return put(resolved, out, size) ? 1 : 0;
}

int hostfs_open(const char* name, int access, int creation, int hints) {
    char path[HOSTFS_PATHMAX];
    // Only the two creating modes let the last part be new. Case is still ignored:
    // HOSTFS_CREATE_NEW for "SAVE.DAT" beside "save.dat" resolves to the existing file, and O_EXCL
    // then refuses it instead of making a second spelling.
    const int must =
        creation == HOSTFS_CREATE_NEW || creation == HOSTFS_CREATE_ALWAYS ? HOSTFS_CREATE : HOSTFS_EXISTING;
    if (!hostfs_resolve(name, path, sizeof path, must)) return -1;
    int flags = O_CLOEXEC;
    flags |= (access & 3) == 3 ? O_RDWR : (access & 2) ? O_WRONLY : O_RDONLY;
    switch (creation) {
    case HOSTFS_CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case HOSTFS_CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case HOSTFS_TRUNCATE_EXISTING: flags |= O_TRUNC; break;
    default: break;
    }
    if (hints & HOSTFS_HINT_WRITETHROUGH) flags |= O_DSYNC;
    const int fd = ::open(path, flags, 0644);
    if (fd < 0) {
        fail_errno();
        return -1;
    }
    struct stat st;
    // The host lets a folder be opened for reading, so it has to be turned away here.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        t_lasterror = HOSTFS_ERROR_ACCESS_DENIED;
        return -1;
    }
    if (hints & HOSTFS_HINT_SEQUENTIAL) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return fd;
}

int64_t hostfs_read(int fd, void* buffer, size_t count) {
    for (;;) {
        const ssize_t n = ::read(fd, buffer, count);
        if (n >= 0) return n;
        if (errno != EINTR) return fail_errno() - 1;
    }
}

int64_t hostfs_write(int fd, const void* buffer, size_t count) {
    for (;;) {
        const ssize_t n = ::write(fd, buffer, count);
        // Only a call interrupted before it moved anything is repeated; a partial write comes back
        // as its shorter count.
        if (n >= 0) return n;
        if (errno != EINTR) return fail_errno() - 1;
    }
}

int64_t hostfs_seek(int fd, int64_t position) {
    const off_t at = ::lseek(fd, static_cast<off_t>(position), SEEK_SET);
    return at < 0 ? fail_errno() - 1 : static_cast<int64_t>(at);
}

int64_t hostfs_tell(int fd) {
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    return at < 0 ? fail_errno() - 1 : static_cast<int64_t>(at);
}

int64_t hostfs_size(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return fail_errno() - 1;
    return static_cast<int64_t>(st.st_size);
}

// Also extends: when the position lies past the end, the gap reads as zeros. The position itself
// stays.
int hostfs_setend(int fd) {
    const int64_t at = hostfs_tell(fd);
    if (at < 0) return 0;
    return ::ftruncate(fd, static_cast<off_t>(at)) == 0 ? 1 : fail_errno();
}

int hostfs_close(int fd) { return ::close(fd) == 0 ? 1 : fail_errno(); }

void* hostfs_map(int fd, size_t length, int writable) {
    if (length == 0) {
        t_lasterror = HOSTFS_ERROR_INVALID_PARAMETER;
        return nullptr;
    }
    // MAP_SHARED carries writes through to the file, so a writable mapping needs a descriptor
    // opened for both reading and writing.
    void* base = ::mmap(nullptr, length, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
    if (base == MAP_FAILED) {
        fail_errno();
        return nullptr;
    }
    return base;
}

void hostfs_unmap(void* base, size_t length) {
    if (base) ::munmap(base, length);
}

int hostfs_delete(const char* name) {
    char path[HOSTFS_PATHMAX];
    if (!hostfs_resolve(name, path, sizeof path, HOSTFS_EXISTING)) return 0;
    return ::unlink(path) == 0 ? 1 : fail_errno();
}

int hostfs_space(const char* path, HostfsSpace* out) {
    char resolved[HOSTFS_PATHMAX];
    if (!hostfs_resolve(path ? path : ".", resolved, sizeof resolved, HOSTFS_EXISTING)) return 0;
    struct statvfs vfs;
    if (::statvfs(resolved, &vfs) != 0) return fail_errno();
    // Block counts are in f_frsize units, so that unit serves as the cluster: 4096 bytes make 8
    // sectors of 512. Counts beyond 32 bits stop at the largest value instead of wrapping.
    const uint64_t fragment = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    const auto clamp = [](uint64_t v) { return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(v); };
    out->bytespersector = 512;
    out->sectorspercluster = clamp(fragment / 512 ? fragment / 512 : 1);
    out->freeclusters = clamp(vfs.f_bavail);
    out->totalclusters = clamp(vfs.f_blocks);
    return 1;
}

int hostfs_chdir(const char* name) {
    char path[HOSTFS_PATHMAX];
    if (!hostfs_resolve(name, path, sizeof path, HOSTFS_EXISTING)) return 0;
    // The current folder belongs to the whole process, so this moves relative names for every
    // thread; drive roots are absolute and stay put.
    return ::chdir(path) == 0 ? 1 : fail_errno();
}

size_t hostfs_getcwd(char* out, size_t size) {
    if (!out || size == 0 || !::getcwd(out, size)) {
        fail_errno();
        return 0;
    }
    return std::strlen(out);
}

intptr_t hostfs_findfirst(const char* pattern, HostfsFound* out) {
    std::string path;
    if (!out || !host_form(pattern, path)) return -1;
    const size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    // Using folder as both input and output works because resolve assigns out only as its last
    // step.
    if (!folder.empty() && !resolve(folder, HOSTFS_EXISTING, folder)) return -1;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) {
        fail_errno();
        return -1;
    }
    auto* search = new Search{dir, folder, last};
    if (!next_match(search, out)) {
        ::closedir(dir);
        delete search;
        // Replaces the "no more files" value next_match has just left, so an empty first search
        // reads as a missing file.
        t_lasterror = HOSTFS_ERROR_FILE_NOT_FOUND;
        return -1;
    }
    return reinterpret_cast<intptr_t>(search);
}

int hostfs_findnext(intptr_t handle, HostfsFound* out) {
    if (handle == -1 || handle == 0 || !out) {
        t_lasterror = HOSTFS_ERROR_INVALID_HANDLE;
        return 0;
    }
    return next_match(reinterpret_cast<Search*>(handle), out) ? 1 : 0;
}

void hostfs_findclose(intptr_t handle) {
    // Lets the -1 of a failed hostfs_findfirst pass. A real handle is dead after this call, since
    // its record is freed.
    if (handle == -1 || handle == 0) return;
    auto* search = reinterpret_cast<Search*>(handle);
    ::closedir(search->dir);
    delete search;
}

int hostfs_wildmatch(const char* pattern, const char* name) {
    if (!pattern || !name) return 0;
    if (glob(pattern, name)) return 1;
    // As on the game's system, "name.*" also matches "name" without an extension.
    const size_t length = std::strlen(pattern);
    // Drops the last two characters for a second try: "readme.*" becomes "readme", and "*.*"
    // becomes "*", which then matches "makefile". A name with a dot gets no second try.
    if (length >= 2 && pattern[length - 2] == '.' && pattern[length - 1] == '*' && !std::strchr(name, '.')) {
        const std::string stem(pattern, length - 2);
        return glob(stem.c_str(), name) ? 1 : 0;
    }
    return 0;
}
