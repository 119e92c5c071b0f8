/*
 * Checks how the install and CD settings become two root folders, and how file names become full
 * paths below them. A test writes any files it needs under dir_, stores the settings, runs
 * APP_InitDataDirs and then asks the path routines, which build on the roots taken at that call.
 * Two things carry over between calls: one shared path buffer, and a log that gains a line for a
 * file that is not found.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/shell/datadirs.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

using DataDirs = ShellInstallTest;

TEST_F(DataDirs, MissingRootsStopWithTheirMessage) {
    struct Case {
        const char* installName;
        const char* cdName;
        const char* message;
        const char* logged;
    };
    const Case cases[] = {
        {"Install Dir", "", "Cannot Load CD", "File not found: , teehee\n"},
        {"", "CD Drive", "Cannot Load InstallDir Drive", ""},
        {"", "", "Cannot Load CD", "File not found: , teehee\n"},
    };
    for (const Case& c : cases) {
        boxes().clear();
        // The log grows from run to run, so it is deleted to leave just this case's own output.
        std::remove("NOTFOUND.TXT");
        settings({{c.installName, dir_.file("inst")}, {c.cdName, dir_.file("cd")}});
        EXPECT_EQ(APP_InitDataDirs(), 0) << c.message;
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].text, c.message);
        EXPECT_EQ(boxes()[0].title, "");
        EXPECT_EQ(notfound(), c.logged);
    }
}

TEST_F(DataDirs, RootsLoseOrGainOneSeparator) {
    struct Case {
        std::string install, cd;
        std::string wantInstall, wantCd;
    };
    const std::string d = dir_.path();
    // The install root loses one trailing slash and no more, so "/inst//" becomes "/inst/". The CD
    // root gains a slash unless it already ends in a separator, and a backslash counts as one.
    const Case cases[] = {
        {d + "/inst/", d + "/cd/", d + "/inst", d + "/cd/"},
        {d + "/inst", d + "/cd", d + "/inst", d + "/cd/"},
        {d + "/inst//", d + "/cd\\", d + "/inst/", d + "/cd\\"},
    };
    for (const Case& c : cases) {
        settings({{"Install Dir", c.install}, {"CD Drive", c.cd}});
        ASSERT_EQ(APP_InitDataDirs(), 1);
        EXPECT_EQ(std::string(APP_InstallRoot()), c.wantInstall);
        EXPECT_EQ(std::string(APP_CdRoot()), c.wantCd);
    }
    settings({{"Install Dir", d + "/inst/"}, {"CD Drive", d + "/cd"}});
    ASSERT_EQ(APP_InitDataDirs(), 1);
    EXPECT_EQ(std::string(APP_DataDir()), d + "/inst/Data");
    EXPECT_EQ(std::string(APP_SaveBaseDir()), d + "/inst/Data");
    EXPECT_EQ(std::string(APP_ReplayBaseDir()), d + "/inst/Data");
    // Both roots are drives of the file layer.
    EXPECT_NE(hostfs_driveofpath((d + "/inst/Data/x").c_str()), 0);
    EXPECT_NE(hostfs_driveofpath((d + "/cd/Art/x").c_str()), 0);
    EXPECT_NE(hostfs_driveofpath((d + "/inst/x").c_str()), hostfs_driveofpath((d + "/cd/x").c_str()));
}

TEST_F(DataDirs, ContentFoldersComeFromTheInstallWhenThereElseTheCd) {
    const std::string d = dir_.path();
    ASSERT_TRUE(dir_.write("inst/Art/Frontend/menu.big", "x"));
    ASSERT_TRUE(dir_.write("inst/audio/sfx/hit.wav", "x"));  // other case on disk
    ASSERT_TRUE(dir_.write("cd/Art/Photo/p001.shp", "x"));
    install();
    ASSERT_EQ(APP_InitDataDirs(), 1);
    EXPECT_EQ(std::string(APP_PhotoDir()), d + "/cd/Art/Photo");
    EXPECT_EQ(std::string(APP_FrontendPath("menu.big")), d + "/inst/Art/Frontend/menu.big");
    EXPECT_EQ(std::string(APP_SfxPath("HIT.WAV")), d + "/inst/audio/sfx/hit.wav");
    // This test puts the Music, Video and Stadium folders in neither root, and the answer is then
    // the path on the CD.
    EXPECT_EQ(std::string(APP_MusicPath("song.str")), d + "/cd/Audio/Music/song.str");
    EXPECT_EQ(std::string(APP_VideoPath("intro.mov")), d + "/cd/Video/intro.mov");
    EXPECT_EQ(std::string(APP_VexhalStadiumPath2("s.big")), d + "/cd/Art/Vexhal/Stadium/s.big");
    // The render-module folder is never looked up and never logged.
    const std::string before = notfound();
    EXPECT_EQ(std::string(APP_RenderModulePath("hwsoft.so")), d + "/inst/VEXHAL/hwsoft.so");
    // Lookups above may already have logged lines, so the log is compared with the copy taken
    // before the call.
    EXPECT_EQ(notfound(), before);
}

TEST_F(DataDirs, MissingFilesAreLoggedEachTimeAndFoundFilesIgnoreCase) {
    const std::string d = dir_.path();
    ASSERT_TRUE(dir_.write("inst/Data/ZLang.DAT", std::vector<uint8_t>{1, 0, 0, 0}));
    install();
    ASSERT_EQ(APP_InitDataDirs(), 1);
    EXPECT_EQ(std::string(APP_DataPath("zlang.dat")), d + "/inst/Data/ZLang.DAT");
    EXPECT_EQ(notfound(), "");
    EXPECT_EQ(std::string(APP_DataPath("cvinit.bin")), d + "/inst/Data/cvinit.bin");
    APP_DataPath("cvinit.bin");
    const std::string line = "File not found: " + d + "/inst/Data/cvinit.bin\n";
    // A missing file still gets a path, and asking twice logs it twice. The log is read before the
    // last check below, whose own lookup of cvinit.bin would add a third line.
    EXPECT_EQ(notfound(), line + line);
    EXPECT_EQ(APP_FileExists(APP_DataPath("ZLANG.dat")), 1);
    EXPECT_EQ(APP_FileSize(APP_DataPath("zlang.dat")), 4);
    EXPECT_EQ(APP_FileExists(APP_DataPath("cvinit.bin")), 0);
}

TEST_F(DataDirs, OnePathBufferServesEveryRoutine) {
    install();
    ASSERT_EQ(APP_InitDataDirs(), 1);
    char* first = APP_SfxPath("a.wav");
    char* second = APP_SpeechPath("b.wav");
    // Equal pointers mean the second call has overwritten the first answer, so a caller must copy
    // a path it needs after the next call.
    EXPECT_EQ(first, second);
    EXPECT_EQ(std::string(first), std::string(APP_CdRoot()) + "Audio/Speech/b.wav");
}

TEST_F(DataDirs, APathThatDoesNotFitNamesNoFile) {
    ASSERT_TRUE(dir_.write("inst/Data/a.bin", "x"));
    install();
    ASSERT_EQ(APP_InitDataDirs(), 1);
    // With APP_PATHSIZE characters the name alone leaves no room for its terminator, whatever
    // folder stands before it.
    const std::string longName(APP_PATHSIZE, 'a');
    char* path = APP_DataPath(longName.c_str());
    EXPECT_STREQ(path, "");
    EXPECT_EQ(APP_FileExists(path), 0);
    EXPECT_EQ(notfound(), "File not found: " + longName + "\n");
    // Names that fit still resolve afterwards.
    EXPECT_EQ(APP_FileExists(APP_DataPath("A.BIN")), 1);
}

TEST_F(DataDirs, SpeechStaysOffUnlessATestSwitchesIt) {
    install();
    APP_SetSpeechEnabledForTest(1);
    ASSERT_EQ(APP_InitDataDirs(), 1);
    // The switch is turned on before APP_InitDataDirs, so the zero shows that it does not outlast
    // the initialisation. A test that wants speech has to turn it on afterwards.
    EXPECT_EQ(SpeechEnabled.load(), 0);
}

}  // namespace
