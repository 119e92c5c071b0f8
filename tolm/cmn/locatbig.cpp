/*
 * Finds entries of an archive by name or by position in a directory that has one of two header
 * forms. The lookups all end in walk, which opens the directory and steps through its
 * variable-length entries from the start on each call, as nothing is cached. Functions ending in
 * "in" take the number of bytes available; their counterparts pass BIG_UNBOUNDED and rely on the
 * header's own size. Names and data are answered as pointers into the caller's memory, apart from
 * the name copied by BIG_entrynamein.
 */
#include "tolm/cmn/locatbig.h"

#include <cstring>
#include <string>

#include "tolm/cmn/abort.h"
#include "tolm/cmn/maths.h"

namespace {

// The directory as the walk sees it: where entries start, how big their fixed part
// is and where the walk must stop.
struct Directory {
    const uint8_t* base;
    size_t first;
    // An entry is an offset, a size and a NUL-terminated name; this counts the two numbers, 6
    // bytes in the first form and 8 in the second.
    size_t fixed;
    int fieldbytes;
    // One past the last byte the walk may read.
    size_t end;
};

// Leaves `d` unset when the header is not recognised, so it may be used only after a true answer.
bool open_directory(const void* dir, size_t bytes, Directory& d) {
    const int type = BIG_headertypein(dir, bytes);
    if (type == 0) return false;
    // Passing through uint32_t keeps a size with its top bit set from being sign-extended into an
    // enormous size_t.
    const size_t size = static_cast<size_t>(static_cast<uint32_t>(BIG_headersizein(dir, bytes)));
    d.base = static_cast<const uint8_t*>(dir);
    d.first = type == 1 ? sizeof(BIG_Header) : sizeof(BIG_Header2);
    d.fieldbytes = type == 1 ? 3 : 4;
    d.fixed = 2 * static_cast<size_t>(d.fieldbytes);
    // The smaller of the stated size and the bytes at hand, so neither a cut-off directory nor an
    // overstated header leads the walk too far.
    d.end = size < bytes ? size : bytes;
    return true;
}

// Ignores case for the letters A to Z only, whatever the locale. The query comes with a length and
// needs no NUL, which lets BIG_locatemanyin pass pieces of its list directly.
bool same_name(const char* a, size_t length, const char* query, size_t querylength) {
    if (length != querylength) return false;
    for (size_t i = 0; i < length; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(query[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// The walk: by name (name non-null, `length` bytes) or by position. Every read stays
// below the directory's end; an entry whose data leaves the archive is not found.
const char* walk(const void* dir, size_t bytes, size_t archivebytes, const char* name, size_t length,
                 int32_t index, uint32_t* offset, uint32_t* size) {
    // Cleared first, so every miss leaves zeros behind. Either pointer may be null.
    if (offset) *offset = 0;
    if (size) *size = 0;
    Directory d;
    if (!open_directory(dir, bytes, d)) return nullptr;
    size_t at = d.first;
    // Needs more than the fixed part left, so that at least one byte of name can be read. The
    // entry count in the header plays no part; the end of the directory stops the walk.
    for (int32_t position = 0; at < d.end && d.end - at > d.fixed; ++position) {
        const char* entryname = reinterpret_cast<const char*>(d.base + at + d.fixed);
        const void* nul = std::memchr(entryname, 0, d.end - at - d.fixed);
        // A name without its NUL gives no place for the next entry to start, so the walk gives up.
        if (!nul) return nullptr;
        const size_t namelength = static_cast<size_t>(static_cast<const char*>(nul) - entryname);
        // A name takes precedence and the index is then ignored. The first match wins, and a
        // negative index never matches.
        const bool match = name ? same_name(entryname, namelength, name, length) : position == index;
        if (match) {
            const uint32_t o = BYTES_getbe(d.base + at, d.fieldbytes);
            const uint32_t s = BYTES_getbe(d.base + at + d.fieldbytes, d.fieldbytes);
            // Added in 64 bits because two 32-bit values can wrap: 0xFFFFFFF0 + 0x20 would come
            // out as 0x10 and pass. A failing match ends the search without trying later entries.
            if (static_cast<uint64_t>(o) + s > archivebytes) return nullptr;
            if (offset) *offset = o;
            if (size) *size = s;
            return entryname;
        }
        // Steps over the numbers, the name and its NUL: "car.fsh" in the second form takes 8 + 7 +
        // 1 = 16 bytes.
        at += d.fixed + namelength + 1;
    }
    return nullptr;
}

// Offset 0 is the archive's own header, so it counts as no data.
void* data_at(const void* archive, uint32_t offset) {
    if (offset == 0) return nullptr;
    return const_cast<uint8_t*>(static_cast<const uint8_t*>(archive) + offset);
}

void report_missing(const char* name, int32_t index) {
    if (!SYS_reporterrors) return;
    if (name) {
        SYS_ABORT("BIG_locateentry: ENTRY \"%s\" NOT FOUND\n", name);
    } else {
        SYS_ABORT("BIG_locateentry: ENTRY #%d NOT FOUND\n", static_cast<int>(index));
    }
}

}  // namespace

// The length is tested before the bytes are touched, and a nonzero answer tells the other
// functions that the whole header can be read.
int BIG_headertypein(const void* dir, size_t bytes) {
    if (!dir) return 0;
    const uint8_t* p = static_cast<const uint8_t*>(dir);
    if (bytes >= sizeof(BIG_Header2) && std::memcmp(p, "BIGF", 4) == 0) return 2;
    if (bytes >= sizeof(BIG_Header) && p[0] == 0xC0 && p[1] == 0xFB) return 1;
    return 0;
}

int32_t BIG_headersizein(const void* dir, size_t bytes) {
    const uint8_t* p = static_cast<const uint8_t*>(dir);
    switch (BIG_headertypein(dir, bytes)) {
    // The stored number leaves out the four bytes up to its own end: 0x0100 means 256 + 4 = 260.
    case 1: return static_cast<int32_t>(BYTES_getbe(p + 2, 2) + 4);
    case 2: return static_cast<int32_t>(BYTES_getbe(p + 12, 4));
    default: return 0;
    }
}

// The count as the header states it, not checked against the entries present.
int32_t BIG_entrycountin(const void* dir, size_t bytes) {
    const uint8_t* p = static_cast<const uint8_t*>(dir);
    switch (BIG_headertypein(dir, bytes)) {
    case 1: return static_cast<int32_t>(BYTES_getbe(p + 4, 2));
    case 2: return static_cast<int32_t>(BYTES_getbe(p + 8, 4));
    default: return 0;
    }
}

const char* BIG_findentryin(const void* dir, size_t bytes, size_t archivebytes, const char* name,
                            int32_t index, uint32_t* offset, uint32_t* size) {
    return walk(dir, bytes, archivebytes, name, name ? std::strlen(name) : 0, index, offset, size);
}

// Same search as BIG_findentryin, but a miss is reported when SYS_reporterrors is set.
const char* BIG_locateentryin(const void* dir, size_t bytes, size_t archivebytes, const char* name,
                              int32_t index, uint32_t* offset, uint32_t* size) {
    const char* found = BIG_findentryin(dir, bytes, archivebytes, name, index, offset, size);
    if (!found) report_missing(name, index);
    return found;
}

void* BIG_entrydatain(const void* archive, size_t bytes, const char* name) {
    // Without this test a null name would select by position and answer the first entry.
    if (!name) return nullptr;
    uint32_t offset = 0;
    // The archive is in memory as a whole, so one size bounds both the directory and the data.
    if (!BIG_findentryin(archive, bytes, bytes, name, 0, &offset, nullptr)) return nullptr;
    return data_at(archive, offset);
}

void* BIG_entrydatabyindexin(const void* archive, size_t bytes, int32_t index) {
    uint32_t offset = 0;
    if (!BIG_findentryin(archive, bytes, bytes, nullptr, index, &offset, nullptr)) return nullptr;
    return data_at(archive, offset);
}

char* BIG_entrynamein(const void* dir, size_t bytes, int32_t index, char* buffer, size_t buffersize) {
    if (!buffer || buffersize == 0) return nullptr;
    // Emptied before the search, so a failure leaves an empty string and not old text.
    buffer[0] = 0;
    // Only the directory has to be in memory, so the entry's data is not held against an archive
    // size.
    const char* name = BIG_findentryin(dir, bytes, BIG_UNBOUNDED, nullptr, index, nullptr, nullptr);
    if (!name) return nullptr;
    // The name ends inside the directory: the walk found its NUL.
    const size_t length = std::strlen(name);
    // A name that does not fit with its NUL is refused, not cut: 8 characters need a buffer of 9.
    if (length >= buffersize) return nullptr;
    std::memcpy(buffer, name, length + 1);
    return buffer;
}

// Fills one slot per comma-separated part, in order, so `results` needs room for one pointer more
// than there are commas. "a.fsh,b.fsh" fills two; a missing entry leaves null in its slot and the
// rest go on. Spaces around a comma belong to the name.
void BIG_locatemanyin(const void* archive, size_t bytes, const char* names, void** results) {
    if (!names || !results) return;
    for (const char* at = names;; ++results) {
        const char* comma = std::strchr(at, ',');
        const size_t length = comma ? static_cast<size_t>(comma - at) : std::strlen(at);
        uint32_t offset = 0;
        *results = nullptr;
        if (walk(archive, bytes, bytes, at, length, 0, &offset, nullptr)) {
            *results = data_at(archive, offset);
        }
        if (!*results && SYS_reporterrors) {
            // The part runs on into the rest of the list, so it is copied to get the NUL that %s
            // needs.
            const std::string name(at, length);
            SYS_ABORT("BIG_locatemany - FILE NOT FOUND '%s'\n", name.c_str());
        }
        if (!comma) break;
        at = comma + 1;
    }
}

// From here on the caller vouches for the memory: `dir` must point to a complete directory, as the
// header alone limits the reading.
int BIG_headertype(const void* dir) { return BIG_headertypein(dir, BIG_UNBOUNDED); }
int32_t BIG_headersize(const void* dir) { return BIG_headersizein(dir, BIG_UNBOUNDED); }
int32_t BIG_entrycount(const void* dir) { return BIG_entrycountin(dir, BIG_UNBOUNDED); }

const char* BIG_findentry(const void* dir, const char* name, int32_t index, uint32_t* offset,
                          uint32_t* size) {
    return BIG_findentryin(dir, BIG_UNBOUNDED, BIG_UNBOUNDED, name, index, offset, size);
}

const char* BIG_locateentry(const void* dir, const char* name, int32_t index, uint32_t* offset,
                            uint32_t* size) {
    return BIG_locateentryin(dir, BIG_UNBOUNDED, BIG_UNBOUNDED, name, index, offset, size);
}

// Answers 0 for a null name and for a miss alike.
uint32_t BIG_entryoffset(const void* dir, const char* name) {
    if (!name) return 0;
    uint32_t offset = 0;
    BIG_findentry(dir, name, 0, &offset, nullptr);
    return offset;
}

// With no archive size known, an entry's offset and size are not held against the real length of
// the archive.
void* BIG_entrydata(const void* archive, const char* name) {
    return BIG_entrydatain(archive, BIG_UNBOUNDED, name);
}

void* BIG_entrydatabyindex(const void* archive, int32_t index) {
    return BIG_entrydatabyindexin(archive, BIG_UNBOUNDED, index);
}

char* BIG_entryname(const void* dir, int32_t index, char* buffer, size_t buffersize) {
    return BIG_entrynamein(dir, BIG_UNBOUNDED, index, buffer, buffersize);
}

void BIG_locatemany(const void* archive, const char* names, void** results) {
    BIG_locatemanyin(archive, BIG_UNBOUNDED, names, results);
}
