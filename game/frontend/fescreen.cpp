/*
 * Carries one front-end screen through its life and runs modal overlays on top of it. The calls go
 * in the order SCREEN_Load, SCREEN_Start, SCREEN_Frame once a frame, SCREEN_Finish, SCREEN_Unload.
 * Loading unpacks and parses the layout and ties its elements to the caller's binding table,
 * through which the slot functions find them. The pieces share the one ScreenState record, while
 * focus and input live in FE_focus and FE_input. Element pointers are good only until the layout
 * is freed, so loading and unloading also clear the focus and input roots.
 */
#include "game/frontend/fescreen.h"

#include <cstdio>
#include <cstring>

#include "game/broadcast/sfx.h"
#include "game/frontend/fedirty.h"
#include "game/frontend/fedraw.h"
#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "game/frontend/feslots.h"
#include "game/frontend/fetext.h"
#include "game/frontend/feutil.h"
#include "game/frontend/fewidget.h"
#include "game/league/settings.h"
#include "game/shell/datadirs.h"
#include "game/shell/lang.h"
#include "game/shell/vmode.h"
#include "game/shell/winhooks.h"
#include "tolm/cmn/loadpack.h"
#include "tolm/cmn/loadshp.h"
#include "tolm/cmn/maths.h"
#include "tolm/cmn/mem.h"
#include "tolm/cmn/systask.h"
#include "tolm/patch2/pc/key.h"
#include "tolm/patch2/pc/nfile.h"
#include "tolm/pc/mouse.h"
#include "tolm/pc/movdfl.h"
#include "tolm/pc/startup.h"
#include "tolm/pc/thread.h"

namespace {

constexpr int32_t kScreenWidth = 640;
constexpr int32_t kScreenHeight = 480;
constexpr int32_t kDepth = 16;
constexpr int32_t kNoModule = 0;
constexpr int32_t kDirtyRects = 1000;
constexpr int32_t kUnpackRoom = 1024;
constexpr int32_t kSoundEnter = 1000;
constexpr int32_t kSoundLeave = 1001;
constexpr int32_t kSoundButton = 1007;
constexpr int32_t kNameRoom = 64;

// Lives on the stack of SCREEN_RunOverlayElements while that overlay runs. The result is 0 while
// waiting, 1 to 3 for the button chosen, and -1 when the frame hook ended it.
struct OverlayResult {
    int32_t result;
    FeElement* buttons[3];
};

// The binding table belongs to the caller. The archive block is owned here and freed with
// MEM_free; the offscreen window is destroyed by SCREEN_Finish.
struct ScreenState {
    FeBinding* binding;
    FeElement* root;
    void* archive;
    WINDOW* offscreen;
    int32_t inputFilter;
    int32_t help[3];
    FeElement* helpShown;
    int32_t quitQuestion;
    FeOverlayFrameHook frameHook;
    void* frameHookArgument;
    const SHAPE* pointer;
    int32_t pointerMode;
    int32_t lastPointer[4];
    OverlayResult* overlay;
    uint32_t repaintSeen = 0;  // the runtime's repaint count at the last frame
};
ScreenState screen = {nullptr, nullptr, nullptr, nullptr, 0, {-1, -1, -1}, nullptr,
                      1,       nullptr, nullptr, nullptr, 0, {0, 0, 0, 0}, nullptr};

bool network_session() { return SETTINGS_Get()->netGame != 0; }
bool module_loaded() { return VMODE_GetDriverClass() != kNoModule; }

// The name up to its last '.', or whole, with the new extension; cut to the room given.
void replace_extension(char* out, int32_t size, const char* name, const char* extension) {
    if (size <= 0) return;
    // Only the part from the last dot on is replaced: "menu.fel" with ".qfe" has a stem of 4
    // characters and becomes "menu.qfe".
    const char* dot = std::strrchr(name, '.');
    const int32_t stem =
        dot != nullptr ? static_cast<int32_t>(dot - name) : static_cast<int32_t>(std::strlen(name));
    std::snprintf(out, static_cast<size_t>(size), "%.*s%s", stem, name, extension);
}

// The early returns skip parsing, but the help slots, input filter, frame hook and quit question
// have been reset by then, whatever becomes of the layout.
void load_layout(const char* layout) {
    char entry[kNameRoom];
    SCREEN_LayoutEntryName(entry, sizeof entry, layout);
    uint32_t bytes = 0;
    const void* packed = FE_FindLayoutEntry(entry, &bytes);
    SFX_Update();
    // In a net game the sync tasks get a turn between the steps of loading.
    if (network_session()) SYNCTASK_run(0);

    screen.help[0] = screen.help[1] = screen.help[2] = -1;
    screen.inputFilter = 0;
    screen.helpShown = nullptr;
    screen.frameHook = nullptr;
    screen.frameHookArgument = nullptr;
    screen.quitQuestion = 1;
    FE_ForgetPlaceholder();
    if (network_session()) SYNCTASK_run(0);

    if (packed == nullptr) return;
    const int32_t size = PACK_getsize(packed, static_cast<int32_t>(bytes));
    if (size <= 0) return;
    auto* text = static_cast<char*>(MEM_alloc("unpackedfel", size + kUnpackRoom, MEM_TOP));
    if (text == nullptr) return;
    // Text is parsed only if the unpacked length equals the size announced beforehand; otherwise
    // it is dropped.
    if (PACK_unpack(packed, static_cast<int32_t>(bytes), text, size + kUnpackRoom) == size)
        FELAYOUT_Load(text, &screen.root, size);
    // The parsed layout keeps its own elements and text pool, so the unpacked text is needed no
    // longer.
    MEM_free(text);
}

// Set as onActivate on the overlay's buttons. It finds the element by address and stores its
// position plus one, which ends the loop in SCREEN_RunOverlayElements. An element passed in two
// positions answers with the later one.
void overlay_button(FeElement* e) {
    OverlayResult* r = screen.overlay;
    // Buttons keep this handler after their overlay closes; with no overlay running there is no
    // record to write to.
    if (r == nullptr) return;
    for (int32_t i = 0; i < 3; ++i)
        if (r->buttons[i] == e) r->result = i + 1;
    SFX_Command(kSoundButton);
}

void show_overlay(FeElement* overlay, bool on) {
    if (on) {
        overlay->flags |= FEFLAG_VISIBLE | FEFLAG_DIRTY;
        return;
    }
    overlay->flags &= ~FEFLAG_VISIBLE;
    // A hidden overlay leaves its picture behind, so the area it covered has to be drawn again.
    FEELEM_InvalidateArea(overlay);
}

// The search starts at the child because a search from the overlay itself would go on into the
// siblings that follow it. A null name gives a null button, which the overlay loop skips.
FeElement* below(FeElement* overlay, const char* name) {
    return name != nullptr ? FELAYOUT_FindByName(overlay->child, name) : nullptr;
}

// The display's surfaces were restored (or the window uncovered) since the last frame:
// what they held is gone, so every visible element is drawn again.
void repaint_after_restore() {
    const uint32_t count = GRAPH_repaintcount.load();
    // Only a difference counts, so several restores between two frames cause one full redraw.
    if (count == screen.repaintSeen) return;
    screen.repaintSeen = count;
    FE_InvalidateAll();
}

void draw_pointer() {
    const SHAPE* s = screen.pointer;
    if (screen.pointerMode != 0 || s == nullptr) return;
    const int32_t x = FE_input.pointerX + SHAPE_positionx(s);
    const int32_t y = FE_input.pointerY + SHAPE_positiony(s);
    SHAPE_drawblend(s, x, y);
    // The rectangle starts one pixel up and left of the shape: a 16 by 16 shape at 100, 50 gives
    // 99, 49 with size 17 by 17.
    FE_AddDirtyRect(x - 1, y - 1, s->width + 1, s->height + 1);
    screen.lastPointer[0] = x;
    screen.lastPointer[1] = y;
    screen.lastPointer[2] = s->width;
    screen.lastPointer[3] = s->height;
}

// The table ends at the first entry with a null name. Without a table the length is 0, which puts
// every slot out of range.
int32_t table_length() {
    int32_t n = 0;
    if (screen.binding != nullptr)
        while (screen.binding[n].name != nullptr) ++n;
    return n;
}

void (*layoutHook)() = nullptr;
// Called at the start of each SCREEN_Frame; screen.frameHook is a separate hook that runs only
// inside the overlay loop.
void (*frameHook)(void*) = nullptr;
void* frameHookArgument = nullptr;

}  // namespace

// Fills in each entry's element by name, or null if there is none. An overlay or group that is
// found becomes the place where the following names are looked up first, with the whole layout as
// fallback. The table's order therefore matters: where two groups hold elements of the same name,
// list each group ahead of its own entries.
void SCREEN_BindTable(FeBinding* table) {
    screen.binding = table;
    FeElement* root = FELAYOUT_Root();
    if (table == nullptr) return;
    FeElement* group = nullptr;
    for (FeBinding* b = table; b != nullptr && b->name != nullptr; ++b) {
        FeElement* found = group != nullptr ? FELAYOUT_FindByName(group, b->name) : nullptr;
        if (found == nullptr) found = FELAYOUT_FindByName(root, b->name);
        b->element = found;
        if (found != nullptr && (found->type == FETYPE_OV || found->type == FETYPE_GR)) group = found;
    }
}

FeBinding* SCREEN_BindingTable() { return screen.binding; }

// Answers null both for a slot outside the table and for a name the layout did not have, so
// callers must test it.
FeElement* FE_GetElement(int32_t slot) {
    if (slot < 0 || slot >= table_length()) return nullptr;
    return screen.binding[slot].element;
}

const char* FE_GetSlotName(int32_t slot) {
    if (slot < 0 || slot >= table_length()) return nullptr;
    return screen.binding[slot].name;
}

// The block held before is not freed here. The new one is released with MEM_free by the next
// archive load or by SCREEN_Unload.
void SCREEN_SetArchive(void* block) { screen.archive = block; }
void* SCREEN_Archive() { return screen.archive; }
void SCREEN_SetOffscreen(WINDOW* window) { screen.offscreen = window; }
WINDOW* SCREEN_Offscreen() { return screen.offscreen; }
void FE_SetInputFilter(int32_t filter) { screen.inputFilter = filter; }
int32_t FE_GetInputFilter() { return screen.inputFilter; }

void SCREEN_LayoutEntryName(char* out, int32_t size, const char* layout) {
    replace_extension(out, size, layout, ".qfe");
}
void SCREEN_ArchiveFileName(char* out, int32_t size, const char* archive) {
    replace_extension(out, size, archive, ".big");
}

void SCREEN_Load(FeBinding* table, const char* archive, const char* layout) {
    screen.binding = table;
    WINDOW_unset();
    SFX_Command(kSoundEnter);
    // Input roots and focus may point into the previous layout, which FELAYOUT_Load frees, so they
    // are cleared first.
    FE_ClearInputRoots();
    FE_focus = FeFocusState{};
    // A null archive keeps the one already loaded, so the layout is looked up without a new load.
    if (archive != nullptr) {
        char file[kNameRoom];
        SCREEN_ArchiveFileName(file, sizeof file, archive);
        if (screen.archive != nullptr) MEM_free(screen.archive);
        screen.archive = FE_LoadArchive(APP_FrontendPath(file));
    }
    load_layout(layout != nullptr ? layout : "");
    SCREEN_BindTable(table);
    // Runs after binding, so the hook can already look up elements by slot.
    if (layoutHook != nullptr) layoutHook();
}

void SCREEN_SetLayoutHook(void (*hook)()) { layoutHook = hook; }

// Needs the layout from SCREEN_Load. Shapes and fonts are loaded before the visible list is built
// and the first element gets the focus.
void SCREEN_Start() {
    FE_ResetCursorMode();
    FE_ResetSlots();
    FeElement* root = FELAYOUT_Root();
    FE_LoadLayoutShapes(root);
    FE_LoadLayoutFonts(root);
    FE_ForgetFont();  // a new screen's font may sit where the last screen's was
    FELAYOUT_BuildVisibleList(root);
    FE_FocusFirst(root);
    FE_StartDirtyRects(FE_DrawPass, kDirtyRects);
    // Without a display driver there is no offscreen window, and SCREEN_Finish then has nothing to
    // destroy.
    if (module_loaded()) {
        WINDOW* w = WINDOW_create(kScreenWidth, kScreenHeight, kDepth, 0, 1);
        screen.offscreen = w;
        if (w != nullptr) {
            WINDOW_set(w);
            WINDOW_clearcurrent();
        }
    }
    FE_ResetInputTiming(&FE_input);
    // Keys still waiting from before must not act on the new screen.
    KEY_flush();
    SCREEN_FindBackground();
}

void SCREEN_SetFrameHookForTest(void (*hook)(void*), void* argument) {
    frameHook = hook;
    frameHookArgument = argument;
}

// The order counts: a lost surface is dealt with before the repaint count is read, the visible
// list is rebuilt before drawing, and the pointer is drawn after the elements so that it lies on
// top.
void SCREEN_Frame() {
    if (frameHook != nullptr) frameHook(frameHookArgument);
    SCREEN_CheckSurfaceLost();
    repaint_after_restore();
    SFX_Update();
    // The generator's state then depends on the time spent in the front end.
    RAND_next();
    FELAYOUT_BuildVisibleList(FELAYOUT_Root());
    FE_SelectDrawWindow();
    FE_InvalidateDirtyAreas();
    draw_pointer();
    FE_PresentFrame();
    // Cleared only after the frame was presented, so a pressed button is shown pressed for at
    // least one frame.
    if (FeElement* pressed = FE_focus.pressed) {
        pressed->flags &= ~FEFLAG_PRESSED;
        FE_focus.pressed = nullptr;
    }
}

void SCREEN_Finish() {
    FE_EndDirtyRects();
    if (screen.offscreen != nullptr) {
        // The window is taken out of use before it is destroyed, so that it is not left as the
        // current one.
        WINDOW_unset();
        WINDOW_destroy(screen.offscreen);
        screen.offscreen = nullptr;
    }
    FE_input.code = 0;
    FE_ResetInputTiming(&FE_input);
}

// The elements go with the layout, so root, focus, input roots and binding are all cleared as
// well. The layout hook runs last and finds every slot lookup answering null.
void SCREEN_Unload() {
    SFX_Command(kSoundLeave);
    FELAYOUT_FreeLayout();
    screen.root = nullptr;
    if (screen.archive != nullptr) MEM_free(screen.archive);
    screen.archive = nullptr;
    FE_FreePlaceholder();
    FILE_maparchive(nullptr);
    FE_focus = FeFocusState{};
    FE_ClearInputRoots();
    screen.binding = nullptr;
    if (layoutHook != nullptr) layoutHook();
}

// Runs a modal loop that draws its own frames and returns only once there is a result. Mouse
// limits and position, input layer, quit question and the outer overlay's record are saved first
// and put back at the end. Handlers and userData of the buttons are overwritten for good. Answers
// 0 without running if there is no overlay.
int32_t SCREEN_RunOverlayElements(FeElement* overlay, FeElement* button1, FeElement* button2,
                                  FeElement* button3) {
    if (overlay == nullptr) return 0;
    OverlayResult record = {0, {button1, button2, button3}};
    // Kept so that an overlay opened while another is running can hand back to the outer record.
    OverlayResult* outer = screen.overlay;
    screen.overlay = &record;
    const int32_t quitQuestion = screen.quitQuestion;
    screen.quitQuestion = 0;
    for (int32_t i = 0; i < 3; ++i) {
        FeElement* b = record.buttons[i];
        if (b == nullptr) continue;
        b->onActivate = overlay_button;
        b->flags &= ~FEFLAG_PRESSED;
        b->userData = static_cast<uint32_t>(i + 1);  // the record itself is the overlay's
    }
    int32_t limits[4];
    MOUSE_getlimits(&limits[0], &limits[1], &limits[2], &limits[3]);
    const int32_t x = FE_input.pointerX, y = FE_input.pointerY;
    FEELEM_ClipMouseToElement(overlay);
    show_overlay(overlay, true);
    FeElement* layer = FE_focus.inputLayer;
    FEELEM_SetInputLayer(overlay);

    while (record.result == 0) {
        const uint32_t code = FE_ReadInput();
        // Activating a button in here calls overlay_button, which sets record.result; the frame
        // below is still drawn before the loop ends.
        FE_Navigate(code);
        // A non-zero answer from the hook closes the overlay with -1, even if a button was chosen
        // in the same pass. One more frame is drawn first.
        if (screen.frameHook != nullptr && screen.frameHook(screen.frameHookArgument, code) != 0) {
            record.result = -1;
            SCREEN_Frame();
            break;
        }
        SCREEN_Frame();
    }

    MOUSE_setlimits(limits[0], limits[1], limits[2], limits[3]);
    MOUSE_setpos(x, y);
    FE_focus.inputLayer = layer;
    show_overlay(overlay, false);
    screen.quitQuestion = quitQuestion;
    screen.overlay = outer;
    return record.result;
}

int32_t SCREEN_RunOverlay(int32_t overlay, int32_t button1, int32_t button2, int32_t button3) {
    return SCREEN_RunOverlayElements(FE_GetElement(overlay), FE_GetElement(button1), FE_GetElement(button2),
                                     FE_GetElement(button3));
}

int32_t SCREEN_RunOverlayByName(const char* overlay, const char* button1, const char* button2,
                                const char* button3) {
    FeElement* ov = overlay != nullptr ? FELAYOUT_FindByName(FELAYOUT_Root(), overlay) : nullptr;
    // An overlay that is not found gives 0, which differs from the -1 of a hook that ended it.
    if (ov == nullptr) return 0;
    return SCREEN_RunOverlayElements(ov, below(ov, button1), below(ov, button2), below(ov, button3));
}

// load_layout clears the hook, so it has to be set after SCREEN_Load.
void FE_SetOverlayFrameHook(FeOverlayFrameHook hook, void* argument) {
    screen.frameHook = hook;
    screen.frameHookArgument = hook != nullptr ? argument : nullptr;
}

FeOverlayFrameHook FE_GetOverlayFrameHook(void** argument) {
    if (argument != nullptr) *argument = screen.frameHookArgument;
    return screen.frameHook;
}

void SCREEN_SetQuitQuestion(int32_t on) { screen.quitQuestion = on; }
int32_t SCREEN_GetQuitQuestion() { return screen.quitQuestion; }

// The third slot counts only when the first two are both given. Otherwise the one that is given
// moves to the front: -1, 7, 9 is stored as 7, -1, -1.
void SCREEN_SetHelpElements(int32_t a, int32_t b, int32_t c) {
    if (a != -1 && b != -1) {
        screen.help[0] = a;
        screen.help[1] = b;
        screen.help[2] = c;
        return;
    }
    screen.help[0] = a == -1 ? b : a;
    screen.help[1] = screen.help[2] = -1;
}

int32_t SCREEN_GetHelpSlot(int32_t n) { return n >= 0 && n < 3 ? screen.help[n] : -1; }
void SCREEN_SetHelpShown(FeElement* element) { screen.helpShown = element; }
FeElement* SCREEN_GetHelpShown() { return screen.helpShown; }

const char* FE_GetTextPtr(int32_t slot) {
    const FeElement* e = FE_GetElement(slot);
    return e != nullptr ? e->text : nullptr;
}

int32_t FE_ElementWidth(int32_t slot) {
    const FeElement* e = FE_GetElement(slot);
    return e != nullptr ? e->width : 0;
}

void FE_SetActivateHandler(int32_t slot, void (*handler)(FeElement*)) {
    if (FeElement* e = FE_GetElement(slot)) e->onActivate = handler;
}

void FE_SetChangeHandler(int32_t slot, void (*handler)(FeElement*)) {
    if (FeElement* e = FE_GetElement(slot)) e->onChange = handler;
}

void FE_SetUserData(int32_t slot, uint32_t word) {
    if (FeElement* e = FE_GetElement(slot)) e->userData = word;
}

// The text lies in one static buffer, so the next call overwrites it; copy it if two are needed at
// once.
const char* FE_OrdinalText(int32_t n) {
    static constexpr int32_t kTh = 776, kSt = 777, kRd = 778, kNd = 779;
    static constexpr int32_t kSuffix[20] = {kTh, kSt, kNd, kRd, kTh, kTh, kTh, kTh, kTh, kTh,
                                            kTh, kTh, kTh, kTh, kTh, kTh, kTh, kTh, kTh, kTh};
    static char text[16 + LANG_TEXTSIZE];
    if (n < 0) {
        std::snprintf(text, sizeof text, "%d", n);
    } else {
        // Numbers below 20 index the table directly, so 12 takes entry 12, kTh, and not the kNd of
        // entry 2.
        std::snprintf(text, sizeof text, "%d%s", n, LANG_FrontEndTexts[kSuffix[n < 20 ? n : n % 10]]);
    }
    return text;
}

FeElement* SCREEN_FindBackground() {
    FeElement* e = FELAYOUT_FindByName(FELAYOUT_Root(), "BACKGROUND");
    // Only a multi-frame shape is set to frame 0; an element of another type is returned
    // untouched.
    if (e != nullptr && e->type == FETYPE_SL) FEELEM_SetShapeFrame(e, 0);
    return e;
}

// Also moves the mouse to the middle: 100, 50 with size 200 by 80 gives limits 100, 50, 300, 130
// and position 200, 90.
void FE_ClipMouseToRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    MOUSE_setlimits(x, y, x + width, y + height);
    MOUSE_setpos(x + width / 2, y + height / 2);
}

void FEELEM_ClipMouseToElement(const FeElement* element) {
    if (element != nullptr) FE_ClipMouseToRect(element->x, element->y, element->width, element->height);
}

void FE_ClipMouseToElement(int32_t slot) { FEELEM_ClipMouseToElement(FE_GetElement(slot)); }
void FE_UnclipMouse() { MOUSE_setlimits(0, 0, kScreenWidth, kScreenHeight); }

void FE_SetPointerShape(const SHAPE* shape) { screen.pointer = shape; }
const SHAPE* FE_GetPointerShape() { return screen.pointer; }

// Starts the last drawn rectangle at the current position, with size 0 if no shape is set. Mode 0
// is the one in which draw_pointer draws.
void FE_ResetCursorMode() {
    screen.pointerMode = 0;
    screen.lastPointer[0] = FE_input.pointerX;
    screen.lastPointer[1] = FE_input.pointerY;
    screen.lastPointer[2] = screen.pointer != nullptr ? screen.pointer->width : 0;
    screen.lastPointer[3] = screen.pointer != nullptr ? screen.pointer->height : 0;
}

void FE_SetCursorModeNormal() { screen.pointerMode = 0; }
void FE_SetCursorMode(int32_t mode) { screen.pointerMode = mode; }
int32_t FE_GetCursorMode() { return screen.pointerMode; }

// Returns at once while the program is active. Otherwise it holds the caller here, still running
// the sync tasks and sleeping between rounds, and switches back to the 640x480 mode once active
// again.
void SCREEN_CheckSurfaceLost() {
    if (APP_IsActive()) return;
    APP_LostResourceExit();
    while (!APP_IsActive()) {
        APP_LostResourceExit();
        SYNCTASK_run(0);
        SYS_sleep(1);
    }
    VMODE_SwitchTo(VMODE_Find640x480());
}
