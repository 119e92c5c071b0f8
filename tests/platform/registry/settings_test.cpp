/*
 * Checks how settings are looked up in ini-style text, from memory and from files. settings_find
 * works on text bounded by a length, settings_read looks in the file whose path settings_path
 * gives, and settings_readfile looks in a named file within one section. Each returns 1 and fills
 * the caller's buffer, or returns 0. Tests that need files put them in a TempDir, and
 * ScopedSettingsFile steers settings_path while it is in scope.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/registry/settings.h"
#include "tests/support/settingswriter.h"
#include "tests/support/tempdir.h"

namespace {

struct FindCase {
    const char* text;
    const char* name;
    // The size passed to settings_find; at most 64, since out has 65 bytes and out[size] is
    // examined afterwards.
    size_t size;
    int found;
    const char* value;
};

TEST(SettingsFile, FindsValuesByName) {
    const FindCase cases[] = {
        {"Install Dir=/opt/game\n", "Install Dir", 64, 1, "/opt/game"},
        {"install dir=/opt/game\n", "INSTALL DIR", 64, 1, "/opt/game"},
        {"Language=spanish\r\nCD Drive=/cd\r\n", "Language", 64, 1, "spanish"},
        {"  CD Drive =  /media/cd/  \n", "CD Drive", 64, 1, "/media/cd/"},
        {"Language=", "Language", 64, 1, ""},
        {"[Ballyard]\nLanguage=english", "Language", 64, 1, "english"},
        {"Language=first\nLanguage=second\n", "Language", 64, 1, "first"},
        {"#Language=spanish\n;Language=spanish\n", "Language", 64, 0, ""},
        {"Language2=spanish\nLang=spanish\n", "Language", 64, 0, ""},
        {"Language spanish\n", "Language", 64, 0, ""},
        {"3D Card=a=b\n", "3D Card", 64, 1, "a=b"},
        // The value and its NUL must fit; a longer one is absent, not cut.
        {"Language=spanish\n", "Language", 8, 1, "spanish"},
        {"Language=spanish\n", "Language", 7, 0, ""},
        {"", "Language", 64, 0, ""},
    };
    for (const FindCase& c : cases) {
        char out[65];  // one guard byte past the largest size
        // With every byte preset, a lookup told size 8 that writes to out[8] is noticed, although
        // that byte lies inside the real array.
        std::memset(out, 0x55, sizeof out);
        const int found = settings_find(c.text, std::strlen(c.text), c.name, out, c.size);
        EXPECT_EQ(found, c.found) << c.text;
        // After a failed lookup out may hold no NUL at all, so it is compared as a string only on
        // success.
        if (found && c.found) {
            EXPECT_STREQ(out, c.value) << c.text;
        }
        EXPECT_EQ(static_cast<unsigned char>(out[c.size]), 0x55) << "wrote past the buffer: " << c.text;
    }
}

TEST(SettingsFile, StopsAtTheGivenLength) {
    // The first line with its newline takes 9 + 7 + 1 = 17 bytes, the length given to the first
    // lookup.
    const char text[] = "Language=spanish\nCD Drive=/cd\n";
    char out[32];
    // Only the first line is inside the length; a cut line ends the text.
    EXPECT_EQ(settings_find(text, 17, "CD Drive", out, sizeof out), 0);
    // Twelve bytes are the nine of "Language=" and three of the value, so the lookup succeeds with
    // "spa".
    EXPECT_EQ(settings_find(text, 12, "Language", out, sizeof out), 1);
    EXPECT_STREQ(out, "spa");
}

TEST(SettingsFile, ReadsTheFileNamedByTheEnvironment) {
    TempDir dir;
    ASSERT_TRUE(write_settings_file(dir.file("settings.ini"),
                                    {{"Install Dir", "/games/yard"}, {"Language", "spanish"}}));
    ScopedSettingsFile scope(dir.file("settings.ini"));
    char path[256];
    ASSERT_EQ(settings_path(path, sizeof path), 1);
    EXPECT_EQ(std::string(path), dir.file("settings.ini"));
    char out[64];
    // No path is passed here: the file comes from the scope above, and the name matches although
    // its case differs.
    EXPECT_EQ(settings_read("install dir", out, sizeof out), 1);
    EXPECT_STREQ(out, "/games/yard");
    EXPECT_EQ(settings_read("CD Drive", out, sizeof out), 0);
}

TEST(SettingsFile, MissingFileOrUnreadableFileHasNoValues) {
    TempDir dir;
    char out[64];
    {
        ScopedSettingsFile scope(dir.file("absent.ini"));
        EXPECT_EQ(settings_read("Language", out, sizeof out), 0);
    }
    {
        // A folder where the file should be.
        ScopedSettingsFile scope(dir.path());
        // Linux lets a folder be opened for reading and fails only at the read, so this is a
        // different failure from the absent file.
        EXPECT_EQ(settings_read("Language", out, sizeof out), 0);
    }
}

TEST(SettingsFile, DefaultPathIsBesideTheExecutable) {
    ScopedSettingsFile scope("");  // empty counts as unset
    char path[4096];
    ASSERT_EQ(settings_path(path, sizeof path), 1);
    std::string p(path);
    EXPECT_EQ(p.substr(p.rfind('/')), "/ballyard.ini");
    char exe[4096];
    // readlink adds no NUL, hence the byte held back here and the terminator written at exe[n].
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    exe[n] = '\0';
    std::string e(exe);
    EXPECT_EQ(p.substr(0, p.rfind('/')), e.substr(0, e.rfind('/')));
    // Four bytes cannot hold even the file name, so the call must report 0.
    char tiny[4];
    EXPECT_EQ(settings_path(tiny, sizeof tiny), 0);
}

}  // namespace

TEST(SettingsFile, ReadsANameWithinItsIniSection) {
    TempDir dir;
    // The same name has a different value before the first section and in each section, so the
    // value returned tells which part was read.
    ASSERT_TRUE(dir.write("system.ini", std::string("Five6Five=9\n[boot]\nFive6Five=8\n [Display] \n"
                                                    "Five6Five = 1\n[after]\nFive6Five=7\n")));
    struct Case {
        const char* section;
        const char* name;
        int found;
        const char* value;
    };
    const Case cases[] = {
        {"display", "Five6Five", 1, "1"}, {"DISPLAY", "five6five", 1, "1"}, {"boot", "Five6Five", 1, "8"},
        {"after", "Five6Five", 1, "7"},   {"display", "Other", 0, ""},      {"missing", "Five6Five", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.name);
        char out[16] = {};
        EXPECT_EQ(settings_readfile(dir.file("system.ini").c_str(), c.section, c.name, out, sizeof out),
                  c.found);
        if (c.found) {
            EXPECT_STREQ(out, c.value);
        }
    }
    char out[4];
    EXPECT_EQ(settings_readfile(dir.file("absent.ini").c_str(), "display", "Five6Five", out, sizeof out), 0);
}
