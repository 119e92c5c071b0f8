/*
 * Checks that named values are read from the settings file into a caller's buffer, and that a
 * missing value, a missing file or a buffer too small all count as no value.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/shell/registry.h"
#include "tests/support/settingswriter.h"
#include "tests/support/tempdir.h"

namespace {

TEST(Registry, ReadsValuesOfTheProductKey) {
    TempDir dir;
    ASSERT_TRUE(
        write_settings_file(dir.file("b.ini"), {{"Vexhal Driver", "hwsoft"}, {"Language", "spanish"}}));
    ScopedSettingsFile scope(dir.file("b.ini"));
    char buffer[64] = "junk";
    EXPECT_EQ(APP_ReadRegistryValue("Language", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "spanish");
    // Too long for the buffer counts as missing and leaves an empty text.
    EXPECT_EQ(APP_ReadRegistryValue("Language", buffer, 7), 0);
    // "spanish" takes eight bytes with its NUL, so a size of 7 is one short.
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(APP_ReadRegistryValue("CD Drive", buffer, sizeof buffer), 0);
    // With size 0 there is no room even for the NUL.
    EXPECT_EQ(APP_ReadRegistryValue("Language", buffer, 0), 0);
    ASSERT_NE(APP_ReadDriverName(), nullptr);
    EXPECT_STREQ(APP_ReadDriverName(), "hwsoft");
    EXPECT_EQ(APP_ReadCardName(), nullptr);
}

TEST(Registry, NoSettingsFileMeansNoValues) {
    TempDir dir;
    ScopedSettingsFile scope(dir.file("none.ini"));
    char buffer[16] = "junk";
    EXPECT_EQ(APP_ReadRegistryValue("Install Dir", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    // The name readers report a missing entry as null, not as an empty text.
    EXPECT_EQ(APP_ReadDriverName(), nullptr);
}

}  // namespace
