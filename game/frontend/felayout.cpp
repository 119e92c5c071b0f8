/*
 * Parses layout text into a tree of elements and offers searches, a visible list, focus start and
 * redraw areas on that tree. FELAYOUT_Load frees the old layout, counts lines and texts to size
 * one element array and one text pool, then lets build read the text line by line. A keyword
 * chooses the element type and its field list, and indentation decides between child and sibling.
 * One static layout holds everything, so just one can be loaded at a time and a new load
 * invalidates pointers into the last. Later lookups walk the tree depth first, parents before
 * children.
 */
#include "game/frontend/felayout.h"

#include <algorithm>
#include <cstring>

#include "game/broadcast/sfx.h"
#include "game/frontend/fedirty.h"
#include "game/frontend/feinput.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/feutil.h"
#include "game/frontend/fewidget.h"
#include "game/shell/debug.h"
#include "game/shell/lang.h"
#include "tolm/cmn/mem.h"

namespace {

// What each field of a keyword's list fills.
enum Field : uint8_t {
    F_END,
    F_NAME,
    F_VISIBLE,
    F_X,
    F_Y,
    F_WIDTH,
    F_HEIGHT,
    F_ENABLED,
    F_STYLE,
    F_HELP,
    F_GROUP,
    F_SHAPESLOT,
    F_TAG,
    F_ALPHAPICTURE,
    F_ALPHA,
    F_ALTTAG,
    F_FLAG8,
    F_SHAPEPARAM,
    F_STRETCHED,
    F_COUNT,
    F_TEXTX,
    F_TEXTY,
    F_FONT,
    F_TEXT,
    F_ALIGN,
    F_STATE0,
    F_STATE1,
    F_STATE2,
    F_STATE3,
    F_EDITABLE,
    F_WRAP,
    F_LINEGAP,
    F_FILLED,
    F_COLOUR,
    F_BORDERED,
    F_BORDERROWS,
    F_BORDERCOLUMNS,
    F_BORDERCOLOUR,
    F_HEADERFONT,
    F_HEADERROWS,
    F_HEADERCOLUMNS,
    F_HEADERFILL,
    F_HEADERCOLOUR,
    F_BODYFONT,
    F_DATAROWS,
    F_DATACOLUMNS,
    F_ROWHEIGHT,
    F_EVENFILL,
    F_EVENCOLOUR,
    F_ODDFILL,
    F_ODDCOLOUR,
    F_HIGHLIGHT,
    F_EXTRA,
    F_FILENAME,
};

#define COMMON F_NAME, F_VISIBLE, F_X, F_Y, F_WIDTH, F_HEIGHT
// Each list gives the order in which values stand on a line, so inserting or moving an entry
// shifts the meaning of later values in existing layouts.
constexpr uint8_t kScreen[] = {COMMON, F_ENABLED, F_HELP, F_END};
constexpr uint8_t kOverlay[] = {COMMON, F_ENABLED, F_STYLE, F_HELP, F_END};
constexpr uint8_t kGroup[] = {COMMON, F_ENABLED, F_STYLE, F_GROUP, F_HELP, F_END};
constexpr uint8_t kShape[] = {COMMON,      F_SHAPESLOT, F_TAG,    F_ALPHAPICTURE, F_ENABLED,
                              F_STYLE,     F_ALPHA,     F_ALTTAG, F_FLAG8,        F_SHAPEPARAM,
                              F_STRETCHED, F_HELP,      F_END};
constexpr uint8_t kScroll[] = {COMMON, F_COUNT, F_ENABLED, F_STYLE, F_HELP, F_END};
constexpr uint8_t kButton[] = {COMMON, F_ENABLED, F_STYLE, F_HELP, F_END};
constexpr uint8_t kTextButton[] = {COMMON,     F_TEXTX,  F_TEXTY,  F_FONT,    F_TEXT,    F_ALIGN,
                                   F_STATE0,   F_STATE1, F_STATE2, F_STATE3,  F_ENABLED, F_STYLE,
                                   F_EDITABLE, F_HELP,   F_WRAP,   F_LINEGAP, F_END};
constexpr uint8_t kRectangle[] = {COMMON,       F_FILLED,        F_COLOUR,       F_BORDERED,
                                  F_BORDERROWS, F_BORDERCOLUMNS, F_BORDERCOLOUR, F_ENABLED,
                                  F_STYLE,      F_ALPHA,         F_HELP,         F_END};
constexpr uint8_t kFrames[] = {COMMON,  F_SHAPESLOT, F_COUNT,     F_ALPHAPICTURE, F_ENABLED,
                               F_STYLE, F_ALPHA,     F_STRETCHED, F_HELP,         F_END};
constexpr uint8_t kText[] = {COMMON,    F_TEXTX, F_TEXTY,    F_FONT, F_TEXT, F_ALIGN,   F_COLOUR,
                             F_ENABLED, F_STYLE, F_EDITABLE, F_HELP, F_WRAP, F_LINEGAP, F_END};
constexpr uint8_t kGrid[] = {COMMON,         F_HEADERFONT, F_HEADERROWS,   F_HEADERCOLUMNS, F_HEADERFILL,
                             F_HEADERCOLOUR, F_BODYFONT,   F_DATAROWS,     F_DATACOLUMNS,   F_ROWHEIGHT,
                             F_TEXTX,        F_TEXTY,      F_EVENFILL,     F_EVENCOLOUR,    F_ODDFILL,
                             F_ODDCOLOUR,    F_BORDERED,   F_BORDERCOLOUR, F_HIGHLIGHT,     F_EXTRA,
                             F_ENABLED,      F_STYLE,      F_ALPHA,        F_HELP,          F_END};
constexpr uint8_t kLoad[] = {F_FILENAME, F_END};
#undef COMMON

struct Keyword {
    const char* name;
    uint8_t type;
    const uint8_t* fields;  // null: creates nothing
};

// RB builds the same type as TB, and RX the same as TX. The comment and END entries create nothing
// but must be known, or they would be reported as unknown keywords.
constexpr Keyword kKeywords[] = {
    {"SC", FETYPE_SC, kScreen},    {"OV", FETYPE_OV, kOverlay},    {"GR", FETYPE_GR, kGroup},
    {"SH", FETYPE_SH, kShape},     {"HS", FETYPE_HS, kScroll},     {"VS", FETYPE_VS, kScroll},
    {"BU", FETYPE_BU, kButton},    {"TB", FETYPE_TB, kTextButton}, {"RB", FETYPE_TB, kTextButton},
    {"RT", FETYPE_RT, kRectangle}, {"SL", FETYPE_SL, kFrames},     {"TX", FETYPE_TX, kText},
    {"RX", FETYPE_TX, kText},      {"DG", FETYPE_DG, kGrid},       {"LS", FETYPE_LS, kLoad},
    {"LF", FETYPE_LF, kLoad},      {"#", FETYPE_COMMENT, nullptr}, {"END", FETYPE_END, nullptr},
};

// Room for seven characters and the terminator; a longer word is cut before it is looked up.
constexpr int32_t kKeywordSize = 8;
// Deeper lines than this become siblings at the deepest level, so hostile indentation
// cannot exhaust the stack.
constexpr int32_t kMaxDepth = 200;
constexpr int32_t kAudioEvery = 8;
constexpr int32_t kEditLength = 39;
// Stands in for a text id out of range, so the element still has a text.
char kMissingText[] = "E";

struct Layout {
    // One block for all elements. It does not grow while the tree is built, so child and next
    // pointers into it stay valid until the layout is freed.
    FeElement* elements;
    int32_t capacity, used;
    // Slots of FE_TEXTSLOT bytes, handed out in order and released only with the whole layout.
    char* pool;
    int32_t poolSlots, poolUsed;
    FeElement* root;
    uint32_t calls;
    FeElement* visible[FE_MAXVISIBLE];
    int32_t visibleCount;
};
Layout layout;

const Keyword* lookup(const char* word) {
    for (const Keyword& k : kKeywords)
        if (FE_CompareNames(k.name, word) == 0) return &k;
    return nullptr;
}

// A cursor at the end of the text counts as a line end too.
bool line_end(const FeCursor* c) { return c->at >= c->end || *c->at == '\r' || *c->at == '\n'; }

enum class Ends { Field, Tag, Text };

void read_field(FeCursor* c, char* out, int32_t size, Ends ends) {
    int32_t n = 0;
    auto put = [&](char ch) {
        // Characters that do not fit are dropped but still consumed, so the next field starts at
        // the right place.
        if (n < size - 1) out[n++] = ch;
    };
    while (c->at < c->end) {
        const char ch = *c->at;
        // The line break stays unread, because line_end and FELAYOUT_SkipLine need to find it.
        if (ch == '\r' || ch == '\n') break;
        ++c->at;
        // A backslash takes the next character literally, so a text can hold a comma: one\, two
        // reads as "one, two".
        if (ch == '\\') {
            if (c->at >= c->end) break;
            const char escaped = *c->at;
            // A backslash at the end of a line joins the next line to the field and skips its
            // indentation.
            if (escaped == '\r' || escaped == '\n') {
                while (c->at < c->end && (*c->at == '\r' || *c->at == '\n' || *c->at == ' ')) ++c->at;
            } else {
                put(escaped);
                ++c->at;
            }
            continue;
        }
        if (ch == ',') break;
        if (ends != Ends::Text && ch == ':') break;
        // The space ending a field is consumed. A space straight after a comma therefore gives an
        // empty field and shifts the values behind it.
        if (ends == Ends::Field && ch == ' ') break;
        put(ch);
    }
    if (size > 0) out[n] = '\0';
}

uint32_t read_colour(FeCursor* c) {
    // Separate statements keep the red, green, blue order of the text, which operands of one
    // expression would not guarantee. The values 255, 128, 0 give 0xFFFF8000.
    const uint32_t r = static_cast<uint32_t>(FELAYOUT_ParseInt(c)) & 0xFF;
    const uint32_t g = static_cast<uint32_t>(FELAYOUT_ParseInt(c)) & 0xFF;
    const uint32_t b = static_cast<uint32_t>(FELAYOUT_ParseInt(c)) & 0xFF;
    return 0xFF000000u | r << 16 | g << 8 | b;
}

void set_bits(FeElement* e, uint32_t shift, uint32_t width, int32_t v) {
    // With shift 4 and width 3 the mask is 0x70. A value of 9 keeps its low three bits and is
    // stored as 1, so neighbouring flags stay untouched.
    const uint32_t mask = ((1u << width) - 1) << shift;
    e->flags = (e->flags & ~mask) | ((static_cast<uint32_t>(v) << shift) & mask);
}

void set_flag(FeElement* e, uint32_t flag, int32_t v) {
    // Just the lowest bit counts: 1 sets the flag, 2 clears it.
    e->flags = (v & 1) ? (e->flags | flag) : (e->flags & ~flag);
}

// The next text-pool slot with a copy of text (at most 80 characters).
char* pool_copy(const char* text) {
    static char overflow[FE_TEXTSLOT];
    if (layout.poolUsed >= layout.poolSlots) {
        APP_DebugPrintf("FELAYOUT - text pool full\n");
        // Callers always get a usable pointer. This buffer is shared and lies outside the pool,
        // and it is emptied again each time.
        overflow[0] = '\0';
        return overflow;
    }
    char* slot = layout.pool + static_cast<ptrdiff_t>(layout.poolUsed++) * FE_TEXTSLOT;
    // Longer text is cut so that the terminator still fits in the slot.
    const size_t n = strnlen(text, FE_TEXTSLOT - 1);
    std::memcpy(slot, text, n);
    slot[n] = '\0';
    return slot;
}

bool in_pool(const char* text) {
    // Covers the whole pool, including unused slots and places inside a slot.
    return layout.pool != nullptr && text >= layout.pool &&
           text < layout.pool + static_cast<ptrdiff_t>(layout.poolSlots) * FE_TEXTSLOT;
}

void read_text(FeCursor* c, FeElement* e) {
    char text[FE_TEXTSLOT];
    FELAYOUT_ReadTextToken(c, text, sizeof text);
    // A token starting with 0x is an id into the language bank; other tokens are the text itself.
    if (text[0] != '0' || text[1] != 'x') {
        e->text = pool_copy(text);
        return;
    }
    const uint32_t id = FELAYOUT_ParseHex(text);
    if (id < static_cast<uint32_t>(LANG_FRONTEND_TEXTS)) {
        // Points straight into the shared bank without a copy; finish_element makes one when the
        // text can be edited.
        e->text = LANG_FrontEndTexts[id];
    } else {
        APP_DebugPrintf("FELAYOUT - text id %u of %s out of range\n", id, e->name);
        e->text = kMissingText;
    }
}

// Each case consumes the line's next value or values; a colour takes three. Numbers are cut to
// their field's type, so a count of 300 is stored as 44.
void read_field_of(FeCursor* c, FeElement* e, uint8_t field) {
    auto num = [c] { return FELAYOUT_ParseInt(c); };
    switch (field) {
    case F_NAME: FELAYOUT_ReadToken(c, e->name, sizeof e->name); break;
    case F_VISIBLE: set_flag(e, FEFLAG_VISIBLE, num()); break;
    case F_X: e->x = static_cast<int16_t>(num()); break;
    case F_Y: e->y = static_cast<int16_t>(num()); break;
    case F_WIDTH: e->width = static_cast<int16_t>(num()); break;
    case F_HEIGHT: e->height = static_cast<int16_t>(num()); break;
    case F_ENABLED: set_flag(e, FEFLAG_ENABLED, num()); break;
    case F_STYLE: set_bits(e, FEFLAG_STYLESHIFT, 3, num()); break;
    case F_HELP: e->helpId = static_cast<int16_t>(num()); break;
    case F_GROUP: set_flag(e, FEFLAG_GROUP, num()); break;
    case F_SHAPESLOT: e->shapeSlot = static_cast<int16_t>(num()); break;
    case F_TAG: {
        char tag[5];
        FELAYOUT_ReadTagToken(c, tag, sizeof tag);
        std::memcpy(e->tag, tag, 4);
        break;
    }
    case F_ALTTAG: {
        char tag[5];
        FELAYOUT_ReadTagToken(c, tag, sizeof tag);
        std::memcpy(e->altTag, tag, 4);
        break;
    }
    case F_ALPHAPICTURE: set_flag(e, FEFLAG_ALPHAPICTURE, num()); break;
    case F_ALPHA: e->alpha = static_cast<uint16_t>(num()); break;
    case F_FLAG8: set_flag(e, FEFLAG_FLAG8, num()); break;
    case F_SHAPEPARAM: e->shapeParam = static_cast<int16_t>(num()); break;
    case F_STRETCHED: set_flag(e, FEFLAG_STRETCHED, num()); break;
    case F_COUNT: e->count = static_cast<uint8_t>(num()); break;
    case F_TEXTX: e->textX = static_cast<int8_t>(num()); break;
    case F_TEXTY: e->textY = static_cast<int8_t>(num()); break;
    case F_FONT: e->font = static_cast<int8_t>(num()); break;
    case F_TEXT: read_text(c, e); break;
    case F_ALIGN: set_bits(e, FEFLAG_ALIGNSHIFT, 2, num()); break;
    case F_STATE0:
    case F_STATE1:
    case F_STATE2:
    // The index relies on the four state entries of Field being consecutive.
    case F_STATE3: e->stateColour[field - F_STATE0] = read_colour(c); break;
    case F_EDITABLE: set_flag(e, FEFLAG_EDITABLE, num()); break;
    case F_WRAP: set_flag(e, FEFLAG_WRAP, num()); break;
    case F_LINEGAP: set_bits(e, FEFLAG_LINEGAPSHIFT, 4, num()); break;
    case F_FILLED: set_flag(e, FEFLAG_FILLED, num()); break;
    case F_COLOUR: e->colour = read_colour(c); break;
    case F_BORDERED: set_flag(e, FEFLAG_BORDERED, num()); break;
    case F_BORDERROWS: e->borderRows = static_cast<uint8_t>(num()); break;
    case F_BORDERCOLUMNS: e->borderColumns = static_cast<uint8_t>(num()); break;
    case F_BORDERCOLOUR: e->borderColour = read_colour(c); break;
    case F_HEADERFONT: e->headerFont = static_cast<int8_t>(num()); break;
    case F_HEADERROWS: e->headerRows = static_cast<int16_t>(num()); break;
    case F_HEADERCOLUMNS: e->headerColumns = static_cast<int16_t>(num()); break;
    case F_HEADERFILL: e->headerFill = static_cast<uint8_t>(num()); break;
    case F_HEADERCOLOUR: e->headerColour = read_colour(c); break;
    case F_BODYFONT: e->bodyFont = static_cast<int8_t>(num()); break;
    case F_DATAROWS: e->dataRows = static_cast<int16_t>(num()); break;
    case F_DATACOLUMNS: e->dataColumns = static_cast<int16_t>(num()); break;
    case F_ROWHEIGHT: e->rowHeight = static_cast<uint8_t>(num()); break;
    case F_EVENFILL: e->evenRowFill = static_cast<uint8_t>(num()); break;
    case F_EVENCOLOUR: e->evenRowColour = read_colour(c); break;
    case F_ODDFILL: e->oddRowFill = static_cast<uint8_t>(num()); break;
    case F_ODDCOLOUR: e->oddRowColour = read_colour(c); break;
    case F_HIGHLIGHT: e->highlightColour = read_colour(c); break;
    case F_EXTRA: e->extraColour = read_colour(c); break;
    case F_FILENAME: FELAYOUT_ReadToken(c, e->fileName, sizeof e->fileName); break;
    default: break;
    }
}

// Expects the zeroed memory from FELAYOUT_Load and sets just the defaults that are not zero. A
// null result ends the build.
FeElement* new_element(uint8_t type) {
    if (layout.used >= layout.capacity) {
        APP_DebugPrintf("FELAYOUT - element array full\n");
        return nullptr;
    }
    FeElement* e = &layout.elements[layout.used++];
    e->type = type;
    e->shapeSlot = -1;
    e->helpId = -1;
    e->font = -1;
    e->flags = FEFLAG_DIRTY;
    // The grid fonts get -1 only here, so in other types they stay 0.
    if (type == FETYPE_DG) e->bodyFont = e->headerFont = -1;
    return e;
}

// Runs after the fields are read, because the grid needs the final counts and the navigation code
// the name and enabled flag.
void finish_element(FeElement* e) {
    if (e->type == FETYPE_DG) {
        e->grid = FELAYOUT_NewDataGrid(e);
    } else {
        e->grid = nullptr;
    }
    // FEELEM_SetFocus copies this into the input state, which makes a held mouse button repeat on
    // bars.
    if (e->type == FETYPE_HS || e->type == FETYPE_VS) e->value = 1;
    FELAYOUT_SetNavCode(e);
    // An edited text must not change the shared front-end bank.
    if ((e->flags & FEFLAG_EDITABLE) && e->text != nullptr && !in_pool(e->text)) e->text = pool_copy(e->text);
}

int32_t peek_indent(const FeCursor* c) {
    // Works on a copy, so the line can still be read from its start.
    FeCursor look = *c;
    int32_t n = 0;
    char first = 0;
    FELAYOUT_MeasureIndent(&look, &n, &first);
    return n;
}

// Comment lines, empty lines and lines with an unknown keyword create nothing.
bool skippable(const FeCursor* c) {
    FeCursor look = *c;
    int32_t n = 0;
    char first = 0;
    FELAYOUT_MeasureIndent(&look, &n, &first);
    // The end of the text is not skippable; build checks for it itself.
    if (look.at >= look.end) return false;
    if (first == '#' || first == '\r' || first == '\n') return true;
    char word[kKeywordSize];
    FELAYOUT_ReadToken(&look, word, sizeof word);
    if (lookup(word) != nullptr) return false;
    APP_DebugPrintf("FELAYOUT - unknown keyword %s\n", word);
    return true;
}

void skip_comments(FeCursor* c) {
    while (c->at < c->end && skippable(c)) FELAYOUT_SkipLine(c);
}

void service_audio() {
    // Updates sound on every eighth pass, so that it is also served while a long layout is being
    // read.
    if (++layout.calls % kAudioEvery == 0) SFX_Update();
}

// The line at the cursor and the following lines of its level; siblings are taken in a
// loop rather than by recursion so that long layouts need no deep stack.
int32_t build(FeCursor* c, FeElement** link, int32_t depth) {
    // Returns -1 when the whole build has to stop and 0 when the next line belongs to an outer
    // level. Indents 0, 2, 2, 0 give a root, two children and a sibling of the root: the inner
    // call returns 0 at the last line, and the outer loop continues with it.
    for (;;) {
        service_audio();
        int32_t n = 0;
        char first = 0;
        // Measured again for each line, so a leading comment's indent has no effect on the element
        // after it.
        FELAYOUT_MeasureIndent(c, &n, &first);
        if (c->at >= c->end) return -1;  // a layout without END ends with its text
        char word[kKeywordSize];
        FELAYOUT_ReadToken(c, word, sizeof word);
        const Keyword* k = first == '#' ? nullptr : lookup(word);
        if (k == nullptr && first != '#' && first != '\r' && first != '\n')
            APP_DebugPrintf("FELAYOUT - unknown keyword %s\n", word);
        FeElement* e = nullptr;
        if (k != nullptr && k->fields != nullptr) {
            e = new_element(k->type);
            if (e != nullptr) {
                *link = e;
                FELAYOUT_ParseFields(c, e, k->fields, k->type);
            }
        }
        // Drops values beyond the field list, and the line break.
        FELAYOUT_SkipLine(c);
        if (k != nullptr && k->type == FETYPE_END) return -1;
        if (k == nullptr || k->fields == nullptr) continue;  // comment: same link
        // The element array is full, so the tree built so far is kept and the rest is not read.
        if (e == nullptr) return -1;

        skip_comments(c);
        if (c->at >= c->end) return -1;
        int32_t m = peek_indent(c);
        // A deeper line is the first child; the inner call reads all lines of that level before it
        // returns.
        if (m > n && depth < kMaxDepth) {
            const int32_t r = build(c, &e->child, depth + 1);
            if (r < 0) return r;
            // The inner call moved the cursor, so the indent has to be taken from the line where
            // it stopped.
            m = peek_indent(c);
        } else if (m > n) {
            m = n;
        }
        // A line that goes back has to match the indent of an open level. With indents 0, 4, 2 no
        // level fits the 2, and the outermost call ends the build.
        if (m != n) return 0;
        link = &e->next;
    }
}

// Tests an element, then its children, then its next sibling, so start's later siblings are
// searched as well. The matcher is passed by reference, so a counter in it runs on across the
// recursion.
template <typename Match>
FeElement* walk(FeElement* e, Match& match) {
    for (; e != nullptr; e = e->next) {
        if (match(e)) return e;
        if (FeElement* found = walk(e->child, match)) return found;
    }
    return nullptr;
}

void append_visible(FeElement* e) {
    for (; e != nullptr; e = e->next) {
        // Skips the children as well, so an invisible parent hides its whole subtree.
        if (!(e->flags & FEFLAG_VISIBLE)) continue;
        if (layout.visibleCount >= FE_MAXVISIBLE) {
            APP_DebugPrintf("FELAYOUT - visible list full at %d elements\n", FE_MAXVISIBLE);
            return;
        }
        layout.visible[layout.visibleCount++] = e;
        append_visible(e->child);
        // Once a child fills the list, the remaining siblings are not visited.
        if (layout.visibleCount >= FE_MAXVISIBLE && e->next != nullptr) return;
    }
}

struct Box {
    int32_t x0, y0, x1, y1;  // x1, y1 exclusive
    void cover(const FeElement* e) {
        x0 = std::min<int32_t>(x0, e->x);
        y0 = std::min<int32_t>(y0, e->y);
        // One more pixel is covered at the right and bottom: x = 10 with width 5 gives 16 as the
        // exclusive edge.
        x1 = std::max<int32_t>(x1, e->x + e->width + 1);
        y1 = std::max<int32_t>(y1, e->y + e->height + 1);
    }
};

void cover_subtree(Box& box, const FeElement* e) {
    for (; e != nullptr; e = e->next) {
        // LS and LF lines carry only a file name, so their place is 0, 0 and would stretch the box
        // to the origin. Their children still count.
        if (e->type != FETYPE_LS && e->type != FETYPE_LF) box.cover(e);
        cover_subtree(box, e->child);
    }
}

}  // namespace

// Only spaces count as indentation. The cursor is left on the first other character, which is
// reported as 0 at the end of the text.
void FELAYOUT_MeasureIndent(FeCursor* cursor, int32_t* count, char* first) {
    int32_t n = 0;
    while (cursor->at < cursor->end && *cursor->at == ' ') {
        ++cursor->at;
        ++n;
    }
    *count = n;
    *first = cursor->at < cursor->end ? *cursor->at : '\0';
}

// Ends at a comma, colon, space or line end, which suits keywords, names and numbers.
void FELAYOUT_ReadToken(FeCursor* cursor, char* out, int32_t size) {
    read_field(cursor, out, size, Ends::Field);
}
// A tag may contain spaces, so just a comma, colon or line end closes it.
void FELAYOUT_ReadTagToken(FeCursor* cursor, char* out, int32_t size) {
    read_field(cursor, out, size, Ends::Tag);
}
// Text may contain spaces and colons; a comma inside it needs a backslash.
void FELAYOUT_ReadTextToken(FeCursor* cursor, char* out, int32_t size) {
    read_field(cursor, out, size, Ends::Text);
}

int32_t FELAYOUT_ParseInt(FeCursor* cursor) {
    char token[32];
    FELAYOUT_ReadToken(cursor, token, sizeof token);
    const char* p = token;
    const bool negative = *p == '-';
    if (negative) ++p;
    // Unsigned arithmetic makes a number that is too long wrap instead of overflowing a signed
    // value. An empty field gives 0, and reading stops at the first other character, so 12a is 12.
    uint32_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) v = v * 10 + static_cast<uint32_t>(*p - '0');
    return static_cast<int32_t>(negative ? 0u - v : v);
}

uint32_t FELAYOUT_ParseHex(const char* text) {
    uint32_t v = 0;
    // Skips the first two characters unchecked, so the caller must have seen the 0x. Letters count
    // in lower case only, and other characters are passed over without shifting.
    for (const char* p = text + 2; *p != '\0'; ++p) {
        if (*p >= '0' && *p <= '9') {
            v = v << 4 | static_cast<uint32_t>(*p - '0');
        } else if (*p >= 'a' && *p <= 'f') {
            v = v << 4 | static_cast<uint32_t>(*p - 'a' + 10);
        }
    }
    return v;
}

void FELAYOUT_SkipLine(FeCursor* cursor) {
    while (cursor->at < cursor->end && *cursor->at != '\r' && *cursor->at != '\n') ++cursor->at;
    // A carriage return with a line feed is one line end, and either alone is one too. Without the
    // pair check each such line would leave an empty one behind.
    if (cursor->at < cursor->end && *cursor->at == '\r') {
        ++cursor->at;
        if (cursor->at < cursor->end && *cursor->at == '\n') ++cursor->at;
    } else if (cursor->at < cursor->end) {
        ++cursor->at;
    }
}

void FELAYOUT_SetNavCode(FeElement* element) {
    static constexpr struct {
        const char* name;
        uint32_t code;
    } kNamed[] = {{"SU", FENAV_UP},    {"SD", FENAV_DOWN},   {"SL", FENAV_LEFT},
                  {"SR", FENAV_RIGHT}, {"BACK", FENAV_BACK}, {"FORWARD", FENAV_FORWARD}};
    for (const auto& n : kNamed) {
        // A special name gets its code even when the element is disabled.
        if (FE_CompareNames(element->name, n.name) == 0) {
            element->navCode = n.code;
            return;
        }
    }
    // The enabled flag is read only now, so changing it later needs another call to update the
    // code.
    element->navCode = (element->flags & FEFLAG_ENABLED) ? uint32_t{FENAV_ACTIVATE} : 0u;
}

void FELAYOUT_ParseFields(FeCursor* cursor, FeElement* element, const uint8_t* fields, uint8_t type) {
    element->type = type;
    // A short line is allowed: fields without a value keep their defaults, and the element is
    // still finished.
    for (const uint8_t* f = fields; *f != F_END && !line_end(cursor); ++f) read_field_of(cursor, element, *f);
    finish_element(element);
}

FeDataGrid* FELAYOUT_NewDataGrid(FeElement* element) {
    // Counts beyond the grid's design are cut to 64 columns and 32 rows.
    element->headerColumns =
        static_cast<int16_t>(std::clamp<int32_t>(element->headerColumns, 0, FE_GRIDCOLUMNS));
    // Header columns are clamped first and data columns get what is left: 4 header and 64 data
    // columns become 4 and 60.
    element->dataColumns = static_cast<int16_t>(
        std::clamp<int32_t>(element->dataColumns, 0, FE_GRIDCOLUMNS - element->headerColumns));
    element->headerRows = static_cast<int16_t>(std::clamp<int32_t>(element->headerRows, 0, FE_GRIDROWS));
    element->dataRows =
        static_cast<int16_t>(std::clamp<int32_t>(element->dataRows, 0, FE_GRIDROWS - element->headerRows));
    const int32_t columns = element->headerColumns + element->dataColumns;
    const int32_t rows = element->headerRows + element->dataRows;
    // Grid, columns and cells share one block in that order, so FELAYOUT_FreeLayout releases a
    // grid with a single free.
    const size_t bytes = sizeof(FeDataGrid) + sizeof(FeGridColumn) * static_cast<size_t>(columns) +
                         sizeof(FeGridCell) * static_cast<size_t>(columns * rows);
    auto* block = static_cast<uint8_t*>(MEM_alloc("FE DATAGRID", static_cast<int32_t>(bytes), 0));
    // The element then has no grid, which the code that frees the layout allows for.
    if (block == nullptr) return nullptr;
    std::memset(block, 0, bytes);
    auto* grid = reinterpret_cast<FeDataGrid*>(block);
    auto* column = reinterpret_cast<FeGridColumn*>(block + sizeof(FeDataGrid));
    auto* cell = reinterpret_cast<FeGridCell*>(column + columns);
    for (int32_t c = 0; c < columns; ++c) {
        grid->columns[c] = &column[c];
        // Cells lie column by column: with 10 rows, row 3 of column 2 is cell 23 of the block.
        for (int32_t r = 0; r < rows; ++r) column[c].cells[r] = cell++;
    }
    // The clamps above keep both counts small enough for the narrow type.
    grid->columnCount = static_cast<int8_t>(columns);
    grid->rowCount = static_cast<int8_t>(rows);
    // Scrolling starts directly behind the headers.
    grid->firstColumn = grid->headerColumns = static_cast<int8_t>(element->headerColumns);
    grid->firstRow = grid->headerRows = static_cast<int8_t>(element->headerRows);
    return grid;
}

int32_t FELAYOUT_ParseElement(FeCursor* cursor, FeElement** link) { return build(cursor, link, 0); }

void FELAYOUT_FreeLayout() {
    // The grids go first, because their pointers are stored in the element array freed below.
    for (int32_t i = 0; i < layout.used; ++i) {
        FeElement& e = layout.elements[i];
        if (e.type == FETYPE_DG && e.grid != nullptr) MEM_free(e.grid);
    }
    if (layout.elements != nullptr) MEM_free(layout.elements);
    if (layout.pool != nullptr) MEM_free(layout.pool);
    // Cleared pointers and counts make a second call harmless, and the lookups then find an empty
    // layout.
    layout.elements = nullptr;
    layout.pool = nullptr;
    layout.capacity = layout.used = layout.poolSlots = layout.poolUsed = 0;
    layout.root = nullptr;
    layout.visibleCount = 0;
    // Focus, hover and input layer point into the freed elements and must not outlive them.
    FE_focus = FeFocusState{};
}

void FELAYOUT_Load(const char* text, FeElement** root, int32_t length) {
    FELAYOUT_FreeLayout();
    *root = nullptr;
    // Missing text or a negative length is loaded as an empty layout, which leaves the root null.
    if (text == nullptr || length < 0) length = 0;
    const FeCursor all{text, text + length};

    int32_t lines = 0, texts = 0;
    for (FeCursor c = all; c.at < c.end; FELAYOUT_SkipLine(&c)) {
        // Blank lines and indented comments are counted too. The count just has to be enough,
        // since an element uses at least one line.
        if (*c.at != '#') ++lines;
        FeCursor k = c;
        int32_t n = 0;
        char first = 0;
        char word[kKeywordSize];
        FELAYOUT_MeasureIndent(&k, &n, &first);
        FELAYOUT_ReadToken(&k, word, sizeof word);
        const Keyword* kw = lookup(word);
        // Just these types read a text, and each such element takes at most one pool slot: its own
        // text, or the copy of a bank text that can be edited.
        if (kw != nullptr && (kw->type == FETYPE_TB || kw->type == FETYPE_TX)) ++texts;
    }

    const int32_t elementBytes = (lines + 1) * static_cast<int32_t>(sizeof(FeElement));
    const int32_t poolBytes = (texts + 1) * FE_TEXTSLOT;
    layout.elements = static_cast<FeElement*>(MEM_alloc("FELAYSTRUCTS", elementBytes, 0));
    layout.pool = static_cast<char*>(MEM_alloc("FEtxtstrings", poolBytes, 0));
    if (layout.elements == nullptr || layout.pool == nullptr) {
        // Releases whichever of the two blocks was allocated.
        FELAYOUT_FreeLayout();
        return;
    }
    // new_element relies on this: fields missing from a line must read as 0 and links as null.
    std::memset(layout.elements, 0, static_cast<size_t>(elementBytes));
    std::memset(layout.pool, 0, static_cast<size_t>(poolBytes));
    layout.capacity = lines + 1;
    layout.poolSlots = texts + 1;

    FeCursor c = all;
    // The root pointer itself is the first link, so the first element created becomes the root.
    build(&c, root, 0);
    layout.root = *root;

    FE_focus.editing = nullptr;
    FE_focus.pressed = nullptr;
    // Pointer input starts with the whole layout until a smaller layer is chosen.
    FE_focus.inputLayer = *root;
    FE_SetInputFilter(0);
    FE_SetTextMaxLength(kEditLength);
}

FeElement* FELAYOUT_Root() { return layout.root; }
int32_t FELAYOUT_ElementCapacity() { return layout.capacity; }
int32_t FELAYOUT_ElementsUsed() { return layout.used; }
int32_t FELAYOUT_TextSlotsUsed() { return layout.poolUsed; }
int32_t FELAYOUT_OwnsText(const char* text) {
    // Only a slot's start has the whole slot behind it.
    return in_pool(text) && (text - layout.pool) % FE_TEXTSLOT == 0 ? 1 : 0;
}

FeElement* FELAYOUT_FindByName(FeElement* start, const char* name) {
    if (name == nullptr) return nullptr;
    auto match = [name](const FeElement* e) { return FE_CompareNames(e->name, name) == 0; };
    return walk(start, match);
}

FeElement* FELAYOUT_FindBySlotName(FeElement* start, int32_t slot) {
    return FELAYOUT_FindByName(start, FE_GetSlotName(slot));
}

FeElement* FELAYOUT_NthElement(FeElement* start, int32_t n) {
    // Counts down once per visited element: 0 is start itself, 1 its first child or, without one,
    // its next sibling.
    auto match = [&n](const FeElement*) { return n-- == 0; };
    return walk(start, match);
}

FeElement* FELAYOUT_FindNthByName(FeElement* start, const char* name, int32_t n) {
    if (name == nullptr) return nullptr;
    auto match = [&](const FeElement* e) {
        // The count goes down only on a name match, because the left side is tested first; n = 1
        // finds the second match. An empty name matches every element.
        return (name[0] == '\0' || FE_CompareNames(e->name, name) == 0) && n-- == 0;
    };
    return walk(start, match);
}

FeElement* FELAYOUT_FindNthByType(FeElement* start, int32_t type, int32_t n) {
    // Type -1 accepts every element, which makes n a plain position in the walk.
    auto match = [&](const FeElement* e) { return (type == -1 || e->type == type) && n-- == 0; };
    return walk(start, match);
}

void FELAYOUT_BuildVisibleList(FeElement* root) {
    // The list is a snapshot: after visibility changes it has to be built again.
    layout.visibleCount = 0;
    append_visible(root);
}

int32_t FELAYOUT_VisibleCount() { return layout.visibleCount; }

FeElement* FELAYOUT_VisibleElement(int32_t index) {
    return index >= 0 && index < layout.visibleCount ? layout.visible[index] : nullptr;
}

FeElement* FE_FocusFirst(FeElement* start) {
    for (FeElement* e = start; e != nullptr; e = e->next) {
        if (!(e->flags & FEFLAG_VISIBLE)) continue;
        // An enabled parent is chosen before its children; a visible but disabled one is searched
        // for a child that can take focus.
        if (e->flags & FEFLAG_ENABLED) {
            // Sets the focus without updating help or button repeat, which FEELEM_SetFocus does.
            // If nothing fits, the old focus stays.
            FE_TakeFocus(e);
            return e;
        }
        if (FeElement* found = FE_FocusFirst(e->child)) return found;
    }
    return nullptr;
}

void FEELEM_InvalidateArea(FeElement* element) {
    if (element == nullptr) return;
    Box box{element->x, element->y, element->x + element->width + 1, element->y + element->height + 1};
    // Children may reach beyond their parent, so the box grows to hold the whole subtree,
    // invisible elements included.
    cover_subtree(box, element->child);
    // The box keeps exclusive right and bottom edges, so the differences are the width and height.
    FE_AddDirtyRect(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
}

void FE_InvalidateAreaOf(int32_t slot) { FEELEM_InvalidateArea(FE_GetElement(slot)); }
