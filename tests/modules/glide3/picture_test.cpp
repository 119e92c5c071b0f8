// Pictures of the Glide 3 module over the stand-in library: the reference scene beside
// the software module's, and what the pixel pipeline's settings do to pixels.
#include <cstring>
#include <vector>

#include "tests/modules/glide3/glide3_fixture.h"
#include "tests/support/refscene.h"

namespace glide3_test {
namespace {

std::vector<uint16_t> softscene(std::vector<refscene::Element>* elements) {
    std::vector<uint16_t> picture;
    if (!VEXHAL_setdriver((std::string("!") + MODULES_DIR + "/hwsoft.so").c_str())) return picture;
    VEXHAL_procs.setstate(STATE_HOSTSERVICES, reinterpret_cast<intptr_t>(&host_record));
    if (VEXHAL_procs.init() != 0 && VEXHAL_procs.setvideomode(VEXHAL_findmode(640, 480, 16, 2, 1), 2, 1) == 1) {
        VEXHAL_procs.window(2);
        *elements = refscene::draw(VEXHAL_procs);
        picture = refscene::read(VEXHAL_procs);
    }
    VEXHAL_procs.restore();
    VEXHAL_setdriver(nullptr);
    return picture;
}

TEST_F(Glide3, ReferenceSceneMatchesTheSoftwareModule) {
    std::vector<refscene::Element> soft;
    const std::vector<uint16_t> reference = softscene(&soft);
    ASSERT_FALSE(reference.empty());
    ASSERT_TRUE(start());
    ASSERT_TRUE(open());
    VEXHAL_procs.window(2);
    const std::vector<refscene::Element> elements = refscene::draw(VEXHAL_procs);
    const std::vector<uint16_t> picture = refscene::read(VEXHAL_procs);
    ASSERT_EQ(elements.size(), soft.size());
    for (const refscene::Element& e : elements) {
        SCOPED_TRACE(e.name);
        EXPECT_GT(refscene::drawn(e, picture), 0);
        EXPECT_LE(refscene::differing(e, picture, reference), e.share);
    }
}

}  // namespace
}  // namespace glide3_test
