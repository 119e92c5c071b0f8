// The create-a-player screen.
#include "game/screens/createscr.h"
#include "game/screens/faceedit.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <utility>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/frontend/fewidget.h"
#include "game/league/league.h"
#include "game/league/saveflags.h"
#include "game/league/settings.h"
#include "game/render/femodel.h"
#include "game/render/femodeldraw.h"
#include "game/screens/create.h"
#include "game/screens/createfld.h"
#include "game/screens/createrec.h"
#include "game/screens/freeagentscr.h"
#include "game/screens/screenloop.h"
#include "game/shell/datadirs.h"
#include "game/shell/instance.h"
#include "game/shell/lang.h"
#include "tolm/pc/inittmr.h"

// Runs the create-a-player screen as a loop of passes and commands. CREATE_Screen opens the layout
// and model, entry picks the starting mode, and main_loop alternates between mode_pass, which
// fills the fields for a mode, and CREATE_RunMenu, which shows frames until a button gives a
// command. CREATE_screen is cleared at each opening, while handBack outlives it and carries what
// must survive a trip to the face editor. The values live in CREATE_Fields; after a change the
// rows and the model have to be brought up to date separately.
CreateScreenState CREATE_screen{};

namespace {

// An element's place in this table is its slot number, so the order is fixed: labels, values,
// arrows and list rows are addressed as a first slot plus a row.
constexpr const char* kNames[] = {
    "MODETEXT",        "SHDMODETEXT",   "DELETEPLAYERTXT", "EDITPLAYERTXT", "CREATETXT",
    "CREATEPLAYER",    "EDITPLAYER",    "DELETEPLAYER",    "HELPTEXT1",     "HELPTEXT2",
    "CREATEGROUP",     "OPTIONBAR1",    "OPTIONTEXT1",     "OPTIONTEXT2",   "OPTIONTEXT3",
    "OPTIONTEXT4",     "OPTIONTEXT5",   "OPTIONTEXT6",     "OPTIONTEXT7",   "OPTIONTEXT8",
    "OPTION1",         "OPTION2",       "OPTION3",         "OPTION4",       "OPTION5",
    "OPTION6",         "OPTION7",       "OPTION8",         "OPTLEFTBUT1",   "OPTLEFTBUT2",
    "OPTLEFTBUT3",     "OPTLEFTBUT4",   "OPTLEFTBUT5",     "OPTLEFTBUT6",   "OPTLEFTBUT7",
    "OPTLEFTBUT8",     "OPTRIGHTBUT1",  "OPTRIGHTBUT2",    "OPTRIGHTBUT3",  "OPTRIGHTBUT4",
    "OPTRIGHTBUT5",    "OPTRIGHTBUT6",  "OPTRIGHTBUT7",    "OPTRIGHTBUT8",  "NAME",
    "BACKBAR",         "SAVEBUTGROUP",  "SAVEPLAYER",      "SAVEBUTGROUP1", "SAVEPLAYER1",
    "IMPORTFACEGROUP", "IMPORTFACE",    "RESBUTGROUP",     "RESTORE",       "OPTIONGROUP",
    "PLAYERNOTSAVED",  "NOBUTT",        "YESBUTT",         "SIGNPLAYER",    "NOSIGN",
    "YESSIGN",         "EDITDELPLAYER", "XBUTTONOV1",      "SCROLLBARAWAY", "PLAYERNAME1",
    "PLAYERNAME2",     "PLAYERNAME3",   "PLAYERNAME4",     "PLAYERNAME5",   "PLAYERNAME6",
    "PLAYERNAME7",     "PLAYERNAME8",   "PLAYERNAME9",     "PLAYERNAME10",  "PLAYERNAME11",
    "PLAYERNAME12",    "PLAYERNAME13",  "PLAYERNAME14",    "PLAYERNAME15",  "PLAYERNAME16",
    "AWAYTEAM",        "TEAMNAME1",     "TEAMNAME2",       "TEAMNAME3",     "TEAMNAME4",
    "TEAMNAME5",       "TEAMNAME6",     "TEAMNAME7",       "TEAMNAME8",     "TEAMNAME9",
    "TEAMNAME10",      "TEAMNAME11",    "TEAMNAME12",      "TEAMNAME13",    "TEAMNAME14",
    "TEAMNAME15",      "TEAMNAME16",    "SCROLLBARHOME",   "FORWARD",       "EDITTITLE",
    "CPTITLE",         "PBLTITLE",      "SLOTSFULL",       "YESBUTT",       "TX3",
    "ENTERNAMEOV",     "YESBUTT2",      "PLAYEREXISTS",    "YESBUTT3",      "SAVECONFIRM",
    "YESBUTT4",        "PLYRRECT",
};
constexpr int32_t kSlots = static_cast<int32_t>(std::size(kNames));
static_assert(kSlots == 112);
constexpr int32_t slot(const char* name) { return SCREENS_SlotOf(kNames, name); }

constexpr int32_t kModeText = 0, kModeShadow = 1;
constexpr int32_t kCreateText = 4, kCreateButton = 5, kEditText = 3, kEditButton = 6, kDeleteText = 2,
                  kDeleteButton = 7;
constexpr int32_t kHelp1 = 8, kHelp2 = 9, kCreateGroup = 10, kOptionBar = 11;
// First slots of runs of eight, one per row. The right arrows follow directly on the left ones, so
// one loop over slots 28 to 43 covers both.
constexpr int32_t kLabels = 12, kValues = 20, kLeftArrows = 28, kRightArrows = 36;
constexpr int32_t kName = slot("NAME");
constexpr int32_t kSaveGroup = slot("SAVEBUTGROUP"), kSaveButton = slot("SAVEPLAYER");
constexpr int32_t kSaveLeagueGroup = slot("SAVEBUTGROUP1"), kSaveLeague = slot("SAVEPLAYER1");
constexpr int32_t kFaceGroup = slot("IMPORTFACEGROUP"), kFaceButton = slot("IMPORTFACE");
constexpr int32_t kRestoreGroup = slot("RESBUTGROUP"), kRestore = slot("RESTORE");
constexpr int32_t kOptionGroup = slot("OPTIONGROUP");
// 57 is written out because YESBUTT stands in kNames twice, in slots 57 and 103, and a search by
// name can't tell them apart. The slots-full overlay uses the other one.
constexpr int32_t kNotSaved = slot("PLAYERNOTSAVED"), kNotSavedNo = slot("NOBUTT"), kNotSavedYes = 57;
constexpr int32_t kSign = slot("SIGNPLAYER"), kSignNo = slot("NOSIGN"), kSignYes = slot("YESSIGN");
constexpr int32_t kList = slot("EDITDELPLAYER"), kListClose = slot("XBUTTONOV1"),
                  kListBar = slot("SCROLLBARAWAY");
constexpr int32_t kListNames = slot("PLAYERNAME1"), kListTitle = slot("AWAYTEAM"),
                  kListTeams = slot("TEAMNAME1");
constexpr int32_t kRowsBar = slot("SCROLLBARHOME"), kForward = slot("FORWARD");
constexpr int32_t kEditTitle = slot("EDITTITLE"), kCreateTitle = slot("CPTITLE");
constexpr int32_t kSlotsFull = slot("SLOTSFULL"), kSlotsFullYes = 103;
constexpr int32_t kEnterName = slot("ENTERNAMEOV"), kEnterNameYes = slot("YESBUTT2");
constexpr int32_t kExists = slot("PLAYEREXISTS"), kExistsYes = slot("YESBUTT3");
constexpr int32_t kConfirm = slot("SAVECONFIRM"), kConfirmYes = slot("YESBUTT4");
constexpr int32_t kModelRect = slot("PLYRRECT");
// Stops the build when a change of kNames shifts slots that are also known by number.
static_assert(kModelRect == FEMODEL_ELEMENT && kRowsBar == 97 && kName == 44);

constexpr int32_t kListRows = 16;
constexpr int32_t kFaceDisabled = 3, kFacePressed = 2, kFaceNormal = 0;
constexpr uint32_t kFlashTicks = 100, kSaveWait = 20, kSignWait = 30;
constexpr int32_t kMostFrameTicks = 10;
constexpr int32_t kNoTeamText = 172, kEditListTitle = 258, kDeleteListTitle = 251;
constexpr int32_t kEditListHelp = 150, kDeleteListHelp = 149;
constexpr int32_t kViewName = 5;

FeBinding binding[kSlots + 1];
// Kept apart from CREATE_screen because CREATE_Screen clears that one at each opening. A skin
// result of -1 means that none is waiting.
CreateHandBack handBack{0, 0, 0, -1, 0};
// All eight value texts are set in one pass, so each row formats into its own buffer.
char valueTexts[CREATE_ROWS][32];
char listNames[kListRows][32];
const char kEmptyText[] = "";

CreateScreenState& st() { return CREATE_screen; }
uint32_t now() { return TIMER_ticks(); }
bool league_edit() { return CREATE_records.leagueEdit; }
bool pressed(int32_t s) { return FE_WasPressed(s) != 0; }

// The waits spin on the tick count where a timer runs, then show one frame.
void wait_ticks(uint32_t ticks) {
    if (TIMERHZ.load() != 0) TIMER_wait(ticks);
    SCREEN_Frame();
}

void show_all(std::initializer_list<int32_t> slots, bool shown) {
    for (int32_t s : slots) shown ? FE_Show(s) : FE_Hide(s);
}

void show_rows(bool shown) {
    for (int32_t r = 0; r < CREATE_ROWS; ++r) shown ? FE_Show(kValues + r) : FE_Hide(kValues + r);
}

void set_arrows(int32_t face) {
    for (int32_t s = kLeftArrows; s < kRightArrows + CREATE_ROWS; ++s) FE_ShowButtonFace(s, face);
}

// ---- rows ----

void draw_rows() {
    const int32_t visible = CREATE_VisibleFieldCount();
    for (int32_t r = 0; r < CREATE_ROWS; ++r) {
        const int32_t f = st().scroll + r;
        // The visible count can exceed the table by one: four pitch slots give 22 + 8 = 30 for 29
        // fields. The table's size is therefore tested too.
        if (f >= visible || f >= CREATE_FIELDS) {
            FE_SetTextRef(kLabels + r, kEmptyText);
            FE_SetTextRef(kValues + r, kEmptyText);
            continue;
        }
        FE_SetTextId(kLabels + r, CREATE_LabelText(f, now()));
        int32_t id = -1;
        CREATE_ValueText(f, now(), &id, valueTexts[r], sizeof valueTexts[r]);
        // CREATE_ValueText answers in one of two ways, and an id of -1 means that the formatted
        // text counts.
        if (id >= 0)
            FE_SetTextId(kValues + r, id);
        else
            FE_SetTextRef(kValues + r, valueTexts[r]);
    }
}

void set_rows_from(int32_t scroll) {
    // A pitcher's 22 items let the scroll reach 21, which puts the last field, 28, in the bottom
    // row. The 13 items of other positions end at 12, with fields 12 to 19 on the rows.
    const int32_t most = CREATE_ScrollItems() - 1;
    st().scroll = scroll < 0 ? 0 : scroll > most ? most : scroll;
    FE_SetScrollBar(kRowsBar, CREATE_ScrollItems(), st().scroll);
    draw_rows();
}

// ---- the model ----

void load_stance(int32_t kind, int32_t number) {
    // The stance already on the model is not loaded again. stanceKind starts at -1, so the first
    // call loads.
    if (st().stanceKind == kind && st().stanceNumber == number) return;
    FEMODEL_FreeStance();
    FEMODEL_LoadStance(number, kind);
    st().stanceKind = kind;
    st().stanceNumber = number;
}

int32_t value(int32_t f) { return CREATE_Fields[f].value; }

// Sets the model for field f (-1: the name) and shows that field's view.
void model_view(int32_t f) {
    // Indexed by f, so callers must keep f between -1 and 28.
    static constexpr int8_t kViews[CREATE_FIELDS] = {0, 5, 0, 0, 3, 1, 4, 2, 6, 6, 6, 6, 3, 3, 3,
                                                     3, 8, 2, 2, 1, 0, 7, 1, 0, 1, 0, 1, 0, 1};
    CREATE_Player.position = value(CF_POSITION);
    switch (f) {
    case -1: FEMODEL_SetJerseyName(CREATE_Fields[0].name); break;
    case CF_JERSEY:
        FEMODEL_SetJerseyName(CREATE_Fields[0].name);
        FEMODEL_SetUniformNumber(value(CF_JERSEY));
        break;
    case CF_HEIGHT:
    case CF_WEIGHT: FEMODEL_SetBodySize(value(CF_WEIGHT), value(CF_HEIGHT)); break;
    case CF_THROWS: FEMODEL_SetThrowingHand(value(CF_THROWS)); break;
    case CF_BATS: FEMODEL_SetBattingSide(value(CF_BATS)); break;
    case CF_STANCE: load_stance(0, CREATE_StanceCodes[value(CF_STANCE) % 24]); break;
    case CF_TWOWAY: FEMODEL_SetGlove(value(CF_TWOWAY)); break;
    case CF_SKIN:
        // A tone handed back is used once and then cleared; otherwise it would overwrite each
        // later step of the skin field.
        if (handBack.skinResult >= 0) {
            CREATE_Fields[CF_SKIN].value = static_cast<uint16_t>(handBack.skinResult);
            handBack.skinResult = -1;
        }
        FEMODEL_SetSkinTone(value(CF_SKIN));
        // A fitted face fades into the new skin.
        FACEEDIT_State()->tone = value(CF_SKIN);
        FACEEDIT_BlendSkin();
        break;
    case CF_HEADCOLOUR: FEMODEL_SetPartColour(value(CF_HEADCOLOUR)); break;
    case CF_HEADMARK: FEMODEL_SetHairStyle(value(CF_HEADMARK)); break;
    case CF_HEADPART: FEMODEL_SetHeadPart(value(CF_HEADPART)); break;
    case CF_MOTION: load_stance(1, value(CF_MOTION)); break;
    default: break;
    }
    FEMODEL_ShowForField(f < 0 ? kViewName : kViews[f], 0);
    // CREATE_RunMenu compares with this and calls again only when another field comes into view.
    st().viewField = f;
}

void refresh_model() {
    // Runs downwards so that field 1 comes last and leaves the name and number in view. Stance and
    // motion share the model's one stance, so they are skipped here and loaded only when they are
    // looked at.
    for (int32_t f = CREATE_FIELDS - 1; f >= 1; --f)
        if (f != CF_STANCE && f != CF_MOTION) model_view(f);
    FEMODEL_Animate(1);
}

void draw_model_hook(FeElement*) { FEMODEL_BlitToElement(); }

// ---- opening ----

int32_t title_text() {
    switch (SCREEN_runner.flow) {
    case FLOW_PLAYOFFS:
    case FLOW_PLAYOFFSRESUMED:
    case FLOW_SEASONEND: return 514;
    case FLOW_SEASON:
    case FLOW_SEASONRESUMED: return 513;
    default: break;
    }
    // The season and playoff flows are decided above, so a net game sets the title only outside
    // them.
    if (SCREEN_runner.flow == FLOW_EXHIBITION || SETTINGS_Get()->netGame != 0) return 512;
    if (SCREEN_runner.flow == FLOW_STATISTICS || SCREEN_runner.flow == FLOW_STATISTICSAFTERMATCH) return 1300;
    return 516;
}

void open_layout() {
    for (int32_t i = 0; i < kSlots; ++i) binding[i] = {kNames[i], nullptr};
    // The null pair behind the last name ends the list.
    binding[kSlots] = {nullptr, nullptr};
    SCREEN_Load(binding, nullptr, "create.fel");
    SCREEN_Start();
    // 29 characters leave room in the 32 bytes of the name field for the edit cursor and the
    // terminator.
    FE_SetTextMaxLength(CREATE_NAMEMAX);
    FE_SetText(kName, CREATE_Fields[0].name);
    FE_SetTextId(kModeText, title_text());
    FE_SetTextId(kModeShadow, title_text());
    for (int32_t s = kLeftArrows; s < kRightArrows + CREATE_ROWS; ++s)
        if (FeElement* arrow = FE_GetElement(s)) FE_SetWord(&arrow->value, 1);
    SCREEN_SetHelpElements(kHelp1, kHelp2, -1);
    // An install without the model's art shows the screen without the model.
    if (APP_FileExists(APP_FrontendPath("zfemdl.big"))) FEMODEL_Open();
    FeElement* rect = FE_GetElement(kModelRect);
    // Hooked to the element's own drawing, so the model appears at that element's turn in the
    // layout. An element of type FETYPE_SH keeps its drawing.
    if (rect != nullptr && rect->type != FETYPE_SH) rect->onDraw = draw_model_hook;
}

// An opening with fromEntry set starts a new visit with nothing saved and stops early, leaving the
// rest to mode_pass. Any other opening shows CREATE_Fields as they still stand, so whatever ran in
// between must have left them intact.
void entry() {
    CreateEditRequest* request = CREATE_EditRequest();
    const bool fromEntry = handBack.fromEntry != 0;
    if (fromEntry) handBack.savedCount = 0;
    st().menuFlags = 0;
    if (handBack.returning) {
        st().menuFlags = handBack.menuFlags;
        handBack.returning = 0;
    }
    if (request->flag == 1) {
        CREATE_records = {true, request->team, request->slot, PLAYER_GetIdAt(request->team, request->slot)};
        // The request is used once; with the flag left set, the next opening would be a league
        // edit again.
        request->flag = 0;
    } else if (CREATE_CountPlayers() == 0) {
        // Without a created player the screen starts on a new one instead of idle.
        st().mode = 1;
    }
    if (fromEntry) {
        st().editSlot = 0;
        st().editId = -1;
        return;
    }
    if (CREATE_HeldFace() != nullptr) {
        // A face held at this point counts as an unsaved change, so leaving will ask first.
        st().edited = 1;
        if (handBack.skinResult >= 0)
            CREATE_Fields[CF_SKIN].value = static_cast<uint16_t>(handBack.skinResult);
    }
    FEMODEL_SetSkinTone(value(CF_SKIN));
    // 255 matches no case of mode_pass, so outside a league edit that pass sets only the action
    // buttons and leaves the fields alone.
    st().mode = 255;
    set_rows_from(0);
    model_view(-1);
    FEMODEL_SetBodySize(value(CF_WEIGHT), value(CF_HEIGHT));
    model_view(CF_HEADCOLOUR);
    model_view(CF_HEADMARK);
    model_view(CF_HEADPART);
    FEMODEL_ShowForField(6, 0);
    FEMODEL_ShowForField(0, 0);
}

// ---- the main loop's modes ----

void set_action_buttons() {
    const int32_t free = CREATE_FreeSlots() > 0 ? kFaceNormal : kFaceDisabled;
    const int32_t any = CREATE_CountPlayers() > 0 ? kFaceNormal : kFaceDisabled;
    FE_ShowButtonFace(kCreateButton, free);
    FE_ShowButtonFace(kCreateText, free);
    FE_ShowButtonFace(kEditButton, any);
    FE_ShowButtonFace(kEditText, any);
    FE_ShowButtonFace(kDeleteButton, any);
    FE_ShowButtonFace(kDeleteText, any);
}

void show_editor(bool shown) {
    show_rows(shown);
    show_all({kName, kCreateGroup, kModelRect}, shown);
}

int32_t run_list(bool deleting);

void mode_pass() {
    // A league edit ignores the mode: there is just the one requested player, and the save and
    // face groups of created players are hidden.
    if (league_edit()) {
        CREATE_ReadRecords(-1);
        FE_SetText(kName, CREATE_Fields[0].name);
        show_editor(true);
        show_all({kSaveGroup, kFaceGroup, kOptionGroup, kCreateTitle}, false);
        FE_Show(kEditTitle);
        // Only a player with a stored edit has something to restore.
        if (LEAGUE_FreeAgentIndex(CREATE_records.id) != -1) FE_Show(kRestoreGroup);
        // Starts at the height, since position and jersey number are locked for an existing
        // player.
        set_rows_from(2);
        refresh_model();
        st().edited = 0;
        st().menuFlags = CREATE_MENU_REFRESH | CREATE_MENU_EXISTING;
        return;
    }
    set_action_buttons();
    switch (st().mode) {
    case 0:
        st().edited = 0;
        show_all({kSaveGroup, kFaceGroup}, false);
        show_editor(false);
        st().menuFlags = CREATE_MENU_REFRESH | CREATE_MENU_IDLE | 16;
        break;
    case 1:
        CREATE_SetDefaults();
        // CREATE_SetDefaults leaves the name alone, so it is emptied here.
        CREATE_Fields[0].name[0] = '\0';
        FE_SetText(kName, "");
        // Dropped before refresh_model, which would otherwise put a tone meant for an earlier
        // player into the skin field.
        handBack.skinResult = -1;
        show_editor(true);
        st().edited = 0;
        set_rows_from(0);
        refresh_model();
        st().menuFlags = CREATE_MENU_REFRESH | CREATE_MENU_NAME;
        break;
    case 2: {
        const int32_t picked = run_list(false);
        // Without a pick the fields and the menu flags stay as they were.
        if (picked < 0) break;
        st().editSlot = picked;
        // The id is kept with the slot: a valid one makes CREATE_StorePlayer move this player to
        // the front instead of adding another.
        st().editId = LEAGUE_GetBlock()->createdIds[picked];
        CREATE_ReadRecords(picked);
        FE_SetText(kName, CREATE_Fields[0].name);
        handBack.skinResult = -1;
        st().edited = 0;
        show_editor(true);
        set_rows_from(2);
        refresh_model();
        st().menuFlags = CREATE_MENU_REFRESH | CREATE_MENU_EXISTING;
        break;
    }
    default: break;
    }
}

// ---- the player list overlay ----

int32_t team_text(int32_t id) {
    int32_t team = -1, s = 0;
    LEAGUE_FindPlayer(id, &team, &s);
    // LEAGUE_FindPlayer can answer with somebody else's place when it finds nobody, so the id
    // there has to match.
    if (PLAYER_GetIdAt(team, s) != id) return kNoTeamText;
    // Teams from 38 on, the created team among them, show as no team.
    return team < 38 ? LANG_TeamNameTextId(team) : kNoTeamText;
}

// Has to run again after each change of top or of the created list. Rows past the last player are
// hidden.
void fill_list(int32_t top) {
    const int32_t count = CREATE_CountPlayers();
    for (int32_t k = 0; k < kListRows; ++k) {
        const int32_t n = top + k;
        if (n >= count) {
            FE_Hide(kListNames + k);
            FE_Hide(kListTeams + k);
            continue;
        }
        std::snprintf(listNames[k], sizeof listNames[k], "%s", PLAYER_GetCreatedName(n));
        FE_Show(kListNames + k);
        FE_Show(kListTeams + k);
        FE_SetTextRef(kListNames + k, listNames[k]);
        FE_SetTextId(kListTeams + k, team_text(LEAGUE_GetBlock()->createdIds[n]));
    }
}

// The picked created slot, or -1; a deletion runs here for the list of deletions.
int32_t run_list(bool deleting) {
    FeElement* overlay = FE_GetElement(kList);
    FEELEM_Show(overlay);
    // Input belongs to the overlay until the layer and the mouse are released at the end, so each
    // way out of the loop must pass there.
    FEELEM_SetInputLayer(overlay);
    FEELEM_ClipMouseToElement(overlay);
    FE_SetTextId(kListTitle, deleting ? kDeleteListTitle : kEditListTitle);
    for (int32_t k = 0; k < kListRows; ++k)
        FE_SetHelpId(kListNames + k, deleting ? kDeleteListHelp : kEditListHelp);
    int32_t top = 0, picked = -1;
    const auto set_bar = [&] {
        const int32_t count = CREATE_CountPlayers();
        if (count > kListRows) {
            FE_Show(kListBar);
            // One bar position per possible top row: 25 players give 10 positions, and the last,
            // 9, shows players 9 to 24.
            FE_SetScrollBar(kListBar, count - 15, top);
        } else {
            FE_Hide(kListBar);
        }
    };
    set_bar();
    fill_list(top);
    bool deleted = false;
    // Deleting the last player ends the list without a press on the close button.
    while (CREATE_CountPlayers() > 0) {
        FE_Navigate(FE_ReadInput());
        if (pressed(kListClose)) {
            SFX_Command(CREATE_SOUND_CANCEL);
            break;
        }
        const int32_t bar = FE_GetValue(kListBar);
        if (CREATE_CountPlayers() > kListRows && bar >= 0 && bar != top) {
            top = bar;
            SFX_Command(CREATE_SOUND_SCROLL);
            fill_list(top);
        }
        int32_t row = -1;
        for (int32_t k = 0; k < kListRows && row < 0; ++k)
            if (pressed(kListNames + k) && top + k < CREATE_CountPlayers()) row = k;
        if (row >= 0) {
            if (!deleting) {
                SFX_Command(CREATE_SOUND_ACT);
                picked = top + row;
                break;
            }
            // The deletion plays its own sound: refused or done.
            if (CREATE_DeletePlayer(top + row)) {
                deleted = true;
                // Keeps the page full. With 25 players and top 9 a deletion leaves 24, and 9 + 16
                // runs past them, so top becomes 8. At 16 players top has come down to 0, just
                // when the bar is hidden.
                if (top > 0 && top + kListRows > CREATE_CountPlayers()) --top;
                set_bar();
                fill_list(top);
            }
        }
        SCREEN_Frame();
    }
    FEELEM_Hide(overlay);
    FE_ResetInputLayer();
    FE_UnclipMouse();
    // A deletion list stays open for more deletions and reports only whether there was one,
    // because the slot numbers have shifted by then.
    return deleting ? (deleted ? 1 : -1) : picked;
}

// ---- the menu ----

int32_t visible_row_under_mouse() {
    const int32_t left = FE_GetX(kOptionBar), top = FE_GetY(kOptionBar);
    const int32_t right = FE_GetX(kRightArrows) + FE_GetWidth(kRightArrows);
    const int32_t bottom = FE_GetY(kRightArrows + 7) + FE_GetHeight(kRightArrows + 7);
    const int32_t x = FE_input.pointerX, y = FE_input.pointerY;
    if (x < left || x > right || y < top || y > bottom || bottom <= top) return 0;
    // Splits the height into eight equal bands: over 160 pixels, a pointer 50 below the top gives
    // 50 * 8 / 160 = row 2. The test above keeps the divisor from being 0 and answers row 0 for a
    // pointer off the rows.
    const int32_t row = (y - top) * CREATE_ROWS / (bottom - top);
    // A pointer exactly on the bottom edge works out as 8 and belongs to the last row.
    return row < CREATE_ROWS - 1 ? row : CREATE_ROWS - 1;
}

// Only the first change shows the buttons; later calls return at once. A league edit has save and
// restore groups of its own.
void mark_edited() {
    if (st().edited) return;
    st().edited = 1;
    if (league_edit()) {
        FE_Show(kSaveLeagueGroup);
        FE_Show(kRestoreGroup);
    } else {
        FE_Show(kSaveGroup);
        FE_Show(kFaceGroup);
    }
}

// Rows, arrows and scroll bar are out of use while a name is typed. The flag and these elements
// have to change together, so CREATE_RunMenu also passes the flag it was given through here.
void set_name_entry(bool on) {
    set_arrows(on ? kFaceDisabled : kFaceNormal);
    show_rows(!on);
    on ? FE_Hide(kRowsBar) : FE_Show(kRowsBar);
    if (on) {
        st().menuFlags |= CREATE_MENU_NAME;
        FE_SetFocus(kName);
        FE_BeginTextEdit(kName);
    } else {
        st().menuFlags &= ~CREATE_MENU_NAME;
    }
}

// The name element holds its own copy while typed; the filter works on it and field 0
// follows it.
void filter_name() {
    FeElement* e = FE_GetElement(kName);
    // Only a text that the layout owns may be written over below. Any other is left alone, and so
    // is field 0.
    if (e == nullptr || e->text == nullptr || !FELAYOUT_OwnsText(e->text)) return;
    char text[FE_TEXTSLOT];
    std::snprintf(text, sizeof text, "%s", e->text);
    CREATE_FilterName(text);
    if (std::strcmp(text, e->text) != 0) {
        // The filter only takes characters out, so the result fits where the longer text was.
        std::memcpy(e->text, text, std::strlen(text) + 1);
        FEELEM_Invalidate(e);
    }
    FE_GetText(kName, CREATE_Fields[0].name, sizeof CREATE_Fields[0].name);
}

// A disabled button takes no press; a click on it is still answered with the refusal.
bool refused_click() {
    for (int32_t s : {kCreateButton, kEditButton, kDeleteButton})
        if (FE_GetButtonFace(s) == kFaceDisabled && FE_ButtonDownIn(&FE_input, FE_GetElement(s))) return true;
    return false;
}

// Gives at most one command per frame: the first button found pressed wins, so the order of the
// tests is their priority.
int32_t button_command() {
    if (refused_click()) SFX_Command(CREATE_SOUND_REFUSED);
    // No sound here: keep_changes plays it before its question, or leave plays it when players
    // were saved.
    if (pressed(kForward)) return CREATE_CMD_FORWARD;
    if (pressed(kFaceButton)) return CREATE_CMD_IMPORTFACE;
    if (pressed(kCreateButton)) {
        if (CREATE_FreeSlots() > 0) {
            SFX_Command(CREATE_SOUND_ACT);
            return CREATE_CMD_CREATE;
        }
        SFX_Command(CREATE_SOUND_REFUSED);
        return 0;
    }
    for (const auto& [button, command] :
         {std::pair{kEditButton, CREATE_CMD_EDIT}, std::pair{kDeleteButton, CREATE_CMD_DELETE}}) {
        if (!pressed(button)) continue;
        SFX_Command(CREATE_CountPlayers() > 0 ? CREATE_SOUND_ACT : CREATE_SOUND_REFUSED);
        return CREATE_CountPlayers() > 0 ? command : 0;
    }
    for (const auto& [button, command] :
         {std::pair{kSaveButton, CREATE_CMD_SAVE}, std::pair{kSaveLeague, CREATE_CMD_SAVELEAGUE},
          std::pair{kRestore, CREATE_CMD_RESTORE}}) {
        if (!pressed(button)) continue;
        SFX_Command(CREATE_SOUND_ACT);
        return command;
    }
    // This button is not in kNames, so it has no slot and is looked up by name from the layout's
    // root.
    if (FEELEM_WasPressedByName(FELAYOUT_Root(), "QZNETBUT") != 0) {
        SFX_Command(CREATE_SOUND_ACT);
        return CREATE_CMD_WEB;
    }
    return 0;
}

// One arrow press: -1 when none was pressed, else the arrow's slot.
int32_t step_pressed_arrow(CreateRepeat& repeat) {
    for (int32_t s = kLeftArrows; s < kRightArrows + CREATE_ROWS; ++s) {
        if (FE_WasPressed(s) == 0) continue;
        const bool right = s >= kRightArrows;
        // With the scroll at 5, slot 30 is the third left arrow and steps field 5 + 2 = 7 down.
        const int32_t f = st().scroll + (s - (right ? kRightArrows : kLeftArrows));
        const CreateLocks locks{(st().menuFlags & CREATE_MENU_EXISTING) != 0, league_edit()};
        const int32_t result = CREATE_StepField(f, right ? 1 : -1, now(), repeat, locks);
        // A refusal leaves flash and model untouched, but the slot is still returned so that the
        // arrow shows its pressed face.
        if (result < 0) {
            SFX_Command(CREATE_SOUND_REFUSED);
            return s;
        }
        if (result > 0) {
            SFX_Command(CREATE_SOUND_CHANGE);
            mark_edited();
        }
        // Set even when the value stayed the same, so each accepted press shows the changing form.
        CREATE_Fields[f].flash = now() + kFlashTicks;
        // A new position changes the number of scroll items, 22 for a pitcher and 13 otherwise, so
        // the bar has to be set again along with the rows.
        if (f == CF_POSITION)
            set_rows_from(st().scroll);
        else
            draw_rows();
        model_view(f);
        return s;
    }
    return -1;
}

// Looks for a flash that ended since the last frame: one set at tick 905 ends at 1005, and the
// frame from 1000 to 1008 finds it. The first hit is enough, since the caller redraws all the
// rows.
bool flash_expired(uint32_t before, uint32_t at) {
    for (CreateField& field : CREATE_Fields)
        if (field.flash != 0 && field.flash <= at && field.flash > before) {
            field.flash = 0;
            return true;
        }
    return false;
}

void cleanup();
int32_t finish(int32_t next);

void save_player() {
    if (CREATE_NameIsBlank(CREATE_Fields[0].name)) {
        SCREEN_RunOverlay(kEnterName, kEnterNameYes, -1, -1);
        return;
    }
    // Only a new player's name has to be unused; an existing player would find himself in the
    // list. The -1 pair asks CREATE_StorePlayer for a new slot.
    if ((st().menuFlags & CREATE_MENU_EXISTING) == 0) {
        st().editSlot = -1;
        st().editId = -1;
        if (CREATE_FindName(CREATE_Fields[0].name) >= 0) {
            SCREEN_RunOverlay(kExists, kExistsYes, -1, -1);
            return;
        }
    }
    st().edited = 0;
    // The next pass runs in mode 0 and closes the editor.
    st().newPass = 1;
    st().mode = 0;
    FE_Hide(kSaveGroup);
    wait_ticks(kSaveWait);
    if (CREATE_StorePlayer(st().editSlot, st().editId)) {
        // leave reads this count: at 0 it goes straight back without marking the data or offering
        // to sign anyone.
        ++handBack.savedCount;
        SCREEN_RunOverlay(kConfirm, kConfirmYes, -1, -1);
    } else {
        SCREEN_RunOverlay(kSlotsFull, kSlotsFullYes, -1, -1);
    }
}

// The screen this one was entered from (the main menu when there is none).
int32_t return_screen() {
    const int32_t last = SCREEN_GetLastScreen();
    return last >= SCREEN_FIRST && last <= SCREEN_LAST ? last : SCREEN_MAINMENU;
}

int32_t leave(bool soundPlayed) {
    wait_ticks(kSaveWait);
    const int32_t last = return_screen();
    if (CREATE_CountPlayers() == 0 || handBack.savedCount == 0) return finish(last);
    SAVE_MarkUnsaved();
    if (!soundPlayed) SFX_Command(CREATE_SOUND_ACT);
    bool waiting = false;
    // A created player still on the created team has no club, and one such player is enough for
    // the offer to sign.
    for (int32_t k = 0; k < CREATE_CountPlayers() && !waiting; ++k)
        waiting = LEAGUE_FindInCreatedTeam(LEAGUE_GetBlock()->createdIds[k]) >= 0;
    // The overlay answers 2 for its second button, here the yes; any other answer goes straight
    // back.
    if (!waiting || SCREEN_RunOverlay(kSign, kSignNo, kSignYes, -1) != 2) return finish(last);
    wait_ticks(kSignWait);
    *FREEAGENT_HandOver() = {SCREEN_CREATEENTRY, last};
    return finish(SCREEN_FREEAGENTS);
}

// The command after the unsaved-changes question; 0 when the user stays.
bool keep_changes(int32_t command) {
    if (!st().edited) return false;
    if (command == CREATE_CMD_FORWARD) SFX_Command(CREATE_SOUND_ACT);
    // The second button is the yes that gives the changes up; any other answer keeps the user
    // here.
    return SCREEN_RunOverlay(kNotSaved, kNotSavedNo, kNotSavedYes, -1) != 2;
}

// Runs commands until one leaves; the screen named next.
int32_t main_loop() {
    // The first pass has to come before the first menu, which works with the mode's fields and
    // menu flags.
    st().newPass = 1;
    for (;;) {
        if (st().newPass) {
            st().newPass = 0;
            mode_pass();
        }
        const int32_t command = CREATE_RunMenu(st().edited, st().menuFlags);
        switch (command) {
        case CREATE_CMD_SAVELEAGUE:
            CREATE_StoreLeaguePlayer();
            FE_Hide(kSaveLeagueGroup);
            st().edited = 0;
            break;
        case CREATE_CMD_WEB: cleanup(); APP_OpenWebPage(1);
        case CREATE_CMD_FORWARD:
        case CREATE_CMD_CREATE:
        case CREATE_CMD_EDIT:
        case CREATE_CMD_DELETE: {
            const bool asked = st().edited != 0;  // the question's sound stands for the command's
            if (keep_changes(command)) break;
            st().newPass = 1;
            if (command == CREATE_CMD_FORWARD) return leave(asked);
            if (command == CREATE_CMD_CREATE || command == CREATE_CMD_EDIT) {
                // The held face belongs to the player being left. Freed now, it can't be shown or
                // saved with the next one, whose record may have no face to replace it.
                CREATE_FreeFaces();
                st().mode = command == CREATE_CMD_CREATE ? 1 : 2;
            } else if (run_list(true) > 0) {
                // Deletion shifts the created slots, so editSlot may now point at another player;
                // the screen goes back to idle.
                st().mode = 0;
            } else {
                // Nothing was deleted, so the pass is called off and the editor stays as it is.
                st().newPass = 0;
            }
            break;
        }
        case CREATE_CMD_SAVE: save_player(); break;
        case CREATE_CMD_IMPORTFACE:
            // CREATE_screen is cleared when the screen opens again, so the flags travel in
            // handBack, where entry takes them up once.
            handBack.menuFlags = st().menuFlags;
            handBack.returning = 1;
            return finish(SCREEN_FACEEDIT);
        // Takes the stored edit out and leaves at once; changes still on the screen are not
        // stored.
        case CREATE_CMD_RESTORE: CREATE_RestoreLeaguePlayer(); return finish(return_screen());
        default: break;
        }
    }
}

// Closes only the layout. Faces, model and arena stay until CREATE_Screen calls cleanup after the
// loop.
int32_t finish(int32_t next) {
    SCREEN_Finish();
    SCREEN_Unload();
    return next;
}

// CREATE_Fields is not touched, which lets the values outlast a visit to the face editor. The
// model is freed before the arena, the reverse of the order they were opened in.
void cleanup() {
    CREATE_FreeFaces();
    FEMODEL_Free();
    CREATE_ArenaFree();
    CREATE_records = {};
}

}  // namespace

CreateHandBack* CREATE_GetHandBack() { return &handBack; }

const char* CREATE_SlotName(int32_t s) { return s >= 0 && s < kSlots ? kNames[s] : nullptr; }

int32_t CREATE_RunMenu(int32_t edited, int32_t menuFlags) {
    st().edited = edited;
    st().menuFlags = menuFlags;
    // Takes back the wider height and weight ranges of an earlier hidden name. The loop applies
    // them again while the current name is a hidden one.
    CREATE_ResetRanges();
    for (CreateField& field : CREATE_Fields) field.flash = 0;
    if (st().menuFlags & CREATE_MENU_REFRESH) {
        // The request is used up here, so a mode pass causes one redraw and not one per menu run.
        st().menuFlags &= ~CREATE_MENU_REFRESH;
        set_rows_from(st().scroll);
    }
    const bool nameLocked = (st().menuFlags & CREATE_MENU_EXISTING) != 0 && handBack.fromEntry != 0;
    if (FeElement* name = FE_GetElement(kName))
        nameLocked ? FEELEM_ClearEditable(name) : FEELEM_SetEditable(name);
    if (!st().edited) FE_Hide(kSaveGroup);
    if (!league_edit()) show_all({kFaceGroup, kSaveGroup}, (st().menuFlags & CREATE_MENU_NAME) == 0);
    set_name_entry((st().menuFlags & CREATE_MENU_NAME) != 0);
    // Lives for one menu run, so the arrows' acceleration starts afresh after each command.
    CreateRepeat repeat;
    uint32_t lastTick = now();
    for (;;) {
        FEMODEL_DrawInElement();
        if (CREATE_ApplyHiddenName(CREATE_Fields[0].name)) draw_rows();
        const uint32_t code = FE_ReadInput();
        FE_Navigate(code);
        // Runs after the input and before the frame is shown, so a character the filter removes
        // does not appear on the screen.
        filter_name();
        // A command ends the run before name entry, scrolling or arrows are handled in this frame.
        if (const int32_t command = button_command()) return command;
        int32_t arrow = -1;
        const bool naming = (st().menuFlags & CREATE_MENU_NAME) != 0;
        if (naming && code == FENAV_TEXTACCEPTED) {
            // Field 0 is trimmed first and then copied back to the element and onto the model, so
            // all three agree. Accepting counts as a change even when the name is the same.
            CREATE_TrimName(CREATE_Fields[0].name);
            FE_SetText(kName, CREATE_Fields[0].name);
            model_view(-1);
            set_name_entry(false);
            if (!st().edited) mark_edited();
        } else if (FE_GetValue(kRowsBar) >= 0 && FE_GetValue(kRowsBar) != st().scroll) {
            set_rows_from(FE_GetValue(kRowsBar));
            SFX_Command(CREATE_SOUND_SCROLL);
        } else if (!naming && (st().menuFlags & CREATE_MENU_IDLE) == 0) {
            arrow = step_pressed_arrow(repeat);
        }
        // Losing the text cursor does not end name entry: the edit is started again until the text
        // is accepted or a command leaves the menu.
        if ((st().menuFlags & CREATE_MENU_NAME) != 0 && FE_GetEditedElement() == nullptr)
            FE_BeginTextEdit(kName);
        const uint32_t tick = now();
        if (flash_expired(lastTick, tick)) draw_rows();
        // The pressed face lasts for the one frame shown by SCREEN_Frame below and is then put
        // back.
        if (arrow >= 0) FE_ShowButtonFace(arrow, kFacePressed);
        const bool nameView = (st().menuFlags & CREATE_MENU_NAME) != 0 || FE_HasFocus(kName) != 0;
        // The model follows the name while it is typed or has the focus, otherwise the field in
        // the row under the pointer.
        const int32_t field = nameView ? -1 : st().scroll + visible_row_under_mouse();
        if (field != st().viewField && field < CREATE_FIELDS) model_view(field);
        const uint32_t elapsed = tick - lastTick;
        // Limits the jump after a slow frame: 35 elapsed ticks are played as 10.
        FEMODEL_Animate(
            static_cast<int32_t>(elapsed < uint32_t(kMostFrameTicks) ? elapsed : kMostFrameTicks));
        lastTick = tick;
        SCREEN_Frame();
        if (arrow >= 0)
            FE_ShowButtonFace(arrow, (st().menuFlags & CREATE_MENU_NAME) ? kFaceDisabled : kFaceNormal);
    }
}

// Sets up handBack before the change of screen, since entry reads it when the screen opens. A skin
// result from an earlier visit is dropped.
int32_t CREATE_EditEntry() {
    handBack.fromEntry = 1;
    handBack.skinResult = -1;
    SCREEN_GoTo(SCREEN_CREATE);
    return 0;
}

int32_t CREATE_Screen() {
    st() = CreateScreenState{};
    st().editSlot = -1;
    st().editId = -1;
    // -1 already stands for the name, so -2 makes the first frame set a view whatever is under the
    // pointer.
    st().viewField = -2;
    st().stanceKind = -1;
    CREATE_records = {};
    // Has to run before the first deletion, which reads the lists built here.
    CREATE_PrepareDeletion();
    CREATE_ArenaCreate();
    open_layout();
    // Needs the layout and the model open, because it can set the scroll bar and the model's
    // parts.
    entry();
    const int32_t next = main_loop();
    // Runs after the loop has closed the layout and before the next screen is named, whichever way
    // main_loop was left.
    cleanup();
    SCREEN_GoTo(next);
    return 0;
}
