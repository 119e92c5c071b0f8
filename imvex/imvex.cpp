/*
 * Picks an image format for a file and passes calls on to that format's module. IMVEX_findformat
 * opens the file and has the modules score it; the winner's index is kept in one variable shared
 * by the whole program, and the open, info, read and close calls go through the table entry at
 * that index. A format therefore has to be selected before IMVEX_open and stay selected while its
 * instance is in use. The rest serves the modules: it allocates their zeroed records and moves
 * bytes between g-files and small buffers.
 */
#include "imvex/imvex.h"

#include <algorithm>
#include <cstring>

#include "imvex/module.h"
#include "tolm/cmn/mem.h"

// The order must match the enum in imvex.h, since callers use those values as indices. The empty
// last entry ends the loops that test about, and index 0 also stands for no match.
const IMVEX_FORMAT IMVEX_formats[] = {
    IMVEX_ENTRY(NIL), IMVEX_ENTRY(BMP), IMVEX_ENTRY(JPG), IMVEX_ENTRY(TGA),
    IMVEX_ENTRY(PCX), IMVEX_ENTRY(TIF), IMVEX_FORMAT{},
};

namespace {

// Changing this also redirects later calls for instances that are already open, because the
// dispatchers do not look at the instance.
int current = 0;

// Fixed text fields: zero-filled, terminated only when shorter than the field.
void copy_text(char* out, size_t room, const char* text) {
    // A null text leaves the field as it was, so the caller clears the record first. In a field of
    // 8, ".jpeg" is followed by three zeros, while a text of eight characters gets no terminator.
    if (!text) return;
    size_t n = strnlen(text, room);
    std::memcpy(out, text, n);
    std::memset(out + n, 0, room - n);
}

// The extension of a name: from its last '.', or null.
const char* extension_of(const char* name) { return std::strrchr(name, '.'); }

bool has_extension(const IMVEX_ABOUT* about, const char* ext) {
    if (!ext) return false;
    for (const auto& slot : about->extensions) {
        // The ninth byte supplies the terminator that a full slot lacks. Empty slots are passed
        // over.
        char text[9] = {};
        std::memcpy(text, slot, 8);
        if (text[0] && IMVEX_stricmp(text, ext) == 0) return true;
    }
    return false;
}

int score_of(int index, const char* name, GFILE* file) {
    IMVEX_ABOUT* about = IMVEX_formats[index].about();
    if (!about) return 0;
    int score = 0;
    if (about->flags & IMVEX_RECOGNISES) {
        if (file) {
            score = IMVEX_formats[index].recognise(file);
            // Back to the start, so that the next module sees the file from its first byte.
            gseek(file, 0);
            // Content outweighs the name: JPEG data called "photo.dat" drops from 100 to 90 and
            // still beats weaker matches. Scores of 10 or less are left alone, so the deduction
            // cannot turn a match into none.
            if (score > 10 && !has_extension(about, name ? extension_of(name) : nullptr)) score -= 10;
        }
    } else if (name) {
        // A format without content recognition is chosen by its own name instead. The buffer holds
        // the longest field, 32 bytes, plus a terminator, and is cleared between fields so that no
        // rest of a previous one remains. A later, longer name overrides the score of an earlier
        // one.
        char text[33] = {};
        std::memcpy(text, about->shortname, sizeof about->shortname);
        if (IMVEX_stricmp(name, text) == 0) score = 50;
        std::memset(text, 0, sizeof text);
        std::memcpy(text, about->name, sizeof about->name);
        if (IMVEX_stricmp(name, text) == 0) score = 80;
        std::memset(text, 0, sizeof text);
        std::memcpy(text, about->longname, sizeof about->longname);
        if (IMVEX_stricmp(name, text) == 0) score = 95;
    }
    MEM_libfree(about);
    return score;
}

}  // namespace

int IMVEX_formatcount() {
    int n = 0;
    while (IMVEX_formats[n].about) ++n;
    return n;
}

// An index outside the table selects entry 0.
void IMVEX_setformat(int index) { current = (index < 0 || index >= IMVEX_formatcount()) ? 0 : index; }
int IMVEX_currentformat() { return current; }

int IMVEX_open(IMVEX_INSTANCE** out, GFILE* file, const char* name) {
    return IMVEX_formats[current].open(out, file, name);
}
IMVEX_INFO* IMVEX_info(IMVEX_INSTANCE* instance, int frame) {
    return IMVEX_formats[current].info(instance, frame);
}
int IMVEX_read(IMVEX_INSTANCE* instance, IMVEX_INFO* info, void* pixels, int pitch) {
    return IMVEX_formats[current].read(instance, info, pixels, pitch);
}
int IMVEX_close(IMVEX_INSTANCE* instance) { return IMVEX_formats[current].close(instance); }

// Selects the winner as well as returning it. Only a strictly higher score replaces the best, so a
// tie goes to the earlier entry, and a score of 100 ends the search.
int IMVEX_matchformat(const char* name, GFILE* file) {
    int best = 0, bestscore = 0;
    for (int i = 0; IMVEX_formats[i].about && bestscore < 100; ++i) {
        int score = score_of(i, name, file);
        if (score > bestscore) {
            best = i;
            bestscore = score;
        }
    }
    if (bestscore == 0) best = 0;
    IMVEX_setformat(best);
    return best;
}

// Tries the name as given; if that does not open and outname is present, it appends each extension
// of the recognising formats, so "logo" may open as "logo.jpg". On success the caller owns the
// open handle and must close it.
GFILE* IMVEX_findformat(const char* name, char* outname) {
    if (outname) outname[0] = 0;
    if (!name) return nullptr;
    char opened[GFILE_NAMELEN] = {};
    GFILE* file = gopen(name);
    if (file) {
        std::strncpy(opened, name, GFILE_NAMELEN - 1);
    } else if (outname) {
        size_t length = std::strlen(name);
        for (int i = 0; !file && IMVEX_formats[i].about; ++i) {
            IMVEX_ABOUT* about = IMVEX_formats[i].about();
            if (!about) continue;
            for (int slot = 0; !file && (about->flags & IMVEX_RECOGNISES) && slot < 8; ++slot) {
                const char* ext = about->extensions[slot];
                size_t extlength = strnlen(ext, 8);
                // The terminator must fit too: with a four-character extension, a name of 507
                // characters passes and one of 508 does not.
                if (extlength == 0 || length + extlength >= GFILE_NAMELEN) continue;
                std::memcpy(opened, name, length);
                std::memcpy(opened + length, ext, extlength);
                opened[length + extlength] = 0;
                file = gopen(opened);
                // A file that merely has the right extension is closed again, and the search goes
                // on.
                if (file && IMVEX_formats[i].recognise(file) == 0) {
                    gclose(file);
                    file = nullptr;
                }
                if (file) gseek(file, 0);
            }
            MEM_libfree(about);
        }
    }
    if (!file) return nullptr;
    int index = IMVEX_matchformat(opened, file);
    if (index == 0) {
        gclose(file);
        return nullptr;
    }
    IMVEX_setformat(index);
    if (outname) std::strcpy(outname, opened);
    return file;
}

// Folds only A to Z, independent of the locale. Equal strings end at their common terminator with
// 0; otherwise the sign gives the order.
int IMVEX_stricmp(const char* a, const char* b) {
    for (;; ++a, ++b) {
        int ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z') ca += 'a' - 'A';
        if (cb >= 'A' && cb <= 'Z') cb += 'a' - 'A';
        if (ca != cb || ca == 0) return ca - cb;
    }
}

IMVEX_ABOUT* IMVEX_newabout(const IMVEX_ABOUTTEXT& text) {
    auto* about = static_cast<IMVEX_ABOUT*>(MEM_liballoc(sizeof(IMVEX_ABOUT)));
    if (!about) return nullptr;
    // Must come before the copy_text calls, which skip null texts and rely on the zeros already
    // there.
    std::memset(about, 0, sizeof *about);
    std::memcpy(about->signature, text.signature, 4);
    about->size = sizeof(IMVEX_ABOUT);
    about->version = IMVEX_VERSION;
    about->flags = text.flags;
    about->defaultquality = text.quality;
    for (int i = 0; i < 2; ++i) copy_text(about->type[i], 4, text.types[i]);
    for (int i = 0; i < 8; ++i) copy_text(about->extensions[i], 8, text.extensions[i]);
    copy_text(about->credit, sizeof about->credit, "Imvex image import/export");
    copy_text(about->versiontext, sizeof about->versiontext, text.version);
    copy_text(about->shortname, sizeof about->shortname, text.shortname);
    copy_text(about->name, sizeof about->name, text.name);
    copy_text(about->longname, sizeof about->longname, text.longname);
    return about;
}

IMVEX_INFO* IMVEX_newinfo(const char* signature) {
    auto* info = static_cast<IMVEX_INFO*>(MEM_liballoc(sizeof(IMVEX_INFO)));
    if (!info) return nullptr;
    std::memset(info, 0, sizeof *info);
    // Copies exactly four characters without a terminator, so signature must have at least that
    // many.
    std::memcpy(info->signature, signature, 4);
    info->size = sizeof(IMVEX_INFO);
    info->version = IMVEX_VERSION;
    info->quality = 100;
    return info;
}

IMVEX_INSTANCE* IMVEX_newinstance(const char* signature, GFILE* file) {
    auto* instance = static_cast<IMVEX_INSTANCE*>(MEM_liballoc(sizeof(IMVEX_INSTANCE)));
    if (!instance) return nullptr;
    std::memset(instance, 0, sizeof *instance);
    std::memcpy(instance->signature, signature, 4);
    instance->size = sizeof(IMVEX_INSTANCE);
    instance->frames = 1;
    // The instance only refers to the file; IMVEX_freeinstance does not close it, which remains
    // the caller's task.
    instance->file = file;
    return instance;
}

int IMVEX_freeinstance(IMVEX_INSTANCE* instance) {
    MEM_libfree(instance);
    return 1;
}

int IMVEX_openinstance(IMVEX_INSTANCE** out, const char* signature, GFILE* file) {
    *out = IMVEX_newinstance(signature, file);
    return *out != nullptr;
}

void IMVEX_startreader(IMVEX_READER* r, GFILE* file) {
    r->file = file;
    // Equal indices mean an empty buffer. The file is not rewound, so reading starts at its
    // current position.
    r->at = r->end = 0;
    r->failed = false;
}

bool IMVEX_bytes(IMVEX_READER* r, void* out, int32_t count) {
    auto* p = static_cast<uint8_t*>(out);
    while (count > 0) {
        // IMVEX_byte is called for its refill; stepping back returns the byte it consumed, so the
        // copy below starts with it. When input runs out the result is false, though earlier bytes
        // may already be in out.
        if (r->at == r->end && IMVEX_byte(r) >= 0) --r->at;
        if (r->failed) return false;
        int32_t n = std::min(count, r->end - r->at);
        std::memcpy(p, r->buffer + r->at, size_t(n));
        r->at += n;
        p += n;
        count -= n;
    }
    return true;
}

void IMVEX_startwriter(IMVEX_WRITER* w, GFILE* file) {
    w->file = file;
    w->at = 0;
    w->failed = false;
}

bool IMVEX_flushwriter(IMVEX_WRITER* w) {
    // The failure flag stays set once raised, so one check of the final flush covers the earlier
    // ones too.
    if (w->at > 0 && gwrite(w->file, w->buffer, w->at) != w->at) w->failed = true;
    w->at = 0;
    return !w->failed;
}

void IMVEX_putbytes(IMVEX_WRITER* w, const void* bytes, int32_t count) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    // No result is given here; errors show up in the writer's failed flag, which IMVEX_flushwriter
    // reports.
    for (int32_t i = 0; i < count; ++i) IMVEX_put(w, p[i]);
}
