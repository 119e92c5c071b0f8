// The null format: it names "no format" in the table and answers 0 to everything.
#include "imvex/module.h"

// Fills a module's nine operations without touching the file or the pixels; just the about block
// carries content, and both open calls clear the caller's pointer, so a failed open leaves no
// stale instance behind.
IMVEX_ABOUT* NIL_about() {
    return IMVEX_newabout({"Nil ", 0x1000, 100, {"NIL ", "IMVX"}, {}, "1.02", "Nil", "Nil", "Nil Imvex"});
}
int NIL_recognise(GFILE*) { return 0; }
int NIL_open(IMVEX_INSTANCE** out, GFILE*, const char*) {
    if (out) *out = nullptr;
    return 0;
}
IMVEX_INFO* NIL_info(IMVEX_INSTANCE*, int) { return nullptr; }
int NIL_read(IMVEX_INSTANCE*, IMVEX_INFO*, void*, int) { return 0; }
int NIL_close(IMVEX_INSTANCE*) { return 0; }
int NIL_writeopen(IMVEX_INSTANCE** out, GFILE*, const char*, int) {
    if (out) *out = nullptr;
    return 0;
}
int NIL_write(IMVEX_INSTANCE*, const IMVEX_INFO*, const void*, int) { return 0; }
int NIL_writeclose(IMVEX_INSTANCE*) { return 0; }
