/*
 * Looks up name=value pairs in small text files and copies the value into the caller's buffer.
 * settings_find does the matching on text in memory; settings_read hands it the whole file that
 * settings_path names, and settings_readfile only the body of one section. Nothing is cached: a
 * lookup reads its file afresh, so an edit shows at the next call. Failures come back as 0 with
 * `out` untouched.
 */
#include "platform/registry/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Folds ASCII letters only, whatever the locale; other bytes must match exactly.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// [begin, end) without the blanks at either side.
void trim(const char*& begin, const char*& end) {
    while (begin < end && blank(*begin)) ++begin;
    while (end > begin && blank(end[-1])) --end;
}

// The range has no closing NUL, so the lengths are compared first; after that the loop stays
// inside both strings.
bool same_name(const char* begin, const char* end, const char* name) {
    size_t n = std::strlen(name);
    if (static_cast<size_t>(end - begin) != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (lower(begin[i]) != lower(name[i])) return false;
    return true;
}

// Failures give an empty string, which the lookups treat like a file without the name.
std::string read_file(const char* path) {
    std::string text;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) <= SETTINGS_MAXFILE) {
        text.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        // read may deliver less than asked, hence the loop. If the file shrank meanwhile, read
        // returns 0 and the resize below drops the unfilled tail.
        while (got < text.size()) {
            ssize_t n = read(fd, text.data() + got, text.size() - got);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        text.resize(got);
    }
    close(fd);
    return text;
}

}  // namespace

int settings_find(const char* text, size_t length, const char* name, char* out, size_t size) {
    if (!text || !name || !out || size == 0) return 0;
    const char* end = text + length;
    for (const char* line = text; line < end;) {
        const char* stop = static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
        if (!stop) stop = end;
        const char* begin = line;
        // Moves on before the tests below, since their `continue` would otherwise meet the same
        // line for ever.
        line = stop < end ? stop + 1 : end;
        const char* last = stop;
        trim(begin, last);
        if (begin == last || *begin == '#' || *begin == ';' || *begin == '[') continue;
        // The first '=' divides the line, so "Path=a=b" has the value "a=b".
        const char* equals =
            static_cast<const char*>(std::memchr(begin, '=', static_cast<size_t>(last - begin)));
        if (!equals) continue;
        const char* key_end = equals;
        const char* key = begin;
        trim(key, key_end);
        if (!same_name(key, key_end, name)) continue;
        const char* value = equals + 1;
        const char* value_end = last;
        trim(value, value_end);
        size_t n = static_cast<size_t>(value_end - value);
        // Ends the search as well: a later line with the same name and a shorter value is not
        // tried.
        if (n + 1 > size) return 0;  // a value that does not fit is treated as absent
        std::memcpy(out, value, n);
        out[n] = '\0';
        return 1;
    }
    return 0;
}

int settings_path(char* out, size_t size) {
    if (!out || size == 0) return 0;
    std::string path;
    const char* env = std::getenv("BALLYARD_SETTINGS");
    if (env && env[0]) {
        path = env;
    } else {
        char exe[4096];
        // readlink adds no NUL, so one byte is held back for it.
        ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n <= 0) return 0;
        exe[n] = '\0';
        path = exe;
        size_t slash = path.rfind('/');
        // "/opt/game/run" becomes "/opt/game/ballyard.ini".
        path = (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/ballyard.ini";
    }
    if (path.size() + 1 > size) return 0;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return 1;
}

int settings_read(const char* name, char* out, size_t size) {
    char path[4096];
    if (!settings_path(path, sizeof path)) return 0;
    std::string text = read_file(path);
    return settings_find(text.data(), text.size(), name, out, size);
}

int settings_readfile(const char* path, const char* section, const char* name, char* out, size_t size) {
    if (!path || !section || !name) return 0;
    const std::string text = read_file(path);
    const char* end = text.data() + text.size();
    for (const char* line = text.data(); line < end;) {
        const char* stop = static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
        if (!stop) stop = end;
        const char* begin = line;
        const char* last = stop;
        line = stop < end ? stop + 1 : end;
        trim(begin, last);
        // The length test comes first: it keeps an empty line from being dereferenced and ensures
        // the name between the brackets has no negative length.
        if (last - begin < 2 || *begin != '[' || last[-1] != ']' || !same_name(begin + 1, last - 1, section))
            continue;
        // The section runs to the next header.
        const char* finish = line;
        // settings_find skips header lines instead of stopping at them, so the text must be cut
        // here or the search would run on into the next section.
        while (finish < end) {
            const char* next =
                static_cast<const char*>(std::memchr(finish, '\n', static_cast<size_t>(end - finish)));
            const char* first = finish;
            while (first < end && blank(*first)) ++first;
            if (first < end && *first == '[') break;
            finish = next ? next + 1 : end;
        }
        // Only the first section of that name is searched; a second one further down is not
        // reached.
        return settings_find(line, static_cast<size_t>(finish - line), name, out, size);
    }
    return 0;
}
