#pragma once
// Front-end layouts: ".fel" text, one element a line with indentation giving the tree,
// parsed into one element array and a text pool that live until the screen is unloaded.
// These records live only in memory; their links and handlers are pointers.
#include <cstdint>

#include "tolm/cmn/loadshp.h"

enum : uint8_t {
    FETYPE_SC = 0,   // screen
    FETYPE_OV = 1,   // overlay
    FETYPE_GR = 2,   // group
    FETYPE_SH = 3,   // shape
    FETYPE_HS = 4,   // horizontal scroll bar
    FETYPE_VS = 5,   // vertical scroll bar
    FETYPE_BU = 6,   // button
    FETYPE_TB = 7,   // text button (and RB)
    FETYPE_RT = 8,   // rectangle
    FETYPE_SL = 9,   // multi-frame shape
    FETYPE_TX = 10,  // text (and RX)
    FETYPE_DG = 11,  // data grid
    FETYPE_LS = 12,  // load a shape file
    FETYPE_LF = 13,  // load a font
    FETYPE_COMMENT = 14,
    FETYPE_END = 15,
};

enum : uint32_t {
    FEFLAG_ALPHAPICTURE = 1u << 0,
    FEFLAG_EDITABLE = 1u << 1,
    FEFLAG_ENABLED = 1u << 2,
    FEFLAG_FILLED = 1u << 3,
    FEFLAG_BORDERED = 1u << 4,
    FEFLAG_DIRTY = 1u << 5,
    FEFLAG_PRESSED = 1u << 6,
    FEFLAG_VISIBLE = 1u << 7,
    FEFLAG_FLAG8 = 1u << 8,
    FEFLAG_ALIGNSHIFT = 9,   // 2 bits: 0 left, 1 centred, 2 right
    FEFLAG_STYLESHIFT = 11,  // 3 bits
    FEFLAG_GROUP = 1u << 14,
    FEFLAG_STRETCHED = 1u << 15,
    FEFLAG_WRAP = 1u << 16,
    FEFLAG_LINEGAPSHIFT = 17,  // signed 4 bits
};

enum : uint32_t {
    FENAV_UP = 16,
    FENAV_DOWN = 32,
    FENAV_LEFT = 64,
    FENAV_RIGHT = 128,
    FENAV_FORWARD = 4096,
    FENAV_BACK = 8192,
    FENAV_ACTIVATE = 16384,
};

constexpr int32_t FE_TEXTSLOT = 81;  // 80 characters and the terminator
constexpr int32_t FE_MAXVISIBLE = 1517;
constexpr int32_t FE_GRIDCOLUMNS = 64;
constexpr int32_t FE_GRIDROWS = 32;
constexpr int32_t FE_CELLTEXT = 40;

struct FeElement;
struct FeDataGrid;
using FeHandler = void (*)(FeElement*);

struct FeElement {
    int32_t value;
    int16_t x, y, width, height;
    int8_t textX, textY;
    uint8_t count;  // HS/VS positions, SL frames; LS/LF: their number while binding
    uint8_t type;
    uint16_t alpha;
    int16_t state;
    uint32_t navCode;
    int16_t shapeSlot;
    int16_t shapeParam;
    int8_t font;
    uint8_t borderRows, borderColumns;
    int16_t helpId;
    char* text;
    char name[16];
    uint32_t colour;
    uint32_t borderColour;
    uint32_t userData;
    FeHandler onDraw;
    FeHandler onActivate;
    FeHandler onChange;
    FeDataGrid* grid;
    SHAPE* shape;
    // LS, LF, SH, SL
    char fileName[16];
    // SH
    char tag[4];
    char altTag[4];
    // button faces and TB
    uint32_t holdStart, holdTime;
    // HS/VS
    uint8_t changed, wraps;
    // BU
    uint8_t radio;
    // TB/RB
    uint32_t stateColour[4];
    // DG
    int16_t dataRows, dataColumns, headerColumns, headerRows;
    uint8_t evenRowFill, oddRowFill, headerFill, rowHeight;
    int8_t bodyFont, headerFont;
    uint32_t evenRowColour, oddRowColour, headerColour;
    uint32_t bodyTextColour, headerTextColour, shadowColour, highlightColour, extraColour;
    uint32_t flags;
    FeElement* next;
    FeElement* child;
};

struct FeGridCell {
    uint32_t background;
    uint32_t textColour;
    uint32_t shadowColour;
    uint16_t backgroundAlpha;
    uint8_t align;
    uint8_t border;
    char text[FE_CELLTEXT];
};

struct FeGridColumn {
    FeGridCell* cells[FE_GRIDROWS];
    uint16_t width;
    uint16_t shownWidth;
    uint8_t fixedWidth;
};

struct FeDataGrid {
    FeGridColumn* columns[FE_GRIDCOLUMNS];
    int8_t columnCount, rowCount;
    int8_t firstColumn, firstRow;
    int8_t headerColumns, headerRows;
    int8_t shownColumns, shownRows;
};

// A read position in the unpacked layout text; nothing at or past `end` is read.
struct FeCursor {
    const char* at;
    const char* end;
};

// Parses a whole layout of `length` bytes; the root link gets the first element and
// the whole layout is the sibling chain that starts there. Frees a previous layout.
void FELAYOUT_Load(const char* text, FeElement** root, int32_t length);
// The tree builder: 0, or -1 once END was reached.
int32_t FELAYOUT_ParseElement(FeCursor* cursor, FeElement** link);
void FELAYOUT_ParseFields(FeCursor* cursor, FeElement* element, const uint8_t* fields, uint8_t type);
FeDataGrid* FELAYOUT_NewDataGrid(FeElement* element);
void FELAYOUT_FreeLayout();
FeElement* FELAYOUT_Root();
// Elements and text-pool slots the current layout has room for and has used.
int32_t FELAYOUT_ElementCapacity();
int32_t FELAYOUT_ElementsUsed();
int32_t FELAYOUT_TextSlotsUsed();
// Whether the text lies in a slot of the current layout's text pool (an element's own text).
int32_t FELAYOUT_OwnsText(const char* text);

// Searches run depth first: the element, its children with their subtrees, then its
// following siblings with theirs.
FeElement* FELAYOUT_FindByName(FeElement* start, const char* name);
FeElement* FELAYOUT_FindBySlotName(FeElement* start, int32_t slot);
FeElement* FELAYOUT_NthElement(FeElement* start, int32_t n);
FeElement* FELAYOUT_FindNthByName(FeElement* start, const char* name, int32_t n);  // "" matches all
FeElement* FELAYOUT_FindNthByType(FeElement* start, int32_t type, int32_t n);      // -1 matches all

void FELAYOUT_BuildVisibleList(FeElement* root);
int32_t FELAYOUT_VisibleCount();
FeElement* FELAYOUT_VisibleElement(int32_t index);

FeElement* FE_FocusFirst(FeElement* start);
void FEELEM_InvalidateArea(FeElement* element);
void FE_InvalidateAreaOf(int32_t slot);

// Token readers. A token is cut to `size` - 1 characters but always read to its end.
void FELAYOUT_MeasureIndent(FeCursor* cursor, int32_t* count, char* first);
void FELAYOUT_ReadToken(FeCursor* cursor, char* out, int32_t size);
void FELAYOUT_ReadTagToken(FeCursor* cursor, char* out, int32_t size);
void FELAYOUT_ReadTextToken(FeCursor* cursor, char* out, int32_t size);
int32_t FELAYOUT_ParseInt(FeCursor* cursor);
uint32_t FELAYOUT_ParseHex(const char* text);
void FELAYOUT_SkipLine(FeCursor* cursor);
void FELAYOUT_SetNavCode(FeElement* element);
