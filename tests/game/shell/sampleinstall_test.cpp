// The sample install the fixture writers build: the same bytes on every run, and the
// presentation files read back by the routines the match loads them with.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "game/broadcast/camdef.h"
#include "game/broadcast/camera.h"
#include "game/ingame/huddraw.h"
#include "game/render/anim.h"
#include "game/render/groundmap.h"
#include "game/render/stadium.h"
#include "tests/support/sampleinstall.h"
#include "tests/support/tempdir.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/cmn/font.h"

namespace {

// Maps the path relative to the root to the file's bytes, so that two installs under different
// roots can be compared name by name. Folders are skipped.
std::map<std::string, std::vector<uint8_t>> everyFile(const TempDir& dir, const std::string& root) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.file(root))) {
        if (!entry.is_regular_file()) continue;
        const std::string relative = std::filesystem::relative(entry.path(), dir.file(root)).string();
        // The settings file names the folder it was written in.
        if (relative != "ballyard.ini") files[relative] = dir.read(root + "/" + relative);
    }
    return files;
}

class SampleInstall : public ::testing::Test {
  protected:
    // Writing the install once for the whole suite saves repeating it per test. The tests share
    // folder "a" and so must not change it; the comparison test writes its second install beside
    // it, in "b".
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        std::string failed;
        ASSERT_TRUE(write_sample_install(dir_->file("a"), &failed)) << failed;
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    static std::vector<uint8_t> data(const std::string& name) { return dir_->read("a/Data/" + name); }
    static TempDir* dir_;
};
TempDir* SampleInstall::dir_ = nullptr;

TEST_F(SampleInstall, IsTheSameBytesOnEveryRun) {
    std::string failed;
    ASSERT_TRUE(write_sample_install(dir_->file("b"), &failed)) << failed;
    const auto first = everyFile(*dir_, "a");
    const auto second = everyFile(*dir_, "b");
    ASSERT_FALSE(first.empty());
    // Equal counts, together with the loop finding each first name in the second map, prove that
    // neither install has an extra file.
    EXPECT_EQ(first.size(), second.size());
    for (const auto& [name, bytes] : first) {
        const auto other = second.find(name);
        ASSERT_NE(other, second.end()) << name;
        EXPECT_TRUE(bytes == other->second) << name << " differs between runs";
    }
}

TEST_F(SampleInstall, EveryNamedCameraAndEveryViewSettingFindsADefinition) {
    const std::vector<uint8_t> defs = data("zgamecam.def");
    // The definitions have to be parsed first, because the name lookups and CAMERA_CountDefs below
    // work on the parsed set, which stays loaded until CAMERA_FreeDefs at the end.
    ASSERT_GT(CAMERA_ParseDefs(defs.data(), static_cast<int32_t>(defs.size())), 0);
    for (int i = 1; i < CAMERA_NAMED; ++i) {
        // Entries with an empty name are unused slots here and have no definition to find.
        if (CAMERA_Names[i][0] != '\0') {
            EXPECT_GE(CAMERA_FindDef(CAMERA_Names[i]), 0) << CAMERA_Names[i];
        }
    }
    for (const char* table : {"zgamecam.pha", "zderbcam.pha"}) {
        const std::vector<uint8_t> params = data(table);
        // Both tables are read back through CAMERA_Param, so the checks for one must finish before
        // the next is parsed. Modes run from 1 to 5 and settings from 1 to 3, which makes 15
        // lookups a table.
        ASSERT_EQ(CAMERA_ParseParams(params.data(), static_cast<int32_t>(params.size())), 1) << table;
        for (int mode = 1; mode <= 5; ++mode)
            for (int setting = 1; setting <= 3; ++setting) {
                const int def = CAMERA_Param(mode, setting);
                EXPECT_TRUE(def >= 0 && def < CAMERA_CountDefs())
                    << table << " mode " << mode << " setting " << setting;
            }
    }
    CAMERA_FreeDefs();
}

TEST_F(SampleInstall, EveryHudFontClassHasAFontWhoseLettersGrowWithTheScreen) {
    // The heap may already exist when other tests ran earlier in the same process, so it is
    // created just when missing, with 48 MiB.
    if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{48} << 20);
    float previous = 0;
    for (int32_t c = 0; c < HUD_FONT_CLASSES; ++c) {
        const std::string name = "font" + std::to_string(HUD_FontClassWidth(c)) + ".ffn";
        const std::vector<uint8_t> image = data(name);
        FONT* font = FONT_createsized(image.data(), image.size());
        ASSERT_NE(font, nullptr) << name;
        float x = 0, y = 0, w = 0, h = 0;
        FONT_extent(font, "HOME 10", &x, &y, &w, &h);
        // The same text is measured in each font, and its width must be strictly greater than in
        // the class before. Starting from 0 also makes the first width positive. The order of the
        // classes therefore matters: two fonts of equal width fail.
        EXPECT_GT(w, previous) << name;
        EXPECT_GT(h, 0) << name;
        previous = w;
        // Destroyed before the image it was created from goes out of scope at the end of the pass.
        FONT_destroy(font);
    }
}

// Files the match looks for whose absence it survives quietly, so nothing else shows they are gone.
TEST_F(SampleInstall, FilesTheMatchProbesForAreThere) {
    std::vector<std::string> names = {"Audio/Sfx/USER.BIG", "Audio/Sfx/USER.OFF", "Audio/Sfx/OPPONENT.BIG",
                                      "Audio/Sfx/OPPONENT.OFF"};
    // The bank names come from the game's own function, so a renamed or added bank is checked
    // without changing this list.
    for (int i = 0; i < ANIM_DELIVERYBANKS; ++i)
        names.push_back(std::string("Data/") + ANIM_DeliveryBankName(i));
    // The software class's ground map of every stadium, at both depths and memory sizes.
    char ground[32];
    for (const StadiumRecord& record : STADIUM_Table)
        for (int32_t depth : {15, 16})
            for (int32_t large : {0, 1}) {
                // The low four bits of groundMap pick the map, a number from 0 to 15. Two depths
                // times two memory sizes give four names a stadium, and the buffer is reused, so
                // each name is copied into the list before the next call.
                STADIUM_GroundMapName(ground, depth, large, static_cast<int32_t>(record.groundMap & 15));
                names.push_back(std::string("Art/Vexhal/Stadium/") + ground);
            }
    // Uses EXPECT and not ASSERT, so one run reports all the missing files.
    for (const std::string& name : names) EXPECT_TRUE(dir_->exists("a/" + name)) << name;
}

}  // namespace
