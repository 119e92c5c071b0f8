// The reference scene through the direct-drawing module, in its default 1555 pages and
// in 565 pages, held against the software module's picture of it.
#include <algorithm>
#include <set>
#include <string>

#include "tests/modules/cif/cif_fixture.h"
#include "tests/support/refscene.h"

namespace cif_test {
namespace {

// The elements drawn with what the older board offers. Left out: blend modes and the
// alpha test (the older states have no such numbers); fog (this board fogs by depth
// between fixed ends, with no density); the wrapped texture (clamping is fixed when a
// texture is registered, before the element asks for wrapping); the palette texture and
// the triangle drawn with it (palette type 3 is read here as packed three-byte entries,
// where the scene hands 32-bit words).
const std::set<std::string> offered = {
    "gouraud triangle",
    "gouraud quad",
    "texture 565",
    "texture 1555",
    "texture 4444",
    "texture plus vertex alpha",
    "depth-tested pair",
    "lines",
    "vertical lines",
    "strip",
    "fan",
};

std::vector<uint16_t> as565(const std::vector<uint16_t>& page) {
    std::vector<uint16_t> out(page.size());
    for (size_t i = 0; i < page.size(); ++i) {
        const uint16_t p = page[i];
        const uint16_t g = static_cast<uint16_t>((p >> 5 & 31) << 1 | (p >> 9 & 1));
        out[i] = static_cast<uint16_t>((p >> 10 & 31) << 11 | g << 5 | (p & 31));
    }
    return out;
}

TEST_F(Cif, ReferenceSceneMatchesTheSoftwareModule) {
    std::vector<refscene::Element> soft;
    const std::vector<uint16_t> reference = glide3_test::softscene(&soft);
    ASSERT_FALSE(reference.empty());
    for (bool five6five : {false, true}) {
        SCOPED_TRACE(five6five ? "565" : "1555");
        ASSERT_TRUE(settings_.write("system.ini",
                                    std::string("[display]\nFive6Five=") + (five6five ? "1" : "0") + "\n"));
        ASSERT_TRUE(start());
        ASSERT_TRUE(open(1, 2, 1));
        const VEXHAL_PROCS procs = oldhost::current();
        const std::vector<refscene::Element> elements = refscene::draw(procs);
        procs.flushwindow();
        const std::vector<uint16_t> page = refscene::read(procs);
        const std::vector<uint16_t> picture = five6five ? page : as565(page);
        // 1555 pages keep 5 bits of green: one step is 8 in 8 bits.
        auto channel = [&](const refscene::Element& e) {
            return five6five ? e.channel : std::max(e.channel, 9);
        };
        EXPECT_EQ(glide3_test::expectoffered(elements, picture, soft, reference, offered, channel),
                  static_cast<int>(offered.size()));
        oldhost::procs.restore();
        oldhost::unload();
    }
}

}  // namespace
}  // namespace cif_test
