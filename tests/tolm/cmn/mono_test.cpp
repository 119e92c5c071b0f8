/*
 * Checks the MONO text output by reading the cells of the current page buffer directly. The screen
 * state is global and outlives a test, so the fixture resets level, page, attribute, tab width and
 * scroll top, then clears the page.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tolm/cmn/print.h"

namespace {

class Mono : public ::testing::Test {
  protected:
    void SetUp() override {
        MONO_level = 2;
        MONO_setpage(0);
        MONO_setattr(7);
        MONO_settabwidth(8);
        MONO_setscrolltop(0);
        MONO_puts("\f");
    }
    // A row is 80 cells of two bytes, character then attribute, so column 5 of row 4 has its
    // character at 4 * 160 + 10 = 650.
    static char at(int column, int row) { return static_cast<char>(MONO_buffer()[row * 160 + column * 2]); }
    static uint8_t attr(int column, int row) { return MONO_buffer()[row * 160 + column * 2 + 1]; }
    static std::string row_text(int row, int n) {
        std::string s;
        for (int c = 0; c < n; c++) s += at(c, row) ? at(c, row) : '.';
        return s;
    }
};

TEST_F(Mono, ControlCharacters) {
    MONO_printat(0, 3, "ab\rc");  // a carriage return moves nothing
    EXPECT_EQ(row_text(3, 4), "abc.");
    MONO_printat(5, 4, "x\ty\bz");
    EXPECT_EQ(at(5, 4), 'x');
    EXPECT_EQ(at(8, 4), 'z');  // tab to column 8, 'y', back one, 'z' over it
    MONO_printat(2, 6, "q\nr");
    EXPECT_EQ(at(0, 7), 'r');
    MONO_printat(0, 9, "\x0e\x1fk");
    // The byte after \x0e is taken as the attribute and occupies no cell, so k lands in column 0.
    EXPECT_EQ(attr(0, 9), 0x1f);
    EXPECT_EQ(at(0, 9), 'k');
    MONO_printat(99, 99, "\vt");  // out of range: writes at the cursor; \v goes to the scroll top
    EXPECT_EQ(at(0, 0), 't');
}

TEST_F(Mono, AttributeEscapeDoesNotCarryOver) {
    MONO_printat(0, 1, "a\x0e");
    MONO_puts("b");
    EXPECT_EQ(at(1, 1), 'b');
    EXPECT_EQ(attr(1, 1), 7);
}

TEST_F(Mono, TabPastTheLastColumnLandsInTheNextRow) {
    MONO_settabwidth(8);
    MONO_printat(75, 2, "\tx");
    // From column 75 the next multiple of 8 is 80, one past the last column, which is column 0 of
    // row 3.
    EXPECT_EQ(at(0, 3), 'x');
    MONO_settabwidth(0);  // ignored
    MONO_printat(0, 5, "\tx");
    EXPECT_EQ(at(8, 5), 'x');
}

TEST_F(Mono, ScrollingKeepsRowsAboveTheScrollTop) {
    MONO_setscrolltop(2);
    MONO_printat(0, 0, "top0");
    MONO_printat(0, 1, "top1");
    MONO_printat(0, 2, "gone");
    MONO_printat(0, 3, "up");
    MONO_printat(0, 24, "last");
    // The cursor is a byte offset: four characters of two bytes into row 24.
    EXPECT_EQ(MONO_cursor(), 24 * 160 + 8);
    MONO_puts(std::string(76, 'z').c_str());  // fills row 24 exactly: no scroll yet
    EXPECT_EQ(row_text(3, 2), "up");
    MONO_puts("!");  // past cell 1999: scroll first
    EXPECT_EQ(row_text(0, 4), "top0");
    EXPECT_EQ(row_text(1, 4), "top1");
    EXPECT_EQ(row_text(2, 2), "up");
    EXPECT_EQ(row_text(23, 4), "last");
    EXPECT_EQ(row_text(24, 2), "!.");
}

TEST_F(Mono, LevelBelowTwoWritesNothing) {
    MONO_level = 1;
    MONO_printat(0, 0, "hidden");
    MONO_level = 2;
    EXPECT_EQ(at(0, 0), 0);
}

TEST_F(Mono, PagesAreSeparateBuffers) {
    MONO_printat(0, 0, "p0");
    MONO_setpage(1);
    MONO_puts("\f");
    EXPECT_EQ(at(0, 0), 0);
    MONO_setpage(0);
    EXPECT_EQ(at(0, 0), 'p');
}

}  // namespace
