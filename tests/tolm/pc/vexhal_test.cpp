/*
 * Pins down the tables and record layouts of the VEXHAL interface as plain data, so no test here
 * loads a module or calls a driver entry. The name and offset tables are poured into sets, where a
 * duplicate shows up as a missing element. The remaining tests compare field offsets, kept-state
 * ids and export lookups with fixed expectations, and each test stands alone.
 */
#include "tolm/pc/vexhal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

TEST(VexhalInterface, BoundEntriesCoverTheProcTableOnceEach) {
    // The struct is exactly as large as the bound count in pointers. Aligned offsets below that
    // size, with as many distinct values as the count, must therefore fill every slot once.
    static_assert(sizeof(VEXHAL_PROCS) == VEXHAL_BOUNDCOUNT * sizeof(void*));
    std::set<size_t> offsets;
    std::set<std::string> names;
    for (const VEXHAL_BINDING& b : VEXHAL_BINDINGS) {
        EXPECT_EQ(b.offset % sizeof(void*), 0u);
        EXPECT_LT(b.offset, sizeof(VEXHAL_PROCS));
        offsets.insert(b.offset);
        names.insert(b.name);
        // Only these two entries may be missing from a module; every other binding must be marked
        // required.
        bool optional =
            std::strcmp(b.name, "_VEXHAL_getstate@4") == 0 || std::strcmp(b.name, "_VEXHAL_tfree@4") == 0;
        EXPECT_EQ(b.required, !optional) << b.name;
    }
    EXPECT_EQ(offsets.size(), size_t{VEXHAL_BOUNDCOUNT});
    EXPECT_EQ(names.size(), size_t{VEXHAL_BOUNDCOUNT});
    EXPECT_EQ(VEXHAL_BINDINGS[0].offset, offsetof(VEXHAL_PROCS, about));
    EXPECT_EQ(VEXHAL_BINDINGS[25].offset, offsetof(VEXHAL_PROCS, drawtri));
    EXPECT_STREQ(VEXHAL_BINDINGS[25].name, "_VEXHAL_drawtri@12");
}

TEST(VexhalInterface, GenerationsDifferByTheOptionalAndTwelveByteForms) {
    std::set<std::string> current;
    for (const VEXHAL_BINDING& b : VEXHAL_BINDINGS) current.insert(b.name);
    for (const char* name : VEXHAL_EXTRANAMES) current.insert(name);
    // A name present in both tables would be merged by the set and lower this total.
    EXPECT_EQ(current.size(), 41u);

    std::set<std::string> old(std::begin(VEXHAL_OLDNAMES), std::end(VEXHAL_OLDNAMES));
    EXPECT_EQ(old.size(), size_t{VEXHAL_OLDCOUNT});
    for (const std::string& name : old) EXPECT_TRUE(current.count(name)) << name;
    for (const char* missing :
         {"_VEXHAL_getstate@4", "_VEXHAL_tfree@4", "_VEXHAL_drawsprite@8", "_VEXHAL_drawspritemesh@12",
          "_VEXHAL_drawtristrip@12", "_VEXHAL_drawtrifan@12", "_VEXHAL_drawlinestrip@12"})
        EXPECT_FALSE(old.count(missing)) << missing;
    // The number after @ is the argument size in bytes, so this is a different entry from the @12
    // form ruled out above.
    EXPECT_TRUE(old.count("_VEXHAL_drawtrifan@8"));
}

TEST(VexhalInterface, RecordLayouts) {
    EXPECT_EQ(offsetof(VEXHAL_VERTEX, oow), 12u);
    EXPECT_EQ(offsetof(VEXHAL_VERTEX, colour2), 20u);
    EXPECT_EQ(offsetof(VEXHAL_VERTEX, v), 28u);
    EXPECT_EQ(offsetof(VEXHAL_VERTEX2, v1), 36u);
    EXPECT_EQ(offsetof(VEXHAL_MODE, format), 12u);
    EXPECT_EQ(offsetof(VEXHAL_MODE, available), 16u);
    EXPECT_EQ(offsetof(VEXHAL_ABOUT, clipalign), 40u);
    // Offsets that follow pointers are given in pointer sizes: 28 with 8-byte pointers, 24 with
    // 4-byte ones.
    EXPECT_EQ(offsetof(VEXHAL_LOCK, kind), sizeof(void*) + 20);
    EXPECT_EQ(offsetof(VEXHAL_HOST, displaylock), 5 * sizeof(void*));
    EXPECT_EQ(offsetof(VEXHAL_HOST, event), 7 * sizeof(void*));
}

TEST(VexhalInterface, FormatNamesAndKeptStates) {
    EXPECT_STREQ(TEXTURE_FORMATNAMES[TEXTURE_NA], "TEXTURE_NA");
    EXPECT_STREQ(TEXTURE_FORMATNAMES[TEXTURE_RGB_565], "TEXTURE_RGB_565");
    EXPECT_STREQ(TEXTURE_FORMATNAMES[TEXTURE_TEX_565], "TEXTURE_TEX_565");
    struct Case {
        int32_t id;
        bool kept;
    };
    // The ids sit mostly on either side of a range's edge, such as 70 and 71 or 110 and 111.
    for (Case c : {Case{0, true},
                   {70, true},
                   {71, false},
                   {99, false},
                   {100, true},
                   {110, true},
                   {111, false},
                   {215, true},
                   {216, false},
                   {300, true},
                   {415, true},
                   {699, false},
                   {708, true},
                   {715, true},
                   {716, false},
                   {-1, false}})
        EXPECT_EQ(VEXHAL_keptstate(c.id), c.kept) << c.id;
}

TEST(VexhalInterface, FindExportByDecoratedName) {
    int a = 0, b = 0;
    // The wanted @12 entry comes second, after a name that differs only in its suffix, so a lookup
    // that ignored the suffix would return &a. The null pair ends the table.
    const VEXHAL_EXPORT table[] = {
        {"_VEXHAL_drawtrifan@8", &a}, {"_VEXHAL_drawtrifan@12", &b}, {nullptr, nullptr}};
    EXPECT_EQ(VEXHAL_findexport(table, "_VEXHAL_drawtrifan@12"), &b);
    EXPECT_EQ(VEXHAL_findexport(table, "_VEXHAL_drawtrifan@8"), &a);
    EXPECT_EQ(VEXHAL_findexport(table, "_VEXHAL_drawtrifan"), nullptr);
    EXPECT_EQ(VEXHAL_findexport(nullptr, "_VEXHAL_about@0"), nullptr);
}
