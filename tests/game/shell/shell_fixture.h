#pragma once
// An installed game in a temporary folder: install and CD roots, a settings file that
// names them, message boxes recorded instead of shown, and the current folder inside
// the temporary one (where NOTFOUND.TXT goes).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files/hostfs.h"
#include "platform/system/msgbox.h"
#include "tests/support/sampleinstall.h"
#include "tests/support/settingswriter.h"
#include "tests/support/tempdir.h"

struct RecordedBox {
    std::string text;
    std::string title;
    MsgButtons buttons;
};

class ShellInstallTest : public ::testing::Test {
  protected:
    void SetUp() override {
        boxes().clear();
        answer() = MSG_OK;
        msgbox_handler = record;
        hostfs_cleardrives();
    }
    void TearDown() override {
        msgbox_handler = nullptr;
        hostfs_cleardrives();
    }
    // Writes the settings file; an entry with an empty name is left out.
    void settings(const SettingsEntries& entries) {
        SettingsEntries kept;
        for (const auto& e : entries)
            if (!e.first.empty()) kept.push_back(e);
        ASSERT_TRUE(write_settings_file(dir_.file("ballyard.ini"), kept));
    }
    void install(const std::string& install = "inst", const std::string& cd = "cd") {
        settings({{"Install Dir", dir_.file(install)}, {"CD Drive", dir_.file(cd)}});
    }
    // The sample install of the fixture writers in the temporary folder itself: its
    // settings file replaces the one above and names the folder as install and CD.
    void sample_install() {
        std::string failed;
        ASSERT_TRUE(write_sample_install(dir_.path(), &failed)) << failed;
    }
    std::string notfound() const {
        std::vector<uint8_t> bytes = dir_.read("NOTFOUND.TXT");
        return std::string(bytes.begin(), bytes.end());
    }
    static std::vector<RecordedBox>& boxes() {
        static std::vector<RecordedBox> list;
        return list;
    }
    static int& answer() {
        static int value = MSG_OK;
        return value;
    }
    static int record(const char* text, const char* title, MsgButtons buttons, int) {
        boxes().push_back({text ? text : "", title ? title : "", buttons});
        return answer();
    }

    TempDir dir_;
    ScopedCwd cwd_{dir_.path()};
    ScopedSettingsFile settings_file_{dir_.file("ballyard.ini")};
};
