/*
 * Produces the chat window as layout lines, the element names to bind for it, a test screen around
 * it and the taunt file. window() places its elements relative to one corner on a grid of 16-pixel
 * rows: the title, the history lines, then the input box. names() numbers its elements from 1 just
 * as window() does, and the two have to agree. screen() puts window() under a screen container and
 * turns the lines into text.
 */
#include "tests/support/chatlayout.h"

#include <algorithm>
#include <cstring>

#include "tests/support/menulayout.h"

namespace chatlayout {

namespace lw = layoutwriter;

namespace {

// The name and line columns end at 8 + 90 + 360 = 458, which leaves the last 20 of the 500 pixels
// free for the scroll bar.
constexpr int kRowHeight = 16, kNameWidth = 90, kLineWidth = 360, kWidth = 500;

// The fields are positional: the common ones, five of the text's own, the white colour, then three
// whose last is the editable flag.
lw::Line field(int depth, const std::string& name, int x, int y, int w, int h, bool editable) {
    auto f = lw::common(name, 1, x, y, w, h);
    f.insert(f.end(), {0, 0, -1, lw::Field::Text(""), 0});
    auto c = lw::colour(255, 255, 255);
    f.insert(f.end(), c.begin(), c.end());
    f.insert(f.end(), {1, 0, editable ? 1 : 0});
    return {depth, "TX", f};
}

// `more` holds what follows the common fields: two values for the scroll bar, one for each arrow
// button.
lw::Line scroll_part(int depth, const char* keyword, const char* name, int x, int y, int w, int h,
                     std::vector<lw::Field> more) {
    auto f = lw::common(name, 1, x, y, w, h);
    f.insert(f.end(), more.begin(), more.end());
    return {depth, keyword, f};
}

}  // namespace

std::vector<lw::Line> window(int depth, int lines, int x, int y) {
    // The two extra rows are the title above the history and the input box below it; 5 lines give
    // a height of 112.
    const int height = (lines + 2) * kRowHeight;
    std::vector<lw::Line> out = {menulayout::container(depth, "GR", "CHATGRP", 1, x, y, kWidth, height)};
    out.push_back(field(depth + 1, "INITIALTEXT", x + 4, y + 2, kNameWidth, kRowHeight - 2, false));
    for (int i = 0; i < lines; ++i) {
        const int ry = y + (i + 1) * kRowHeight;
        out.push_back(field(depth + 1, "INITIALRECORD" + std::to_string(i + 1), x + 4, ry, kNameWidth,
                            kRowHeight - 2, false));
        out.push_back(field(depth + 1, "CHATRECORD" + std::to_string(i + 1), x + 8 + kNameWidth, ry,
                            kLineWidth, kRowHeight - 2, false));
    }
    out.push_back(field(depth + 1, "CHATTEXT", x + 8 + kNameWidth, y + (lines + 1) * kRowHeight, kLineWidth,
                        kRowHeight - 2, true));
    // The scroll bar: its up arrow, track, thumb and down arrow.
    const int bx = x + kWidth - 20, track = lines * kRowHeight - 40;
    // The track is what the two 20-pixel arrows leave of the history's height. It takes at least 3
    // lines to be positive: 3 give 8 pixels, 5 give 40.
    out.push_back(scroll_part(depth + 1, "VS", "CHATSCROLLBAR", bx, y + kRowHeight, 20, lines * kRowHeight,
                              {31 - lines, 1}));
    // The four parts go one depth below the bar and share its column; the thumb starts at the top
    // of the track.
    out.push_back(scroll_part(depth + 2, "BU", "SU", bx, y + kRowHeight, 20, 20, {1}));
    out.push_back(menulayout::box(depth + 2, "SB", 1, bx, y + kRowHeight + 20, 20, track, 0, 255, 0));
    out.push_back(menulayout::box(depth + 2, "SS", 1, bx, y + kRowHeight + 20, 20, 6, 255, 255, 0));
    out.push_back(scroll_part(depth + 2, "BU", "SD", bx, y + kRowHeight + 20 + track, 20, 20, {1}));
    out.push_back(menulayout::button(depth, {"CHATBUTTON", x, y + height + 4, 80, 20}));
    return out;
}

// All the history lines come before all the name elements here, while window() emits them in
// pairs, row by row.
std::vector<std::string> names(int lines) {
    std::vector<std::string> out;
    for (int i = 0; i < lines; ++i) out.push_back("CHATRECORD" + std::to_string(i + 1));
    for (int i = 0; i < lines; ++i) out.push_back("INITIALRECORD" + std::to_string(i + 1));
    for (const char* n : {"CHATTEXT", "INITIALTEXT", "CHATSCROLLBAR", "CHATGRP", "CHATBUTTON"})
        out.push_back(n);
    return out;
}

std::string screen(int lines) {
    std::vector<lw::Line> all = {menulayout::container(0, "SC", "CHATTEST", 1, 0, 0, 640, 480),
                                 menulayout::box(1, "BACKGROUND", 1, 0, 0, 640, 480, 0, 0, 40)};
    // The loop keeps the returned vector alive until it ends, so its lines can be moved out.
    for (lw::Line& l : window(1, lines)) all.push_back(std::move(l));
    return lw::fel(all);
}

lw::Bytes taunt_file(const std::vector<std::string>& texts) {
    constexpr size_t kTexts = 18, kText = 80;
    // The zero fill also ends the texts: at most 79 of a slot's 80 bytes are copied, so a longer
    // text is cut and still has its NUL. Texts after the 18th are left out.
    lw::Bytes out(kTexts * kText, 0);
    for (size_t i = 0; i < texts.size() && i < kTexts; ++i)
        std::memcpy(&out[i * kText], texts[i].data(), std::min(texts[i].size(), kText - 1));
    return out;
}

std::vector<std::string> sample_taunts() {
    return {"Swing and a miss!",  "Is that all you have?", "Back to the minors!",
            "That ball is gone!", "Nice catch.",           "Good game."};
}

}  // namespace chatlayout
