#pragma once
// A reference scene for render modules: one fixed list of calls through a bound entry
// table, drawn into a 640 x 480 x 16 page, and the rectangles of its elements with how
// closely two modules' pictures of each must agree.
#include <cstdint>
#include <string>
#include <vector>

#include "tolm/pc/vexhal.h"

namespace refscene {

constexpr int32_t WIDTH = 640, HEIGHT = 480;

struct Element {
    std::string name;
    int32_t x0, y0, x1, y1;  // the cell it is drawn in, [x0, x1) x [y0, y1)
    int32_t channel;         // largest difference of an 8-bit channel that counts as equal
    double share;            // share of the cell's pixels that may differ beyond that
};

// Draws the scene into the selected page of the open mode, dither off; the elements
// in the order drawn.
std::vector<Element> draw(const VEXHAL_PROCS& procs);

// The selected page, one 565 pixel a word, read a row at a time.
std::vector<uint16_t> read(const VEXHAL_PROCS& procs);

// The share of an element's pixels of two pictures that differ by more than its
// channel allowance.
double differing(const Element& element, const std::vector<uint16_t>& a, const std::vector<uint16_t>& b);

// Pixels of the element's cell that differ from the background.
int32_t drawn(const Element& element, const std::vector<uint16_t>& picture);

constexpr uint16_t BACKGROUND = 0x0841;  // the clear colour 0xFF080808

}  // namespace refscene
