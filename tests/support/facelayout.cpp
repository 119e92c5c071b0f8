/*
 * Builds the face editor's layout text, its one-picture archive, a blend mask and single-colour
 * test pictures. The layout is a flat list of lines whose depth gives the nesting: the screen at
 * 0, its elements and groups at 1, group members at 2, then the overlays at 0 again. The pictures
 * are filled in memory and encoded through imvexfiles, whose heap is set up before each use.
 */
#include "tests/support/facelayout.h"

#include "game/screens/facefit.h"
#include "imvex/imvex.h"
#include "tests/support/imvexfiles.h"
#include "tests/support/menulayout.h"

namespace facelayout {

namespace lw = layoutwriter;
using menulayout::box;
using menulayout::button;
using menulayout::container;
using menulayout::text;

namespace {

// Must be called last, since each overlay starts again at depth 0 and takes the depth 1 lines
// after it as its children.
void add_overlays(std::vector<lw::Line>& lines) {
    lines.push_back(container(0, "OV", "OVLOADSAVE", 0, 100, 20, 440, 440));
    menulayout::bar(lines, 1, {"FILESCROLLBAR", 400, 30, 20, 360}, 1);
    // File rows count from FACE0, 30 apart: FACE11 is at y = 360 and ends at 386, within the bar's
    // span of 30 to 390.
    for (int k = 0; k < 12; ++k)
        lines.push_back(button(1, {"FACE" + std::to_string(k), 110, 30 + k * 30, 280, 26}));
    lines.push_back(button(1, {"LOADCANCEL", 430, 420, 100, 26}));
    lines.push_back(container(0, "OV", "OVERR", 0, 170, 160, 300, 120));
    lines.push_back(text(1, "OVERRTX", 180, 170, 280, 16));
    lines.push_back(button(1, {"OVERROK", 180, 240, 90, 24}));
    lines.push_back(container(0, "OV", "OVFACENOTSAVED", 0, 170, 160, 300, 120));
    lines.push_back(text(1, "TITLE", 180, 170, 280, 16));
    lines.push_back(text(1, "WARNTX", 180, 190, 280, 16));
    lines.push_back(button(1, {"NOBUTT", 180, 240, 90, 24}));
    lines.push_back(button(1, {"YESBUTT", 280, 240, 90, 24}));
}

}  // namespace

std::string face() {
    std::vector<lw::Line> lines = {container(0, "SC", "FACESCREEN", 1, 0, 0, 640, 480),
                                   box(1, "BACKGROUND", 1, 0, 0, 640, 480, 20, 20, 40)};
    auto view = lw::common("TEXRECT", 1, kViewX, kViewY, kViewW, kViewH);
    // The picture name fac0 has the stem that face_archive gives its frame, so the two have to
    // change together.
    view.insert(view.end(), {0, lw::Field("fac0"), 0, 0, 0, 256, lw::Field("fac0"), 0, 0, 0, 0});
    lines.push_back({1, "SH", view});
    menulayout::bar(lines, 1, {"HORZSCROLLBAR", 225, 40, 16, 200}, 1);
    menulayout::bar(lines, 1, {"VERTSCROLLBAR", 245, 40, 16, 200}, 1);
    lines.push_back(button(1, {"ZOOMOUT", 20, 250, 60, 22}));
    lines.push_back(button(1, {"ZOOMIN", 90, 250, 60, 22}));
    lines.push_back(container(1, "GR", "MODELGROUP", 1, 300, 40, 200, 200));
    lines.push_back(box(2, "MODELRECT", 1, 300, 40, 200, 200, 0, 0, 0));
    lines.push_back(container(1, "GR", "ROTATEGROUP", 1, 300, 250, 160, 22));
    lines.push_back(button(2, {"MDLROTATELEFT", 300, 250, 70, 22}));
    lines.push_back(button(2, {"MDLROTATERIGHT", 380, 250, 70, 22}));
    lines.push_back(container(1, "GR", "SKINGROUP", 1, 300, 280, 260, 22));
    lines.push_back(text(2, "SKINTEXT", 300, 280, 90, 22));
    lines.push_back(button(2, {"SKINUP", 400, 280, 70, 22}));
    lines.push_back(button(2, {"SKINDOWN", 480, 280, 70, 22}));
    // Lies at the same corner as MODELGROUP and passes 0 where the other groups pass 1. Its ten
    // text lines start 16 apart, the last at y = 188, inside the 200 high box.
    lines.push_back(container(1, "GR", "INSTGROUP", 0, 300, 40, 320, 200));
    lines.push_back(box(2, "INSTRECT", 1, 300, 40, 320, 200, 0, 0, 40));
    for (int k = 0; k < 10; ++k)
        lines.push_back(text(2, "INSTTX" + std::to_string(k), 304, 44 + 16 * k, 312, 14));
    lines.push_back(button(1, {"INSTMODELBUT", 300, 320, 120, 24}));
    lines.push_back(button(1, {"CANCEL", 20, 440, 90, 24}));
    lines.push_back(button(1, {"FORWARD", 530, 440, 90, 24}));
    lines.push_back(button(1, {"QZNETBUT", 420, 440, 90, 24}));
    lines.push_back(text(1, "HELPTEXT1", 20, 420, 600, 14));
    add_overlays(lines);
    return lw::fel(lines);
}

std::vector<std::pair<std::string, std::string>> layouts() { return {{"face.fel", face()}}; }

lw::Bytes face_archive() { return lw::archive({{"face.fsh", lw::frames("fac", 1)}}); }

// Fills the mask with the full weight, then clears the outermost pixels. Weights are stored row by
// row: with a width of 65, the last pixel of row 1 is at 1 * 65 + 64 = 129.
lw::Bytes blend_mask() {
    lw::Bytes mask(FACE_MASKBYTES, FACE_FULLWEIGHT);
    for (int y = 0; y < FACE_HEIGHT; ++y)
        for (int x = 0; x < FACE_WIDTH; ++x)
            if (x == 0 || y == 0 || x == FACE_WIDTH - 1 || y == FACE_HEIGHT - 1) mask[y * FACE_WIDTH + x] = 0;
    return mask;
}

lw::Bytes picture(int format, int width, int height, uint32_t argb) {
    imvexfiles::heap();
    const IMVEX_INFO info = imvexfiles::info(width, height, 32);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    // Stores the colour lowest byte first: 0xFF102030 becomes 30 20 10 FF, that is blue, green,
    // red, alpha.
    for (size_t i = 0; i < pixels.size(); i += 4)
        for (int k = 0; k < 4; ++k) pixels[i + k] = static_cast<uint8_t>(argb >> (8 * k));
    return imvexfiles::encode(format, info, pixels);
}

// One byte a pixel, each holding index 1, so the colour comes from palette entry 1 alone. Its four
// values are given in the same order as the bytes in picture.
lw::Bytes palette_picture(int format, int width, int height, uint32_t argb) {
    imvexfiles::heap();
    IMVEX_INFO info = imvexfiles::info(width, height, 8);
    info.colours = 256;
    info.palette[1] = {static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 8),
                       static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 24)};
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, 1);
    return imvexfiles::encode(format, info, pixels);
}

}  // namespace facelayout
