// The face editor screen: the picture list, the zoomable view with its hotspots, the model
// with its rotation and skin tone, and leaving back to the create-a-player screen.
#include "game/screens/faceedit.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/frontend/fewidget.h"
#include "game/render/femodel.h"
#include "game/render/femodeldraw.h"
#include "game/screens/create.h"
#include "game/screens/createrec.h"
#include "game/screens/createscr.h"
#include "game/screens/screenloop.h"
#include "game/shell/datadirs.h"
#include "game/shell/instance.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/mouse.h"
#include "tolm/pc/movdfl.h"
#include "tolm/pc/scale.h"
#include "tolm/pc/textpc.h"

namespace {

// Runs the face editor as one blocking call: open() loads the screen and the model,
// choose_picture() loops until a picture is loaded or the choice is cancelled, after_load() fits
// it to the view, and a frame loop then handles scrolling, hotspots and buttons until sc.leave is
// set. leave() runs on both paths and returns to the create screen. Hotspot points are kept in
// picture coordinates and turned into screen coordinates when drawn or hit-tested, so zooming and
// scrolling do not alter them. Screen-only state sits in sc, while the picture, points, view and
// tone sit in the shared state behind fe().
constexpr const char* kNames[] = {
    "ZOOMOUT",        "ZOOMIN",        "HORZSCROLLBAR", "VERTSCROLLBAR", "CANCEL",        "TEXRECT",
    "MODELRECT",      "MODELGROUP",    "INSTGROUP",     "ROTATEGROUP",   "MDLROTATELEFT", "MDLROTATERIGHT",
    "INSTRECT",       "INSTTX0",       "INSTTX1",       "INSTTX2",       "INSTTX3",       "INSTTX4",
    "INSTTX5",        "INSTTX6",       "INSTTX7",       "INSTTX8",       "INSTTX9",       "INSTMODELBUT",
    "SKINGROUP",      "SKINTEXT",      "SKINUP",        "SKINDOWN",      "FORWARD",       "HELPTEXT1",
    "OVLOADSAVE",     "FILESCROLLBAR", "LOADCANCEL",    "FACE0",         "FACE1",         "FACE2",
    "FACE3",          "FACE4",         "FACE5",         "FACE6",         "FACE7",         "FACE8",
    "FACE9",          "FACE10",        "FACE11",        "OVERR",         "OVERROK",       "OVERRTX",
    "OVFACENOTSAVED", "WARNTX",        "NOBUTT",        "YESBUTT",       "TITLE"};
constexpr int32_t kSlots = static_cast<int32_t>(std::size(kNames));
// An element's slot is its index in kNames, because open() binds kNames[i] at slot i. Looking
// names up here keeps the constants below right when the table is reordered.
constexpr int32_t slot(const char* name) { return SCREENS_SlotOf(kNames, name); }

// kInstText and kRows are the first slots of runs reached by adding an index, so INSTTX0 to
// INSTTX6 and FACE0 to FACE11 must stay consecutive and in order in kNames.
constexpr int32_t kZoomOut = slot("ZOOMOUT"), kZoomIn = slot("ZOOMIN"), kHBar = slot("HORZSCROLLBAR"),
                  kVBar = slot("VERTSCROLLBAR"), kCancel = slot("CANCEL"), kView = slot("TEXRECT"),
                  kModelRect = slot("MODELRECT"), kModelGroup = slot("MODELGROUP"),
                  kInstGroup = slot("INSTGROUP"), kRotateGroup = slot("ROTATEGROUP"),
                  kRotateLeft = slot("MDLROTATELEFT"), kRotateRight = slot("MDLROTATERIGHT"),
                  kInstText = slot("INSTTX0"), kToggle = slot("INSTMODELBUT"), kSkinGroup = slot("SKINGROUP"),
                  kSkinText = slot("SKINTEXT"), kSkinUp = slot("SKINUP"), kSkinDown = slot("SKINDOWN"),
                  kForward = slot("FORWARD"), kHelp = slot("HELPTEXT1"), kLoad = slot("OVLOADSAVE"),
                  kFileBar = slot("FILESCROLLBAR"), kLoadCancel = slot("LOADCANCEL"), kRows = slot("FACE0"),
                  kError = slot("OVERR"), kErrorOk = slot("OVERROK"), kErrorText = slot("OVERRTX"),
                  kNotSaved = slot("OVFACENOTSAVED"), kWarnText = slot("WARNTX"), kNo = slot("NOBUTT"),
                  kYes = slot("YESBUTT"), kTitle = slot("TITLE");
// These slots are pinned to fixed numbers, so a name inserted ahead of them in kNames stops the
// build.
static_assert(kView == 5 && kModelRect == 6 && kSkinText == FACEEDIT_SkinTextSlot && kTitle == 52);

constexpr int32_t kListRows = 12, kInstLines = 7, kMaxRotation = 13;
constexpr uint16_t kNormal = 0x8FE3, kSelected = 0xFFE0;
constexpr int32_t kSoundScroll = 1005, kSoundAct = 1007, kSoundCancel = 1008, kSoundLong = 1014;

// The row is the high part of a hotspot code: 0 is the general text, and 1 to 5 are face outline,
// two eyes, nose and mouth. The eye text stands twice because each eye is a group of its own.
constexpr const char* kInstructions[6][kInstLines] = {
    {"Drag the hotspots -- the squares on", "the face outline -- to outline your",
     "head, eyes, nose, mouth, etc.", "Left-click and drag to move", "individual hotspots, or right-click",
     "and drag to move groups of hotspots.", ""},
    {"Move the points of the face outline", "to match the picture.  Place the",
     "bottom two points on either side of", "the chin. Place the middle two points",
     "around the cheekbones.  The top 4", "points should be placed around the", "temple and forehead area."},
    {"Move the points of each eye outline", "to form a diamond around the",
     "eyeballs of the picture.  Right click", "and drag within the eye outline to",
     "move all the points at once.  Left", "click and drag to move individual", "points."},
    {"Move the points of each eye outline", "to form a diamond around the",
     "eyeballs of the picture.  Right click", "and drag within the eye outline to",
     "move all the points at once.  Left", "click and drag to move individual", "points."},
    {"Move the points of the nose outline", "so that the bottom point is just",
     "below the nose.  Move the middle", "two points to the sides of the",
     "nostrils.  Move the top two points", "to just over the bridge of the nose.", ""},
    {"Move the points of the mouth outline", "to surround the lips of the picture.",
     "The mouth points should be placed", "so that the inner and outer parts of", "the lips are outlined.",
     "", ""}};

// The order here is also the order of the list, and the entries must be lower case because
// matches() lowers only the file name.
constexpr const char* kPatterns[] = {".bmp", ".tga", ".pcx", ".jpg", ".tif"};

struct ListEntry {
    char shown[16];
    std::string name;
};

struct Screen {
    FeBinding binding[kSlots + 1];
    WINDOW* window;  // the view's pixels, the view element's image
    uint16_t colour[FACE_HOTSPOTS];
    uint16_t lineColour[FACE_GROUPS];
    // Button (0 none, 1 left, 2 right) and mouse position from the last pass inside the view;
    // hotspots() compares against them to tell a press, a drag and a release apart.
    int32_t lastButton, lastX, lastY;
    int32_t selected;  // group * 256 + index, -1 none
    bool groupSelected;
    bool modelShown;
    int32_t rotation, lastRotation;
    bool leave;
    int32_t hbar, vbar;  // last scroll bar values
    char skinText[16];
    char errorText[300];
    std::vector<ListEntry> list;
} sc;

FaceEditState& fe() { return *FACEEDIT_State(); }
bool pressed(int32_t s) { return FE_WasPressed(s) != 0; }
void show(int32_t s, bool on) { on ? FE_Show(s) : FE_Hide(s); }

// ---- instructions and texts ----

void instructions(int32_t which) {
    for (int32_t k = 0; k < kInstLines; ++k) FE_SetTextRef(kInstText + k, kInstructions[which][k]);
}

void show_skin() {
    std::snprintf(sc.skinText, sizeof sc.skinText, "Skin %d", static_cast<int>(fe().tone));
    FE_SetTextRef(kSkinText, sc.skinText);
}

// ---- the picture list ----

bool matches(const std::string& name, const char* extension) {
    const size_t n = std::strlen(extension);
    // A name that is nothing but the extension, such as ".bmp", is refused, and the index
    // arithmetic below cannot go under zero.
    if (name.size() <= n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(name[name.size() - n + i])) != extension[i]) return false;
    return true;
}

void read_list() {
    sc.list.clear();
    std::error_code error;
    std::vector<std::string> names;
    // With the error code, a folder that cannot be opened gives an empty list rather than an
    // exception. Subfolders are not searched.
    for (const auto& entry : std::filesystem::directory_iterator(APP_DataPath(""), error))
        if (entry.is_regular_file(error)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // The pattern is the outer loop, so files are grouped by type and sorted by name within a
    // type: "z.bmp" comes before "a.tga".
    for (const char* pattern : kPatterns)
        for (const std::string& name : names) {
            if (!matches(name, pattern)) continue;
            ListEntry e{{}, name};
            // Up to 13 characters are shown whole; a longer name keeps 11 and gains three dots, so
            // "grandfather.bmp" becomes "grandfather...", 14 characters plus the terminator in the
            // 16 bytes. The full name stays in e.name for loading.
            if (name.size() <= 13)
                std::snprintf(e.shown, sizeof e.shown, "%s", name.c_str());
            else
                std::snprintf(e.shown, sizeof e.shown, "%.11s...", name.c_str());
            sc.list.push_back(e);
        }
}

// Shows the twelve entries from top on; rows past the end of the list are set too, so they do not
// keep the text of an earlier position.
void fill_rows(int32_t top) {
    for (int32_t k = 0; k < kListRows; ++k) {
        const size_t at = static_cast<size_t>(top + k);
        FE_SetTextRef(kRows + k, at < sc.list.size() ? sc.list[at].shown : "");
    }
}

void show_error(const std::string& name) {
    std::snprintf(sc.errorText, sizeof sc.errorText, "English major %s", name.c_str());
    FE_SetTextRef(kErrorText, sc.errorText);
    SCREEN_RunOverlay(kError, kErrorOk, -1, -1);
    // The list loop in choose_picture() goes on after an error, so input and the mouse are handed
    // back to the load overlay.
    FEELEM_SetInputLayer(FE_GetElement(kLoad));
    FE_ClipMouseToElement(kLoad);
}

// The picture is stored only on success, and that is what ends the loop in choose_picture(); a
// failure leaves it null and the list open.
bool load(const std::string& name) {
    SFX_Command(kSoundLong);
    SHAPE* picture = FACEEDIT_LoadPicture(APP_DataPath(name.c_str()));
    if (picture == nullptr) return false;
    fe().picture = picture;
    return true;
}

// The first pass: a picture is chosen and loaded, or the choice is cancelled.
bool choose_picture() {
    FeElement* overlay = FE_GetElement(kLoad);
    FEELEM_Show(overlay);
    FEELEM_SetInputLayer(overlay);
    FEELEM_ClipMouseToElement(overlay);
    read_list();
    const int32_t count = static_cast<int32_t>(sc.list.size());
    int32_t top = 0;
    // count - 11 is the number of list positions that fill all twelve rows: 15 files give 4, tops
    // 0 to 3. Fewer than twelve files give 0.
    FE_SetScrollBar(kFileBar, std::max(count - 11, 0), 0);
    fill_rows(top);
    // The picture must be null on entry or the choice would be skipped; leave() clears it for the
    // next visit.
    while (fe().picture == nullptr) {
        FE_Navigate(FE_ReadInput());
        if (pressed(kLoadCancel)) break;
        const int32_t bar = FE_GetValue(kFileBar);
        if (bar >= 0 && bar != top) {
            top = bar;
            SFX_Command(kSoundScroll);
            fill_rows(top);
        }
        for (int32_t k = 0; k < kListRows; ++k) {
            const size_t at = static_cast<size_t>(top + k);
            // A press on a row without a file is ignored, and at most one file is tried per frame.
            if (!pressed(kRows + k) || at >= sc.list.size()) continue;
            if (!load(sc.list[at].name)) show_error(sc.list[at].name);
            break;
        }
        SCREEN_Frame();
    }
    sc.list.clear();
    FEELEM_Hide(overlay);
    FE_ResetInputLayer();
    FE_UnclipMouse();
    FE_Show(kView);
    return fe().picture != nullptr;
}

// ---- the view ----

void draw_view() {
    const FeElement* e = FE_GetElement(kView);
    if (sc.window == nullptr || e == nullptr || fe().picture == nullptr) return;
    const FaceView& v = fe().view;
    // Both corner lists run in the same order, top left, top right, bottom right, bottom left, so
    // the visible part of the picture is stretched over the whole window without being turned or
    // mirrored.
    const int32_t source[8] = {v.x0, v.y0, v.x1, v.y0, v.x1, v.y1, v.x0, v.y1};
    const int32_t screen[8] = {0, 0, e->width, 0, e->width, e->height, 0, e->height};
    WINDOW_SAVE saved;
    // The drawing target is switched to the view's window just for this quad; restoring the state
    // keeps later drawing from landing in the picture.
    WINDOW_savestate(&saved);
    WINDOW_set(sc.window);
    SHAPE_drawquadsoft(fe().picture, source, screen);
    WINDOW_restorestate(&saved);
    FE_Invalidate(kView);
}

// Call this whenever the view's scroll counts change. Positions run from 0 to the count, hence the
// + 1, and remembering the values set here lets scroll() recognise a move by the user.
void set_bars() {
    const FaceView& v = fe().view;
    sc.hbar = FACEFIT_ScrollPosition(&v, 0, v.hcount);
    sc.vbar = FACEFIT_ScrollPosition(&v, 1, v.vcount);
    FE_SetScrollBar(kHBar, v.hcount + 1, sc.hbar);
    FE_SetScrollBar(kVBar, v.vcount + 1, sc.vbar);
}

void zoom(int32_t step) {
    SFX_Command(kSoundLong);
    // A refused zoom step leaves the view as it was, so there is nothing to update. After an
    // accepted one the bars must follow, since their ranges depend on the view.
    if (!FACEFIT_Zoom(&fe().view, step)) return;
    set_bars();
    draw_view();
}

void scroll() {
    FaceView& v = fe().view;
    const int32_t h = FE_GetValue(kHBar), vv = FE_GetValue(kVBar);
    bool moved = false;
    // A count of 0 means the picture has no room to move on that axis. The bar value is limited
    // for the view but remembered as read, so a bar beyond the end is not handled again on every
    // frame.
    if (h >= 0 && h != sc.hbar && v.hcount > 0) {
        FACEFIT_Scroll(&v, 0, std::min(h, v.hcount), v.hcount);
        sc.hbar = h;
        moved = true;
    }
    if (vv >= 0 && vv != sc.vbar && v.vcount > 0) {
        FACEFIT_Scroll(&v, 1, std::min(vv, v.vcount), v.vcount);
        sc.vbar = vv;
        moved = true;
    }
    if (moved) draw_view();
}

// ---- hotspots ----

int32_t view_x(float x) { return FACEFIT_ToView(&fe().view, 0, x) + FACEEDIT_FaceElement()->x; }
int32_t view_y(float y) { return FACEFIT_ToView(&fe().view, 1, y) + FACEEDIT_FaceElement()->y; }

// FACE_GroupFirst must have an entry after the last group, and vertex must lie below it, or the
// search would run past the table.
int32_t group_of(int32_t vertex) {
    int32_t g = 0;
    while (vertex >= FACE_GroupFirst[g + 1]) ++g;
    return g;
}

int32_t hit(int32_t mx, int32_t my) {
    for (int32_t v = 0; v < FACE_HOTSPOTS; ++v) {
        const FacePoint& p = fe().points[v];
        // A point is hit within 3 pixels on both axes, and where points overlap the lowest vertex
        // wins.
        if (std::abs(view_x(p.x) - mx) < 4 && std::abs(view_y(p.y) - my) < 4) {
            const int32_t g = group_of(v);
            // The group counts from one in the code, which leaves instruction row 0 for the
            // general text. If group 2 starts at vertex 12, vertex 14 gives 3 * 256 + 2 = 770, and
            // 770 >> 8 picks row 3.
            return (g + 1) * 256 + v - FACE_GroupFirst[g];
        }
    }
    return -1;
}

// The vertex range the selection covers.
void selection(int32_t* first, int32_t* last) {
    const int32_t v = FACE_HotspotVertex(sc.selected);
    if (!sc.groupSelected) {
        *first = v;
        *last = v + 1;
    } else if (group_of(v) == 0) {
        *first = 0;
        *last = FACE_HOTSPOTS;
    } else {
        *first = FACE_GroupFirst[group_of(v)];
        *last = FACE_GroupFirst[group_of(v) + 1];
    }
}

void colour_selection(uint16_t colour) {
    int32_t first = 0, last = 0;
    selection(&first, &last);
    for (int32_t v = first; v < last; ++v) sc.colour[v] = colour;
    // Lines change colour only for a group selection. last is exclusive, so last - 1 names the
    // final group; for the whole face this recolours all the groups.
    if (sc.groupSelected)
        for (int32_t g = group_of(first); g <= group_of(last - 1); ++g) sc.lineColour[g] = colour;
}

void select(int32_t code, bool group) {
    sc.selected = code;
    sc.groupSelected = group;
    colour_selection(kSelected);
    instructions(code >> 8);
    SFX_Command(kSoundScroll);
    // Selecting a hotspot already counts as a change, even if it is then released without being
    // moved.
    fe().faceChanged = 1;
    draw_view();
}

void drag(int32_t dx, int32_t dy) {
    if (dx == 0 && dy == 0) return;
    // Screen pixels per picture unit: with a scale of 0.5 and zoom 2, k is 0.5 * 4 = 2, so a 10
    // pixel drag moves a point 5 units and it stays under the mouse at any zoom.
    const float k = fe().view.scale * static_cast<float>(1 << fe().view.zoom);
    int32_t first = 0, last = 0;
    selection(&first, &last);
    for (int32_t v = first; v < last; ++v) {
        fe().points[v].x += static_cast<float>(dx) / k;
        fe().points[v].y += static_cast<float>(dy) / k;
    }
    draw_view();
}

// Ends a drag. The face update and model redraw happen once here, while drag() redraws just the
// view. The selection is cleared last because colour_selection() still needs it to restore the
// colours.
void release() {
    colour_selection(kNormal);
    FACEEDIT_UpdateFace();
    FEMODEL_DrawInElement();
    draw_view();
    sc.selected = -1;
}

void hotspots() {
    const FeElement* e = FE_GetElement(kView);
    int32_t buttons = 0, mx = 0, my = 0;
    MOUSE_get(&buttons, &mx, &my);
    // Outside the view nothing is recorded. A drag that leaves the view therefore catches up with
    // the full distance when the mouse returns, and a button let go outside is noticed only then.
    if (e == nullptr || mx < e->x || my < e->y || mx >= e->x + e->width || my >= e->y + e->height) return;
    // The left button wins when both are down.
    const int32_t now = (buttons & 1) != 0 ? 1 : (buttons & 2) != 0 ? 2 : 0;
    // Only the change from no button to a button selects. A press on empty picture leaves the
    // selection at -1, so moving onto a hotspot with the button held does not grab it. The right
    // button selects the whole group.
    if (now != 0 && sc.lastButton == 0) {
        const int32_t code = hit(mx, my);
        if (code >= 0) select(code, now == 2);
    } else if (now != 0 && now == sc.lastButton && sc.selected >= 0) {
        drag(mx - sc.lastX, my - sc.lastY);
    } else if (now == 0 && sc.lastButton != 0 && sc.selected >= 0) {
        release();
    }
    sc.lastButton = now;
    sc.lastX = mx;
    sc.lastY = my;
}

void closed_line(const int32_t* vertices, int32_t count, bool close, uint16_t colour) {
    // A closed line gets one more segment, whose end wraps to the first vertex: 4 vertices give
    // 0-1, 1-2, 2-3, 3-0. An open line of 5 vertices gives 4 segments.
    for (int32_t k = 0; k + 1 < count + (close ? 1 : 0); ++k) {
        const FacePoint& a = fe().points[vertices[k]];
        const FacePoint& b = fe().points[vertices[(k + 1) % count]];
        GRAPH_line(view_x(a.x), view_y(a.y), view_x(b.x), view_y(b.y), colour);
    }
}

// ---- the model and the buttons ----

void rotate(int32_t step) {
    SFX_Command(kSoundLong);
    sc.rotation = std::clamp(sc.rotation + step, 0, kMaxRotation);
    // At either end the clamp leaves the rotation unchanged, so the model is not redrawn.
    if (sc.rotation == sc.lastRotation) return;
    sc.lastRotation = sc.rotation;
    // Camera and heading both follow from the step: step 0 gives 38 and -166, step 6 gives 20 and
    // -16, step 13 gives -1 and 159.
    FEMODEL_SetCameraPosition(38 - 3 * sc.rotation, 440, 170);
    FEMODEL_SetHeading(25 * sc.rotation - 166);
    FEMODEL_DrawInElement();
}

// The model with its skin and rotation controls and the instructions take turns; the toggle button
// is labelled with the one it would bring up.
void show_model(bool model) {
    sc.modelShown = model;
    for (int32_t s : {kModelGroup, kModelRect, kSkinGroup, kRotateGroup}) show(s, model);
    show(kInstGroup, !model);
    FE_SetTextRef(kToggle, model ? "Instructions" : "Model");
}

void step_skin(int32_t step) {
    SFX_Command(kSoundLong);
    // The tone cannot be changed while the instructions cover the model.
    if (!sc.modelShown) return;
    // The tone wraps both ways. Stepping down from 0 gives -1, whose remainder is still -1 in C++,
    // so FACE_TONES is added before the second remainder to reach the last tone.
    const int32_t tone = ((fe().tone + step) % FACE_TONES + FACE_TONES) % FACE_TONES;
    fe().tone = tone;
    FEMODEL_SetSkinTone(tone);
    fe().textureRebuild = 1;
    // The create screen receives the new tone at once, so it is not undone by a later cancel here.
    CREATE_GetHandBack()->skinResult = tone;
    show_skin();
    FACEEDIT_BlendSkin();
    FEMODEL_DrawInElement();
}

// True when the user confirms throwing the face away.
bool discard() {
    FE_SetTextRef(kWarnText, "Do you want to discard your changes?");
    FE_SetTextRef(kTitle, "CREATE FACE");
    FE_Hide(kView);
    const int32_t answer = SCREEN_RunOverlay(kNotSaved, kNo, kYes, -1);
    FE_Show(kView);
    // Only answer 2, the yes button given second, discards; any other result keeps the face and
    // returns to editing.
    if (answer != 2) {
        SFX_Command(kSoundCancel);
        return false;
    }
    SFX_Command(kSoundAct);
    // Frees the faces held by the create screen. The flag must be cleared with them, since it says
    // that a held face exists.
    CREATE_FreeFaces();
    fe().warpedExists = false;
    return true;
}

void buttons() {
    if (FE_IsPressedNowByName("QZNETBUT")) {
        SFX_Command(kSoundLong);
        APP_OpenWebPage(1);
    }
    if (pressed(kZoomIn)) zoom(1);
    if (pressed(kZoomOut)) zoom(-1);
    if (pressed(kRotateLeft)) rotate(-1);
    if (pressed(kRotateRight)) rotate(1);
    if (pressed(kToggle)) {
        SFX_Command(kSoundLong);
        show_model(!sc.modelShown);
    }
    if (pressed(kSkinUp)) step_skin(1);
    if (pressed(kSkinDown)) step_skin(-1);
    if (pressed(kCancel)) {
        SFX_Command(kSoundLong);
        // Without a held face there is nothing to lose and the screen closes without asking;
        // otherwise the answer in discard() decides.
        sc.leave = !fe().warpedExists || discard();
    }
    if (pressed(kForward)) {
        SFX_Command(kSoundLong);
        // Leaving forward keeps the held face for the create screen; nothing on this path frees
        // it.
        sc.leave = true;
    }
}

// ---- opening, the picture and leaving ----

void draw_model_hook(FeElement*) { FEMODEL_BlitToElement(); }

void open() {
    for (int32_t i = 0; i < kSlots; ++i) sc.binding[i] = {kNames[i], nullptr};
    // The extra null pair ends the binding list.
    sc.binding[kSlots] = {nullptr, nullptr};
    SCREEN_Load(sc.binding, "zface.big", "face.fel");
    SCREEN_Start();
    SCREEN_SetHelpElements(kHelp, -1, -1);
    FE_SetScrollBar(kHBar, 10, 0);
    FE_SetScrollBar(kVBar, 10, 0);
    show_model(true);
    fe().textureRebuild = 0;
    fe().faceChanged = 0;
    fe().warpedExists = false;
    CREATE_ArenaCreate();
    FEMODEL_SetElement(FACEEDIT_ModelElementIndex());
    // The model is optional: a missing file or a failed open skips the jersey text and the screen
    // carries on.
    if (APP_FileExists(APP_FrontendPath("zfemdl.big")) && FEMODEL_Open()) FEMODEL_SetJerseyText();
    fe().tone = FEMODEL_GetSkinTone();
    show_skin();
    instructions(0);
    FeElement* view = FE_GetElement(kView);
    if (view != nullptr && view->width > 0 && view->height > 0) {
        sc.window = WINDOW_createquiet(view->width, view->height, 16, 0);
        // The element shows the window's own shape, so whatever draw_view() paints appears there.
        // The window keeps ownership, and leave() must detach the shape before destroying it. If
        // no window was made, draw_view() does nothing.
        if (sc.window != nullptr) view->shape = sc.window->shape;
    }
    FE_Hide(kView);
    // sc outlives the screen, so colours, selection, button and rotation are reset for each visit.
    for (auto& c : sc.colour) c = kNormal;
    for (auto& c : sc.lineColour) c = kNormal;
    sc.selected = -1;
    sc.lastButton = 0;
    // Step 6 has to agree with the opening pose in after_load(): 25 * 6 - 166 = -16 and 38 - 3 * 6
    // = 20. Otherwise the first rotation would jump.
    sc.rotation = sc.lastRotation = 6;
    sc.leave = false;
}

// The face block the create screen keeps: a 65 x 82 direct-colour shape, cleared.
void new_face() {
    auto* block = static_cast<uint8_t*>(MEM_alloc("face", CREATE_FACEBYTES, 0));
    // Without memory the screen still works, but warpedExists stays false and cancelling does not
    // ask for confirmation.
    if (block == nullptr) return;
    std::memset(block, 0, CREATE_FACEBYTES);
    SHAPE header{};
    header.type = static_cast<uint8_t>(SHAPE_typefordepth(15));
    header.width = FACE_WIDTH;
    header.height = FACE_HEIGHT;
    // The shape header occupies the start of the block and the cleared pixels follow it, so
    // CREATE_FACEBYTES must cover both.
    std::memcpy(block, &header, sizeof header);
    // The block now belongs to the create screen; this screen gives it up through
    // CREATE_FreeFaces() in discard() and must not free it directly.
    CREATE_HoldFace(block);
    std::fill(std::begin(fe().warped), std::end(fe().warped), uint16_t{0});
    fe().warpedExists = true;
}

void after_load() {
    float scale = 0.0f;
    // Fills in the scroll counts that set_bars() reads next, so the two calls cannot be swapped.
    FACEEDIT_FitPicture(fe().picture->width, fe().picture->height, &fe().view.hcount, &fe().view.vcount,
                        &scale);
    set_bars();
    FEMODEL_SetHeading(-16);
    FEMODEL_SetCameraPosition(20, 440, 170);
    FEMODEL_SetCameraAngles(0, 31000, 0);
    FEMODEL_DrawInElement();
    if (FeElement* rect = FE_GetElement(kModelRect); rect != nullptr && rect->type != FETYPE_SH)
        rect->onDraw = draw_model_hook;
    new_face();
    FACEFIT_ReadMask(fe().mask);
    draw_view();
}

// Also runs when no picture was chosen, hence the null tests.
void leave() {
    if (fe().picture != nullptr) {
        MEM_free(fe().picture);
        // A pointer left here would make the next visit skip the picture list and use freed
        // memory.
        fe().picture = nullptr;
        FEMODEL_Free();
    }
    FEMODEL_SetElement(FEMODEL_ELEMENT);
    // The element must let go of the shape before the window that owns it is destroyed.
    if (FeElement* view = FE_GetElement(kView); view != nullptr) view->shape = nullptr;
    if (sc.window != nullptr) WINDOW_destroy(sc.window);
    sc.window = nullptr;
    CREATE_GetHandBack()->fromEntry = 0;
    SCREEN_GoTo(SCREEN_CREATE);
    CREATE_ArenaFree();
    SCREEN_Finish();
    SCREEN_Unload();
}

}  // namespace

FeElement* FACEEDIT_FaceElement() { return FE_GetElement(kView); }
int32_t FACEEDIT_ModelElementIndex() { return kModelRect; }

void FACEEDIT_DrawFaceElement() {
    if (fe().picture == nullptr || FACEEDIT_FaceElement() == nullptr) return;
    static constexpr int32_t outline[] = {0, 1, 2, 3, 4, 5, 6, 7};
    static constexpr int32_t left[] = {8, 9, 10, 11}, right[] = {12, 13, 14, 15},
                             nose[] = {16, 17, 18, 19, 20};
    // The mouth's outer ring is closed; the two inner lip lines are open and share its corner
    // vertices 21 and 25, so moving a corner moves all three lines.
    static constexpr int32_t mouth[] = {21, 22, 23, 24, 25, 26, 27};
    static constexpr int32_t upper[] = {21, 28, 29, 30, 25}, lower[] = {21, 33, 32, 31, 25};
    closed_line(outline, 8, true, sc.lineColour[0]);
    closed_line(left, 4, true, sc.lineColour[1]);
    closed_line(right, 4, true, sc.lineColour[2]);
    closed_line(nose, 5, true, sc.lineColour[3]);
    closed_line(mouth, 7, true, sc.lineColour[4]);
    closed_line(upper, 5, false, sc.lineColour[4]);
    closed_line(lower, 5, false, sc.lineColour[4]);
    // The boxes are drawn after the lines so that the handles stay on top.
    for (int32_t v = 0; v < FACE_HOTSPOTS; ++v) {
        const int32_t x = view_x(fe().points[v].x), y = view_y(fe().points[v].y);
        GRAPH_drawbox(x - 2, y - 2, x + 2, y + 2, sc.colour[v]);
    }
}

int32_t FACEEDIT_Screen() {
    open();
    // A cancelled choice skips the editing loop but still goes through leave().
    if (choose_picture()) {
        after_load();
        while (!sc.leave) {
            FE_Navigate(FE_ReadInput());
            // Scrolling comes before the hotspots so that the hit test uses the view as it now
            // stands.
            scroll();
            hotspots();
            buttons();
            SCREEN_Frame();
        }
    }
    leave();
    return 0;
}
