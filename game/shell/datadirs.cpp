/*
 * Finds the install and CD roots in the registry values, derives the content folders from them,
 * and turns file names into full paths. APP_FindDataDirs must succeed before the path functions
 * are of use, since they read the folders it fills. Names are matched against the disk through
 * hostfs_resolve, and files that are not found are noted in NOTFOUND.TXT. The path functions share
 * one static result buffer, so a caller must copy a path it still needs before asking for another.
 */
#include "game/shell/datadirs.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "game/shell/debug.h"
#include "game/shell/registry.h"
#include "platform/system/msgbox.h"
#include "tolm/pc/file.h"

std::atomic<int32_t> SpeechEnabled{0};

void APP_SetSpeechEnabledForTest(int32_t enabled) { SpeechEnabled = enabled; }

namespace {

// These values index both kFolders and g_folders, so the order here and in that table must stay
// the same.
enum Folder {
    FRONTEND,
    PHOTO,
    SFX,
    SPEECH,
    MUSIC,
    VIDEO,
    PA,
    VEXHALTEAM,
    VEXHALSTADIUM,
    VEXHALSTADIUM2,
    FOLDERS
};

struct ContentFolder {
    // Null for a folder that lies directly under the root.
    const char* parent;
    const char* name;
};

// In the order they are resolved.
constexpr ContentFolder kFolders[FOLDERS] = {
    {"Art", "Frontend"},       {"Art", "Photo"},          {"Audio", "Sfx"}, {"Audio", "Speech"},
    {"Audio", "Music"},        {nullptr, "Video"},        {"Audio", "Pa"},  {"Art", "Vexhal/Team"},
    {"Art", "Vexhal/Stadium"}, {"Art", "Vexhal/Stadium"},
};

char g_install[APP_ROOTSIZE];
char g_cd[APP_ROOTSIZE + 1];  // room for the separator it may gain
char g_data[APP_PATHSIZE];
char g_savebase[APP_PATHSIZE];
char g_replaybase[APP_PATHSIZE];
char g_folders[FOLDERS][APP_PATHSIZE];
char g_result[APP_PATHSIZE];

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Joins the parts into out; false (out emptied) when they do not fit.
bool join(char* out, const char* first, const char* second, const char* third, bool separate) {
    // The flag governs only the gap after the first part; a third part always gets its slash. The
    // install root "/game" needs it for "/game/Art/Photo", while the CD root "/cd/" already ends
    // in one.
    const char* sep = separate ? "/" : "";
    int n = third ? std::snprintf(out, APP_PATHSIZE, "%s%s%s/%s", first, sep, second, third)
                  : std::snprintf(out, APP_PATHSIZE, "%s%s%s", first, sep, second);
    // The length excludes the terminator, so a length equal to APP_PATHSIZE has already been cut.
    if (n >= 0 && static_cast<size_t>(n) < APP_PATHSIZE) return true;
    out[0] = '\0';
    return false;
}

// The form on disk where the parts exist (the names mix cases), else as given.
void settle(char* path) {
    char found[APP_PATHSIZE];
    // Copies a whole APP_PATHSIZE buffer, so the path passed in must be one of that size.
    if (path[0] && hostfs_resolve(path, found, sizeof found, HOSTFS_ANY))
        std::memcpy(path, found, sizeof found);
}

void append_notfound(const char* format, const char* path) {
    // Appends in the current directory; when the log cannot be opened the note is dropped. The
    // format must take exactly one string.
    if (FILE* log = std::fopen("NOTFOUND.TXT", "a")) {
        std::fprintf(log, format, path);
        std::fclose(log);
    }
}

void install_message(const char* text) { msgbox_show(text, "", MsgButtons::Ok, MSG_OK); }

char* folder_path(Folder folder, const char* name) { return APP_ResolveDataFile(g_folders[folder], name); }

}  // namespace

int APP_InitDataDirs() {
    if (!APP_FindDataDirs()) return 0;
    // Reached only when the folders were found; a failed search leaves the flag as it was.
    SpeechEnabled = 0;
    return 1;
}

int APP_FindDataDirs() {
    if (!APP_ReadRegistryValue("CD Drive", g_cd, APP_ROOTSIZE)) {
        append_notfound("File not found: %s, teehee\n", g_cd);
        install_message("Cannot Load CD");
        return 0;
    }
    if (!APP_ReadRegistryValue("Install Dir", g_install, APP_ROOTSIZE)) {
        install_message("Cannot Load InstallDir Drive");
        return 0;
    }
    size_t n = std::strlen(g_install);
    // An install root of "/" becomes empty here. Joining with a separator then still gives
    // "/Data", and the data root below is passed as "/".
    if (n && is_separator(g_install[n - 1])) g_install[n - 1] = '\0';
    // The CD forms add no separator after the root.
    n = std::strlen(g_cd);
    // The value was read with a limit of APP_ROOTSIZE, and the buffer's extra byte takes this
    // slash.
    if (n && !is_separator(g_cd[n - 1])) std::strcat(g_cd, "/");
    FILE_adddataroot(g_install[0] ? g_install : "/");
    if (g_cd[0]) FILE_adddataroot(g_cd);

    join(g_data, g_install, "Data", nullptr, true);
    settle(g_data);
    // Saves and replays start from the same folder as the data, in its settled form.
    std::memcpy(g_savebase, g_data, sizeof g_data);
    std::memcpy(g_replaybase, g_data, sizeof g_data);
    for (int i = 0; i < FOLDERS; ++i) {
        char* out = g_folders[i];
        // The installed copy of a folder wins. When it is missing or its path is too long, the CD
        // form is used, without a check that it exists.
        if (!APP_FormatDataDir(out, kFolders[i].parent, kFolders[i].name, 1) || !APP_FileExists(out))
            APP_FormatDataDir(out, kFolders[i].parent, kFolders[i].name, 0);
        settle(out);
    }
    return 1;
}

int APP_FormatDataDir(char* out, const char* parent, const char* name, int useInstall) {
    // The flag picks the root and also whether a separator is added, because the CD root carries
    // its own.
    const char* root = useInstall ? g_install : g_cd;
    const bool fits = parent ? join(out, root, parent, name, useInstall != 0)
                             : join(out, root, name, nullptr, useInstall != 0);
    if (!fits) APP_DebugPrintf("Folder path too long: %.200s ... %.200s\n", root, name);
    return fits ? 1 : 0;
}

char* APP_ResolveDataFile(const char* folder, const char* name) {
    // An empty folder is refused, since joining it would give "/name", a path at the root of the
    // file system.
    if (!folder || !folder[0] || !name) {
        g_result[0] = '\0';
        append_notfound("File not found: %s\n", name ? name : "");
        return g_result;
    }
    if (!join(g_result, folder, name, nullptr, true)) {
        // A cut path could name another file: a path that does not fit names none.
        APP_DebugPrintf("Path too long: %.200s/%.200s\n", folder, name);
        append_notfound("File not found: %s\n", name);
        return g_result;
    }
    char found[APP_PATHSIZE];
    // A missing file is logged, but its composed path is still returned, so a caller can create
    // the file there, as APP_SaveRemOpt does with remopt.bin. An empty string comes back only when
    // no path could be formed.
    if (hostfs_resolve(g_result, found, sizeof found, HOSTFS_EXISTING))
        std::memcpy(g_result, found, sizeof found);
    else
        append_notfound("File not found: %s\n", g_result);
    return g_result;
}

char* APP_DataPath(const char* name) { return APP_ResolveDataFile(g_data, name); }
char* APP_DataPathAlt(const char* name) { return APP_ResolveDataFile(g_data, name); }
char* APP_FrontendPath(const char* name) { return folder_path(FRONTEND, name); }
char* APP_SfxPath(const char* name) { return folder_path(SFX, name); }
char* APP_SpeechPath(const char* name) { return folder_path(SPEECH, name); }
char* APP_MusicPath(const char* name) { return folder_path(MUSIC, name); }
char* APP_VideoPath(const char* name) { return folder_path(VIDEO, name); }
char* APP_PaPath(const char* name) { return folder_path(PA, name); }
char* APP_VexhalTeamPath(const char* name) { return folder_path(VEXHALTEAM, name); }
char* APP_VexhalStadiumPath(const char* name) { return folder_path(VEXHALSTADIUM, name); }
char* APP_VexhalStadiumPath2(const char* name) { return folder_path(VEXHALSTADIUM2, name); }

char* APP_RenderModulePath(const char* name) {
    // Built straight from the install root: the file is neither looked up on disk nor logged when
    // missing. It uses the shared result buffer as well.
    if (!name || !join(g_result, g_install, "VEXHAL", name, true)) {
        APP_DebugPrintf("Path too long: %.200s/VEXHAL/%.200s\n", g_install, name ? name : "");
        g_result[0] = '\0';
    }
    return g_result;
}

// Has no trailing separator and is empty when the root is "/"; the CD root, unless empty, ends in
// one.
const char* APP_InstallRoot() { return g_install; }
const char* APP_CdRoot() { return g_cd; }
const char* APP_DataDir() { return g_data; }
const char* APP_SaveBaseDir() { return g_savebase; }
const char* APP_ReplayBaseDir() { return g_replaybase; }
const char* APP_PhotoDir() { return g_folders[PHOTO]; }

int APP_FileExists(const char* path) {
    // Uses a local buffer, so a path held in the shared result stays valid across this call.
    char found[APP_PATHSIZE];
    return path && path[0] && hostfs_resolve(path, found, sizeof found, HOSTFS_EXISTING) ? 1 : 0;
}

int32_t APP_FileSize(const char* path) {
    char found[APP_PATHSIZE];
    struct stat st {};
    if (!path || !hostfs_resolve(path, found, sizeof found, HOSTFS_EXISTING) || stat(found, &st) != 0)
        return -1;
    // Sizes above INT32_MAX are reported as INT32_MAX, which keeps -1 as the one sign of failure.
    return st.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(st.st_size);
}
