// Pictures of the Glide 3 module over the stand-in library: the reference scene beside
// the software module's, and what the pixel pipeline's settings do to pixels.
#include <cstring>
#include <vector>

#include "tests/modules/glide3/glide3_fixture.h"
#include "platform/window/window.h"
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

// Pixels of the page the module draws into.
class Pixels : public Opened {
protected:
    void SetUp() override {
        Opened::SetUp();
        VEXHAL_procs.window(2);
        VEXHAL_procs.setstate(STATE_DITHER, 0);
        VEXHAL_procs.setstate(STATE_TRANSPARENCY, 0);
        VEXHAL_procs.setstate(STATE_BACKGROUNDCOLOUR, 0xFF000000);
        VEXHAL_procs.clearwindow();
    }
    static uint16_t pixel(int32_t x, int32_t y) {
        uint16_t p = 0xDEAD;
        EXPECT_EQ(VEXHAL_procs.readrect(x, y, 1, 1, &p), 1);
        return p;
    }
    static void square(float x, float y, float size, uint32_t colour, float z = 0.5f) {
        VEXHAL_VERTEX a = {x, y, z, 1, colour, 0, 0, 0}, b = {x + size, y, z, 1, colour, 0, 1, 0},
                      c = {x + size, y + size, z, 1, colour, 0, 1, 1},
                      d = {x, y + size, z, 1, colour, 0, 0, 1};
        VEXHAL_procs.drawquad(&a, &b, &c, &d);
    }
};

TEST_F(Pixels, DepthCompareAlwaysLetsEveryPixelThrough) {
    VEXHAL_procs.setstate(STATE_DEPTHBUFFER, 1);
    VEXHAL_procs.setstate(STATE_DEPTHCMP, 3);
    VEXHAL_procs.clearwindow();
    square(10, 10, 20, 0xFF00FF00, 0.25f);
    square(10, 10, 20, 0xFFFF0000, 0.75f);
    EXPECT_EQ(pixel(20, 20), 0x07E0) << "the far square stays behind";
    EXPECT_EQ(VEXHAL_procs.setstate(STATE_DEPTHCMP, 8), 0);
    square(10, 10, 20, 0xFFFF0000, 0.75f);
    EXPECT_EQ(pixel(20, 20), 0x07E0) << "the refused compare changed nothing";
    EXPECT_EQ(VEXHAL_procs.setstate(STATE_DEPTHCMP, 7), 1);
    square(10, 10, 20, 0xFFFF0000, 0.75f);
    EXPECT_EQ(pixel(20, 20), 0xF800);
}

// A window whose thread puts images on the screen late: one for every third look.
struct LateWindow {
    const WindowPageOps* ops;
    uint32_t handed = 0, shown = 0, looks = 0;
    uint32_t backlog = 0;     // most images unshown when another was handed over
    uint16_t firstpixel = 0;  // of the last image
};
LateWindow* late = nullptr;

bool latepresent(WindowHandle, const WindowImage* image) {
    late->backlog = std::max(late->backlog, late->handed - late->shown);
    late->firstpixel = *static_cast<const uint16_t*>(image->pixels);
    ++late->handed;
    return true;
}
uint32_t latepresented(WindowHandle) {
    if (++late->looks % 3 == 0 && late->shown < late->handed) ++late->shown;
    return late->shown;
}
bool latepost(WindowHandle, uint32_t, uintptr_t, intptr_t) { return false; }
bool lateonthread(WindowHandle) { return true; }
void lateraise(WindowHandle) {}
const WindowPageOps lateops = {sizeof(WindowPageOps), latepresent, latepresented, latepost,
                               lateonthread, lateraise};
intptr_t latehandle() { return reinterpret_cast<intptr_t>(late); }

TEST_F(Glide3, PageFlipsWaitForTheWindowToCatchUp) {
    VEXHAL_HOST host = host_record;
    host.windowhandle = latehandle;
    for (int32_t most : {0, 1, 2}) {
        SCOPED_TRACE(most);
        LateWindow window{&lateops};
        late = &window;
        ASSERT_TRUE(load());
        VEXHAL_procs.setstate(STATE_HOSTSERVICES, reinterpret_cast<intptr_t>(&host));
        ASSERT_NE(VEXHAL_procs.init(), 0);
        ASSERT_TRUE(open(1, 3, 1));
        VEXHAL_procs.setstate(STATE_MAXPENDING, most);
        for (int32_t frame = 1; frame <= 6; ++frame) {
            VEXHAL_procs.window(2);
            VEXHAL_procs.setstate(STATE_BACKGROUNDCOLOUR, frame == 6 ? 0xFF0000FF : 0xFF000000);
            VEXHAL_procs.clearwindow();
            EXPECT_EQ(VEXHAL_procs.pageflip(), frame);
        }
        EXPECT_EQ(window.handed, 6u);
        EXPECT_EQ(window.backlog, static_cast<uint32_t>(most));
        EXPECT_EQ(window.firstpixel, 0x001F) << "the page drawn last is the one shown";
        stop();
        late = nullptr;
    }
}

}  // namespace
}  // namespace glide3_test
