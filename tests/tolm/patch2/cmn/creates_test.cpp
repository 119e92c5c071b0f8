/*
 * Checks the header of a new shape and the refusals of a bad depth or size, whose messages appear
 * while SYS_reporterrors is 1 and are held back while it is 0.
 */
#include "tolm/patch2/cmn/creates.h"

#include <gtest/gtest.h>

#include "tests/support/abortrecorder.h"
#include "tolm/cmn/mem.h"

namespace {

TEST(ShapeCreate, HeaderNameAndRefusals) {
    // An earlier test may already have made the heap, which is then shared.
    if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{8} << 20);
    abortrecorder::Scope recorder;
    int32_t saved = SYS_reporterrors;
    SYS_reporterrors = 1;
    SHAPE* s = SHAPE_create(5, 3, 24, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->type, 0x7F);
    EXPECT_EQ(s->width, 5);
    EXPECT_EQ(s->height, 3);
    EXPECT_EQ(SHAPE_attachoffset(s), 0);
    // 5 x 3 pixels of 3 bytes each and 16 bytes more make 61.
    EXPECT_EQ(MEM_size(s), 15 * 3 + 16);
    MEM_free(s);
    EXPECT_EQ(SHAPE_create(4, 4, 12, 0), nullptr);
    EXPECT_EQ(abortrecorder::text,
              "createshape - INVALID DEPTH\nrequested: 4x4x0 BPP MUST BE 1,4,8,15,16,24,OR 32\n");
    abortrecorder::text.clear();
    EXPECT_EQ(SHAPE_create(4, 8193, 12, 0), nullptr);  // dimensions are tested first
    EXPECT_EQ(abortrecorder::text,
              "createshape - INVALID SHAPE DIMENSIONS\nrequested: 4x8193x0 maximum: 16384x8192\n");
    SYS_reporterrors = 0;
    abortrecorder::text.clear();
    EXPECT_EQ(SHAPE_create(4, 4, 12, 0), nullptr);
    EXPECT_EQ(abortrecorder::text, "");
    SYS_reporterrors = saved;
}

}  // namespace
