#include "tests/support/sampleinstall.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <array>

#include "game/broadcast/camera.h"
#include "game/frontend/options.h"
#include "game/league/settings.h"
#include "game/shell/appexit.h"
#include "game/shell/vmode.h"
#include "game/ingame/huddraw.h"
#include "game/render/anim.h"
#include "game/render/stadium.h"
#include "game/screens/seasonhub.h"
#include "game/shell/lang.h"
#include "tests/support/animwriter.h"
#include "tests/support/bigwriter.h"
#include "tests/support/camwriter.h"
#include "tests/support/chatlayout.h"
#include "tests/support/fontwriter.h"
#include "tests/support/layoutwriter.h"
#include "tests/support/league_files.h"
#include "tests/support/schedulewriter.h"
#include "tests/support/menulayout.h"
#include "tests/support/draftlayout.h"
#include "tests/support/hrdlayout.h"
#include "tests/support/netlayout.h"
#include "tests/support/picktmlayout.h"
#include "tests/support/playofflayout.h"
#include "tests/support/seasonlayout.h"
#include "tests/support/rewardpages.h"
#include "tests/support/playhublayout.h"
#include "tests/support/storelayout.h"
#include "tests/support/seasonpages.h"
#include "tests/support/tradelayout.h"
// created players
#include "tests/support/createlayout.h"
// the face editor and the taunt recorder
#include "imvex/imvex.h"
#include "tests/support/facelayout.h"
#include "tests/support/tauntlayout.h"
#include "tests/support/settingswriter.h"
#include "tests/support/sfxfiles.h"
#include "tests/support/groundmapwriter.h"
#include "tests/support/stadiumbankwriter.h"
#include "tests/support/stadiumwriter.h"
#include "tests/support/shapewriter.h"
#include "tests/support/textbankwriter.h"
#include "tests/support/uniformwriter.h"
#include "tolm/cmn/loadshp.h"

namespace {

bool make_dirs(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/') continue;
        const std::string part = path.substr(0, i);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && !make_dirs(path.substr(0, slash))) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Entries start on 16-byte boundaries, so the shapes inside can be read in place.
const BigWriterOptions kArchive = {2, 16, true};

std::vector<uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

std::string data(const std::string& root, const char* name) { return root + "/Data/" + name; }

// The players' skeletons and animation banks the match loads.
bool write_animations(const std::string& root) {
    auto files = animwriter::matchFiles();
    // The match's models with the base the field markings set on the bases.
    files["ymdldata.mot"] = animwriter::writeModelDataWithBase();
    for (const auto& [name, bytes] : files)
        if (!write_file(data(root, name.c_str()), bytes)) return false;
    // Every delivery bank the sample league's pitchers name (their delivery attributes run
    // 1..12 and 0..9) is the one synthetic delivery bank.
    for (int a = 1; a <= 12; ++a)
        for (int b = 0; b <= 9; ++b) {
            char name[32];
            std::snprintf(name, sizeof name, "zzp%02d%02d.mot", a, b);
            if (!write_file(data(root, name), files.at("zzp0006.mot"))) return false;
        }
    // ... and so is every bank the match sizes its delivery block by.
    for (int i = 0; i < ANIM_DELIVERYBANKS; ++i)
        if (!write_file(data(root, ANIM_DeliveryBankName(i)), files.at("zzp0006.mot"))) return false;
    return true;
}

// Numbered texts where the sample has nothing better to say.
std::vector<std::string> numbered(const char* what, int count) {
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) texts.push_back(std::string(what) + " " + std::to_string(i));
    return texts;
}

// The in-game texts the HUD panels title themselves with; the others stay numbered.
std::vector<std::string> sample_game_texts() {
    std::vector<std::string> texts = numbered("Game text", LANG_GAME_TEXTS);
    texts[43] = "Substitutions";
    texts[373] = "Wind";
    texts[395] = "Pitchout";
    texts[396] = "Pickoff";
    return texts;
}

bool write_text_banks(const std::string& root) {
    // zlang.dat holds the language as a little-endian word: English.
    return write_file(data(root, "zlang.dat"), {0, 0, 0, 0}) &&
           write_file(data(root, "zfetext.eng"), textbank_bytes(sample_frontend_texts())) &&
           write_file(data(root, "zigtext.eng"), textbank_bytes(sample_game_texts())) &&
           write_file(data(root, "zhlptext.eng"), textbank_bytes(numbered("Help text", LANG_HELP_TEXTS)));
}

bool write_score_values(const std::string& root) {
    return write_file(data(root, "cvinit.bin"), bytes_of(sample_score_text()));
}

// Invented record holders of the two contests, best first.
std::vector<uint8_t> sample_topten() {
    static const char* const names[10] = {"Orrin Vale",  "Tam Kessler", "Bo Hadley",   "Cass Moreau",
                                          "Dell Pruitt", "Ivo Marsh",   "Jem Corlett", "Lon Baptiste",
                                          "Rue Fenwick", "Wes Albany"};
    DerbyEntry derby[10]{};
    TargetEntry target[10]{};
    for (int i = 0; i < 10; ++i) {
        std::snprintf(derby[i].name, sizeof derby[i].name, "%s", names[i]);
        std::snprintf(target[i].name, sizeof target[i].name, "%s", names[9 - i]);
        std::memcpy(derby[i].tag, "AAA", 4);
        std::memcpy(target[i].tag, "BBB", 4);
        derby[i].team = target[i].team = static_cast<uint16_t>(i * 2);
        derby[i].homeRuns = static_cast<uint16_t>(20 - i);
        derby[i].longest = static_cast<uint16_t>(480 - 5 * i);
        derby[i].distance = static_cast<uint16_t>(6000 - 200 * i);
        derby[i].streak = static_cast<uint16_t>(8 - i / 2);
        target[i].points = static_cast<uint32_t>(5000 - 300 * i);
        target[i].targets = static_cast<uint16_t>(12 - i);
        target[i].homeRuns = static_cast<uint16_t>(15 - i);
    }
    return league_files::write_topten(derby, target);
}

bool write_league(const std::string& root) {
    using namespace league_files;
    for (const auto& [name, bytes] : schedule_files::all_files())
        if (!write_file(data(root, name.c_str()), bytes)) return false;
    return write_file(data(root, "zplayers.att"), sample_player_file()) &&
           write_file(data(root, "topten.bin"), sample_topten()) &&
           write_file(data(root, "zlc_vrhp.dat"), write_lineup_file(sample_lineups(false))) &&
           write_file(data(root, "zlcrhpdh.dat"), write_lineup_file(sample_lineups(true)));
}

// A 16 x 16 arrow in the front end's pointer archive.
bool write_pointer(const std::string& root) {
    shapewriter::Shape arrow;
    arrow.tag = "mous";
    arrow.type = static_cast<uint8_t>(SHAPE_typefordepth(16));
    arrow.width = arrow.height = 16;
    arrow.pixels.assign(static_cast<size_t>(SHAPE_pitch(arrow.type, 16)) * 16, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x <= y && x < 12; ++x) {
            const size_t at = static_cast<size_t>(y * SHAPE_pitch(arrow.type, 16) + 2 * x);
            arrow.pixels[at] = arrow.pixels[at + 1] = 0xFF;
        }
    const std::vector<uint8_t> file = shapewriter::write({arrow});
    const std::string folder = root + "/Art/Frontend";
    return make_dirs(folder) && big_write(folder + "/zmisc.big", {{"mouse.fsh", file}}, kArchive);
}

// A full-screen picture: a dark ground with a lighter band, one colour per picture.
std::vector<uint8_t> splash_picture(const char* tag, uint16_t band) {
    shapewriter::Shape picture;
    picture.tag = tag;
    picture.type = static_cast<uint8_t>(SHAPE_typefordepth(16));
    picture.width = 640;
    picture.height = 480;
    const size_t pitch = static_cast<size_t>(SHAPE_pitch(picture.type, 640));
    picture.pixels.assign(pitch * 480, 0);
    for (size_t y = 200; y < 280; ++y)
        for (size_t x = 0; x < 640; ++x) {
            picture.pixels[y * pitch + 2 * x] = static_cast<uint8_t>(band);
            picture.pixels[y * pitch + 2 * x + 1] = static_cast<uint8_t>(band >> 8);
        }
    return shapewriter::write({picture});
}

// The legal, title and loading screens.
bool write_splash_screens(const std::string& root) {
    return big_write(data(root, "zscreen.big"),
                     {{"Legal.fsh", splash_picture("legl", 0x8410)},
                      {"title.fsh", splash_picture("titl", 0x03E0)},
                      {"loading.fsh", splash_picture("load", 0x001F)}},
                     kArchive);
}

// The layout and common picture archives the front end holds while it runs, and the
// screens' own layouts and pictures.
bool write_frontend_archives(const std::string& root) {
    auto layouts = menulayout::layouts();
    for (auto& entry : picktmlayout::layouts()) layouts.push_back(std::move(entry));
    for (auto& entry : playofflayout::layouts()) layouts.push_back(std::move(entry));
    for (auto& entry : seasonlayout::layouts()) layouts.push_back(std::move(entry));
    for (auto& entry : seasonpages::layouts()) layouts.push_back(std::move(entry));
    for (const auto& [name, bytes] : seasonpages::archives())
        if (!write_file(root + "/Art/Frontend/" + name, bytes)) return false;
    for (auto& entry : draftlayout::layouts()) layouts.push_back(std::move(entry));
    for (auto& entry : hrdlayout::layouts()) layouts.push_back(std::move(entry));
    for (auto& entry : tradelayout::layouts()) layouts.push_back(std::move(entry));
    for (auto& entry : netlayout::layouts()) layouts.push_back(std::move(entry));
    // The rosters, awards, rewards and stadium pick screens.
    for (auto& entry : rewardpages::layouts()) layouts.push_back(std::move(entry));
    for (const auto& [name, bytes] : rewardpages::archives())
        if (!write_file(root + "/Art/Frontend/" + name, bytes)) return false;
    // The store and the play-off hub and tree.
    for (auto& entry : storelayout::layouts()) layouts.push_back(std::move(entry));
    if (!write_file(root + "/Art/Frontend/zseastor.big", storelayout::store_archive())) return false;
    for (auto& entry : playhublayout::layouts()) layouts.push_back(std::move(entry));
    for (const auto& [name, bytes] : playhublayout::archives())
        if (!write_file(root + "/Art/Frontend/" + name, bytes)) return false;
    // created players
    for (auto& entry : createlayout::layouts()) layouts.push_back(std::move(entry));
    // the face editor and the taunt recorder: layouts, archives, the blend mask and a picture
    for (auto& entry : facelayout::layouts()) layouts.push_back(std::move(entry));
    for (auto& entry : tauntlayout::layouts()) layouts.push_back(std::move(entry));
    if (!write_file(root + "/Art/Frontend/zface.big", facelayout::face_archive()) ||
        !write_file(root + "/Art/Frontend/ztaunts.big", tauntlayout::taunt_archive()) ||
        !write_file(data(root, "blend.shp"), facelayout::blend_mask()) ||
        !write_file(data(root, "portrait.bmp"), facelayout::picture(IMVEX_BMP, 160, 200, 0xFFC09070)))
        return false;
    return write_file(data(root, "zlayout.big"), layoutwriter::zlayout(layouts)) &&
           write_file(root + "/Art/Frontend/zZHT.big", hrdlayout::contest_archive()) &&
           write_file(root + "/Art/Frontend/zresults.big", hrdlayout::results_archive()) &&
           // the home-run tournament, contest results and top ten
           write_file(root + "/Art/Frontend/zzhttrn.big", hrdlayout::tournament_archive()) &&
           write_file(root + "/Art/Frontend/zHRDres.big", hrdlayout::contest_results_archive()) &&
           write_file(root + "/Art/Frontend/zhrdtp10.big", hrdlayout::top_ten_archive()) &&
           write_file(root + "/Art/Frontend/ztrade.big", tradelayout::trade_archive()) &&
           write_file(root + "/Art/Frontend/znetsetu.big", netlayout::net_setup_archive()) &&
           write_file(root + "/Art/Frontend/zqzspcha.big", netlayout::net_chat_archive()) &&
           write_file(root + "/Art/Frontend/znetpreg.big", netlayout::net_pregame_archive()) &&
           write_file(root + "/Art/Frontend/zzhtnet.big", netlayout::net_derby_archive()) &&
           write_file(root + "/Art/Frontend/zdorder.big", draftlayout::draft_order_archive()) &&
           write_file(root + "/Art/Frontend/zdraft.big", draftlayout::draft_archive()) &&
           write_file(root + "/Art/Frontend/zseadays.big", seasonlayout::hub_archive()) &&
           write_file(root + "/Art/Frontend/zmodeset.big", menulayout::main_menu_archive()) &&
           write_file(root + "/Art/Frontend/zpicktm.big", picktmlayout::pick_team_archive()) &&
           write_file(root + "/Art/Frontend/zplyteam.big", playofflayout::team_pick_archive()) &&
           write_file(root + "/Art/Frontend/zplypre.big", playofflayout::pre_game_archive()) &&
           write_file(root + "/Art/Frontend/zcredits.big", menulayout::credits_archive()) &&
           write_file(data(root, "zcredits.dat"), bytes_of(menulayout::sample_credits())) &&
           write_file(data(root, "zcommon.big"),
                      layoutwriter::archive({{"placeholder.fsh", layoutwriter::frames("plc", 1)}}));
}

// One synthetic park with walls, packed under every stem of the stadium table.
bool write_stadiums(const std::string& root) {
    const std::string folder = root + "/Art/Vexhal/Stadium";
    if (!make_dirs(folder)) return false;
    const stadiumwriter::Stadium stadium = stadiumwriter::park();
    for (const StadiumRecord& record : STADIUM_Table) {
        const std::string stem = record.stem;
        if (!write_file(folder + "/x" + stem + ".viv", stadiumwriter::archive(stem, stadium))) return false;
    }
    return true;
}

// The software class paints the field from a ground map of the stadium's number, by display
// depth and memory size.
bool write_ground_maps(const std::string& root) {
    const std::string folder = root + "/Art/Vexhal/Stadium";
    std::set<int32_t> numbers;
    for (const StadiumRecord& record : STADIUM_Table)
        numbers.insert(static_cast<int32_t>(record.groundMap & 15));
    for (int32_t number : numbers)
        for (int32_t depth : {15, 16})
            for (bool large : {false, true}) {
                groundmapwriter::Map map;
                map.size = large ? 1024 : 512;
                map.tile = large ? 128 : 64;
                map.depth = depth;
                map.packed = true;
                if (depth == 15) {
                    map.infield = [](int32_t, int32_t) { return uint16_t{0x03E0}; };
                    map.outfield = [](int32_t, int32_t) { return uint16_t{0x01E0}; };
                } else {
                    map.outfield = [](int32_t, int32_t) { return uint16_t{0x03C0}; };
                }
                if (!write_file(folder + "/" + groundmapwriter::name(depth, large, number),
                                groundmapwriter::write(map)))
                    return false;
            }
    return true;
}

// Uniforms of every team a match or the contest can dress, and the shared figure files.
bool write_uniforms(const std::string& root) {
    std::vector<int> teams;
    for (int t = 0; t <= 40; ++t) teams.push_back(t);
    return uniformwriter::install(root, teams);
}

// The crowd's stadium clip banks with as many clips as the match reads from each. The two taunt
// banks are the players' own recordings; the sample ships a set in their place, so the match
// finds every bank it opens.
bool write_stadium_sound_banks(const std::string& root) {
    struct Bank {
        const char* folder;
        const char* base;
        int clips;
    };
    static const Bank kBanks[] = {
        {"/Audio/Pa", "ZZZ2PAA", 114}, {"/Audio/Pa", "ZZZ2BAL", 7},    {"/Audio/Sfx", "ZZZ2RAL", 14},
        {"/Audio/Sfx", "ZZZ2CHT", 96}, {"/Audio/Sfx", "ZZZ2HCK", 295}, {"/Audio/Sfx", "ZZZ2VEN", 68},
        {"/Audio/Sfx", "ZZZ2MUS", 69}, {"/Audio/Sfx", "ZZZ2ARG", 3},   {"/Audio/Sfx", "USER", 5},
        {"/Audio/Sfx", "OPPONENT", 4},
    };
    for (const Bank& b : kBanks) {
        const std::string folder = root + b.folder;
        if (!make_dirs(folder) || !stadiumbank::write(folder, b.base, b.clips)) return false;
    }
    return true;
}

// The crowd's ambience layers over the crowd bank.
bool write_crowd_layers(const std::string& root) {
    return write_file(root + "/Audio/Sfx/zcrowd.orc", sfxfiles::crowdlayers());
}

constexpr int32_t kSampleCameraHeight = 120;

// A view from behind home plate at the camera's height, looking level out over the field, so
// that the sky fills the top of the picture and the grass the bottom. turn (0..4) swings it
// from straight up the first-base line towards left field in steps of 15 degrees.
camwriter::Record sample_camera(const std::string& name, int32_t turn) {
    static constexpr int32_t kSin[5] = {0, 16961, 32768, 46341, 56756};  // 0..60 degrees, 16.16
    static constexpr int32_t kCos[5] = {65536, 63303, 56756, 46341, 32768};
    const int32_t dx = -kSin[turn], dz = kCos[turn];
    camwriter::Record r = camwriter::open_record(name);
    r.words[0] = -700 * dx / 65536;  // placed at its own offset, whatever it follows
    r.words[1] = kSampleCameraHeight;
    r.words[2] = -700 * dz / 65536;
    r.words[20] = r.words[21] = 1;  // aimed at the fixed point below
    r.words[15] = 300 * dx / 65536;
    r.words[16] = kSampleCameraHeight;
    r.words[17] = 300 * dz / 65536;
    return r;
}

// A view that follows the ball at the camera's height from a point on the home side of it,
// turned towards it and looking level.
camwriter::Record ball_camera(const std::string& name, int32_t turn) {
    static constexpr int32_t kAside[5] = {-300, -150, 0, 150, 300};
    camwriter::Record r = camwriter::open_record(name);
    r.words[10] = r.words[12] = 1;  // x and z at the ball and the offsets
    r.words[0] = 500 + kAside[turn];
    r.words[1] = kSampleCameraHeight;
    r.words[2] = -500 + kAside[turn];
    r.words[13] = 1;  // turned towards the ball
    r.words[20] = 2;
    r.words[21] = 0;  // level
    return r;
}

// The match's camera definitions: the batting view first, then one for every camera the match
// can name, alternately a fixed view and one following the ball, each turned its own way, so
// that a cut shows. The per-mode table points the batting view at the first and the fielding
// modes at the ball's.
bool write_cameras(const std::string& root) {
    std::vector<camwriter::Record> records = {sample_camera("Bat0", 0)};
    for (int i = 1; i < CAMERA_NAMED; ++i) {
        const std::string name = CAMERA_Names[i];
        bool known = name.empty();
        for (const camwriter::Record& r : records) known = known || r.name == name;
        if (known) continue;
        const auto n = static_cast<int32_t>(records.size());
        records.push_back(n % 2 ? ball_camera(name, n / 2 % 5) : sample_camera(name, n / 2 % 5));
    }
    std::array<std::array<int32_t, 12>, 7> rows{};
    for (int32_t mode = 2; mode <= 5; ++mode)
        for (int32_t setting = 0; setting < 3; ++setting) rows[mode][1 + setting] = 1;
    const std::vector<uint8_t> params = camwriter::write_params(rows);
    return write_file(data(root, "zgamecam.def"), camwriter::write_defs(records)) &&
           write_file(data(root, "zgamecam.pha"), params) && write_file(data(root, "zderbcam.pha"), params);
}

// The HUD's fonts, one per screen-width class, their letters growing with the width.
bool write_hud_fonts(const std::string& root) {
    for (int32_t c = 0; c < HUD_FONT_CLASSES; ++c) {
        const int32_t width = HUD_FontClassWidth(c);
        const auto cell = static_cast<uint8_t>(width / 64);
        char name[32];
        std::snprintf(name, sizeof name, "font%d.ffn", width);
        if (!write_file(data(root, name), fontwriter::write(fontwriter::letters(cell, cell + cell / 2))))
            return false;
    }
    return true;
}

// The sound and video options the main menu keeps and the options a quit remembers, as a
// fast machine's first run leaves them, so that a direct-play launch finds both files it
// reads and a quit writes over a file that is there.
bool write_menu_options(const std::string& root) {
    GameSettings settings{};
    settings.musicVolume = settings.effectsVolume = settings.crowdVolume = settings.announcerVolume = 0xC000;
    settings.hardwareEffects = 0;
    settings.softwareDetail = 0;
    settings.hardwareDetail = 1;
    settings.tripleBuffer = 0;
    settings.levelOfDetail = 2;
    settings.shadows = 1;
    std::vector<uint8_t> options(MENU_OPTIONS_BYTES), vmode(MENU_VMODE_BYTES);
    MENU_OptionsToBytes(settings, options.data());
    const VideoModeEntry kept = VMODE_List.chosenEntry;
    VMODE_List.chosenEntry = VideoModeEntry{0, 640, 480, 16, 0, 1, 2, 2, 0};
    MENU_VModeToBytes(settings, vmode.data());
    VMODE_List.chosenEntry = kept;
    // The remembered options that run's quit left.
    std::vector<uint8_t> remembered(APP_REMOPT_SIZE);
    APP_FillRemOptBlock(remembered.data() + 4, settings);
    APP_RemOptCheck(remembered.data() + 4, remembered.data());
    return write_file(data(root, "options.bin"), options) && write_file(data(root, "vmode.bin"), vmode) &&
           write_file(data(root, "remopt.bin"), remembered);
}

bool write_chat_taunts(const std::string& root) {
    return write_file(data(root, "chat.bin"), chatlayout::taunt_file(chatlayout::sample_taunts()));
}

const std::vector<SampleInstallWriter> kWriters = {
    {"splash screens", write_splash_screens},
    {"sound banks and music", sfxfiles::writeall},
    {"stadium sound banks", write_stadium_sound_banks},
    {"crowd layers", write_crowd_layers},
    {"animations", write_animations},
    {"text banks", write_text_banks},
    {"score values", write_score_values},
    {"league files", write_league},
    {"front-end pointer", write_pointer},
    {"front-end archives", write_frontend_archives},
    {"stadiums", write_stadiums},
    {"ground maps", write_ground_maps},
    {"uniforms and faces", write_uniforms},
    {"cameras", write_cameras},
    {"HUD fonts", write_hud_fonts},
    {"chat taunts", write_chat_taunts},
    {"menu options", write_menu_options},
};

}  // namespace

const std::vector<SampleInstallWriter>& sample_install_writers() { return kWriters; }

std::string sample_settings_path(const std::string& root) { return root + "/ballyard.ini"; }

bool write_sample_install(const std::string& folder, std::string* failed) {
    auto fail = [&](const char* what) {
        if (failed) *failed = what;
        return false;
    };
    if (!make_dirs(folder + "/Data")) return fail("folders");
    // The program changes its current folder, so the settings name the root in full.
    char* full = realpath(folder.c_str(), nullptr);
    if (full == nullptr) return fail("folders");
    const std::string root = full;
    std::free(full);
    for (const SampleInstallWriter& w : kWriters)
        if (!w.write(root)) return fail(w.what);
    const SettingsEntries settings = {{"Install Dir", root}, {"CD Drive", root}, {"Language", "english"}};
    if (!write_settings_file(sample_settings_path(root), settings)) return fail("settings");
    return true;
}

std::string sample_score_text() {
    return "# Points a player earns in a match\r\n"
           "SPPC_WIN,25\r\nSPPC_MAX_HOME_RUN,15\r\nSPPC_TRIPLE_PLAY,40\r\nSPPC_GRAND_SLAM,30\r\n"
           "SPPC_HOME_RUN,10\r\nSPPC_DOUBLE_PLAY,8\r\nSPPC_TRIPLE,6\r\nSPPC_STOLEN_BASE,4\r\n"
           "SPPC_STRIKEOUT,2\r\nSPPC_DOUBLE,3\r\nSPPC_RBI,1\r\n";
}

namespace {

// The season's set-up, calendar and standings: month names and buttons, league names, the
// empty standings row and the clubs' parks (invented).
void add_season_page_texts(std::vector<std::string>& texts) {
    static const char* const kMonths[12] = {"January",   "February", "March",    "April",
                                            "May",       "June",     "July",     "August",
                                            "September", "October",  "November", "December"};
    for (int32_t m = 0; m < 12; ++m) texts[173 + m] = kMonths[m];
    static const char* const kButtons[6] = {"Apr", "Jun", "Jul", "Aug", "Sep", "Oct"};
    for (int32_t k = 0; k < 6; ++k) texts[860 + k] = kButtons[k];
    texts[441] = "Coastal League";
    texts[442] = "Prairie League";
    texts[772] = "-";
    static const char* const kParks[30] = {
        "Gullwing Park",      "Cedar Yards",       "Lantern Field",    "Quarry Grounds",
        "Millbrook Park",     "Ironwood Field",    "Foundry Park",     "Riverside Yards",
        "Tallgrass Field",    "Harbor Light Park", "Bellwether Field", "Copperline Park",
        "Saltmarsh Yards",    "Northgate Field",   "Sunridge Park",    "Canyon Wall Field",
        "Mesa Grounds",       "Redrock Park",      "Pinecrest Field",  "Stockyard Park",
        "Prairie Wind Field", "Ember Park",        "Grainhouse Field", "Lakeshore Yards",
        "Two Rivers Park",    "Old Mill Field",    "Bluestone Park",   "Ferry Landing Field",
        "Chimney Park",       "Marble Hill Field"};
    for (int32_t t = 0; t < 30; ++t) texts[607 + t] = kParks[t];
}

// The leaders, news and team statistics screens: column headers, the modes and the periods
// (invented wording; the position texts are the draft's).
void add_league_page_texts(std::vector<std::string>& texts) {
    const std::pair<int32_t, const char*> named[] = {{44, "G"},
                                                     {45, "AB"},
                                                     {46, "HR"},
                                                     {47, "RBI"},
                                                     {49, "2B"},
                                                     {50, "3B"},
                                                     {51, "R"},
                                                     {52, "H"},
                                                     {53, "SB"},
                                                     {54, "CS"},
                                                     {55, "SB%"},
                                                     {56, "OBP"},
                                                     {57, "SLG"},
                                                     {58, "TB"},
                                                     {59, "BB"},
                                                     {65, "PO"},
                                                     {67, "HBP"},
                                                     {69, "W"},
                                                     {70, "L"},
                                                     {72, "ERA"},
                                                     {74, "IP"},
                                                     {75, "SV"},
                                                     {76, "BS"},
                                                     {77, "K"},
                                                     {79, "SF"},
                                                     {82, "H/9"},
                                                     {83, "K/9"},
                                                     {85, "CG"},
                                                     {86, "SHO"},
                                                     {87, "GS"},
                                                     {89, "SH"},
                                                     {90, "A"},
                                                     {91, "E"},
                                                     {92, "POS"},
                                                     {192, "AVG"},
                                                     {203, "BATS"},
                                                     {204, "THR"},
                                                     {513, "Season"},
                                                     {514, "Play-offs"},
                                                     {671, "AGE"},
                                                     {672, "HT"},
                                                     {673, "WT"},
                                                     {727, "Base Statistics"},
                                                     {728, "This Season"},
                                                     {947, "FLD%"},
                                                     {1146, "GDP"},
                                                     {1147, "GP"},
                                                     {1148, "W%"},
                                                     {1149, "Batters"},
                                                     {1150, "Pitchers"},
                                                     {1220, "All-Star Voting"},
                                                     {1221, "Award Races"},
                                                     {1223, "Votes"},
                                                     {1224, "Candidates"},
                                                     {1225, "Best Batter"},
                                                     {1226, "Best Pitcher"},
                                                     {1300, "Challenge"}};
    for (const auto& [id, text] : named) texts[static_cast<size_t>(id)] = text;
}

}  // namespace

std::vector<std::string> sample_frontend_texts() {
    std::vector<std::string> texts = numbered("Text", LANG_FRONTEND_TEXTS);
    texts[0] = "There is not enough free disk space to run the game.";
    texts[1] = "Please free at least 32 MB and start again.";
    texts[2] = "The swap space of this machine is too small.";
    texts[3] = "This machine does not have enough memory.";
    texts[4] = "The game cannot start.";
    texts[6] = "The desktop shows fewer than 256 colours.";
    texts[7] = "Please choose a desktop of at least 8 bits per pixel.";
    // The season hub.
    static const char* const kMonths[12] = {"January",   "February", "March",    "April",
                                            "May",       "June",     "July",     "August",
                                            "September", "October",  "November", "December"};
    for (int32_t m = 0; m < 12; ++m) texts[seasonhub::kMonthText + m] = kMonths[m];
    texts[seasonhub::kInningWordText] = "Inning";
    texts[seasonhub::kTextSimUntil] = "Simulate every game before this one?";
    texts[seasonhub::kTextSimDay] = "Simulate every game up to this day?";
    add_season_page_texts(texts);
    add_league_page_texts(texts);
    draftlayout::add_texts(texts);
    tradelayout::add_texts(texts);
    netlayout::add_texts(texts);
    storelayout::add_texts(texts);
    playhublayout::add_texts(texts);
    // created players
    createlayout::add_texts(texts);
    return texts;
}
