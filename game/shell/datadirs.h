#pragma once
// The game's folders: the install root and the CD root from the settings, the Data
// folder under the install root, and each content folder taken from the install when
// it is there, else from the CD. Every path routine writes one shared static buffer
// (the next call overwrites it) and notes a missing file in NOTFOUND.TXT.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/files/hostfs.h"

// Paths are built in buffers of the file layer's longest path.
constexpr size_t APP_PATHSIZE = HOSTFS_PATHMAX;
// The roots are read into buffers of this size.
constexpr int32_t APP_ROOTSIZE = 150;

// The play-by-play speech and the closing of the speech stream act only while this is
// non-zero; the program keeps it 0.
extern std::atomic<int32_t> SpeechEnabled;
void APP_SetSpeechEnabledForTest(int32_t enabled);

// 1 when the folders are set, 0 when the game is not installed.
int APP_InitDataDirs();
int APP_FindDataDirs();

// The install form (install root/parent/name) or the CD form (CD root + parent/name)
// of a folder into out (APP_PATHSIZE bytes); parent may be null. 0 when it does not fit.
int APP_FormatDataDir(char* out, const char* parent, const char* name, int useInstall);

// folder + '/' + name into the shared buffer, in the case found on disk when the file
// exists; a missing file adds "File not found: <path>" to NOTFOUND.TXT in the current
// folder. A path that does not fit is reported and answered as "" (a missing file).
char* APP_ResolveDataFile(const char* folder, const char* name);

char* APP_DataPath(const char* name);
char* APP_DataPathAlt(const char* name);  // the splash screens
char* APP_FrontendPath(const char* name);
char* APP_SfxPath(const char* name);
char* APP_SpeechPath(const char* name);
char* APP_MusicPath(const char* name);
char* APP_VideoPath(const char* name);
char* APP_PaPath(const char* name);
char* APP_VexhalTeamPath(const char* name);
char* APP_VexhalStadiumPath(const char* name);
char* APP_VexhalStadiumPath2(const char* name);
// install root/VEXHAL/name, with no existence check and no log line.
char* APP_RenderModulePath(const char* name);

// The folders found at start-up (empty before).
const char* APP_InstallRoot();
const char* APP_CdRoot();
const char* APP_DataDir();
const char* APP_SaveBaseDir();    // the save code's base of its save folder
const char* APP_ReplayBaseDir();  // ... and of its replay folder
const char* APP_PhotoDir();       // read directly by the photo loader

// 1 when the file (or folder) exists, looked up without regard to case.
int APP_FileExists(const char* path);
// The file's size; callers test existence first (-1 for a missing file).
int32_t APP_FileSize(const char* path);
