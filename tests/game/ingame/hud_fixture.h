#pragma once
// The HUD's fonts loaded from fixed-width letter fonts written into a fresh folder, drawn
// through a recording font driver that turns each drawn string back into its text,
// position and colour; and part textures for the HUD's pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/ingame/hud.h"
#include "game/ingame/huddraw.h"
#include "game/match/matchstate.h"
#include "game/render/scenedetail.h"
#include "game/render/uniform.h"
#include "game/shell/vmode.h"
#include "platform/files/hostfs.h"
#include "tests/support/fontwriter.h"
#include "tests/support/tempdir.h"
#include "tests/tolm/cmn/testheap.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/cmn/font.h"
#include "tolm/patch2/pc/dyntexture.h"
#include "tolm/patch2/pc/nfile.h"
#include "tolm/pc/file.h"

namespace hudtest {

// Class c's letters are 6 + c pixels wide and 8 + 2c high.
inline int32_t cellWidth(int32_t sizeClass) { return 6 + sizeClass; }
inline int32_t cellHeight(int32_t sizeClass) { return 8 + 2 * sizeClass; }

struct Text {
    std::string text;  // blanks inside kept, blanks at the ends lost
    float x, y;        // top left of the first glyph
    uint32_t colour;   // the draw colour (hardware modes)
    uint32_t ink;      // the glyph texture's colour (the software mode's colour fonts)
};

struct Recorder {
    struct Texture {
        int32_t cell;
        uint32_t ink;
    };
    std::vector<Texture*> textures;
    Texture* current = nullptr;
    std::vector<Text> texts;
};
inline Recorder recorder;

inline void* rec_talloc(int32_t width, int32_t) {
    auto* t = new Recorder::Texture{width / 91, 0};  // the letters ' '..'z' side by side
    recorder.textures.push_back(t);
    return t;
}
inline int32_t rec_tupdate(void* texture, const uint8_t*, const uint32_t* palette) {
    static_cast<Recorder::Texture*>(texture)->ink = palette[15];
    return 1;
}
inline void rec_tfree(void* texture) {
    auto* t = static_cast<Recorder::Texture*>(texture);
    std::erase(recorder.textures, t);
    if (recorder.current == t) recorder.current = nullptr;
    delete t;
}
inline void rec_select(void* texture) { recorder.current = static_cast<Recorder::Texture*>(texture); }
inline void rec_draw(int32_t quads, const VEXHAL_VERTEX* v, const uint32_t*) {
    const Recorder::Texture* t = recorder.current;
    if (t == nullptr || quads <= 0) return;
    Text out{"", v[0].x, v[0].y, v[0].colour, t->ink};
    float previous = v[0].x;
    for (int32_t q = 0; q < quads; ++q) {
        const VEXHAL_VERTEX& a = v[4 * q];
        const int gap = q == 0 ? 0 : static_cast<int>(std::lround((a.x - previous) / t->cell)) - 1;
        out.text.append(gap > 0 ? gap : 0, ' ');
        out.text.push_back(static_cast<char>(' ' + std::lround(a.u / t->cell)));
        previous = a.x;
    }
    recorder.texts.push_back(out);
}
inline const FONT_DRIVER recordingDriver = {rec_talloc, rec_tupdate,  rec_tfree,  rec_select,
                                            rec_draw,   FONT_hwalloc, FONT_hwfree};

inline const Text* findText(const std::string& s) {
    for (const Text& t : recorder.texts)
        if (t.text == s) return &t;
    return nullptr;
}

// Writes the five font files into the current folder.
inline bool writeFonts(const TempDir& dir) {
    const int32_t widths[HUD_FONT_CLASSES] = {320, 512, 640, 800, 1152};
    for (int32_t c = 0; c < HUD_FONT_CLASSES; ++c) {
        char name[32];
        std::snprintf(name, sizeof name, "font%d.ffn", widths[c]);
        const fontwriter::Font f =
            fontwriter::letters(static_cast<uint8_t>(cellWidth(c)), static_cast<uint8_t>(cellHeight(c)));
        if (!dir.write(name, fontwriter::write(f))) return false;
    }
    return true;
}

// The font files in a fresh folder made the current one, read through the file system.
struct FontFolder {
    TempDir dir;
    ScopedCwd cwd{dir.path()};
    bool open() const {
        test_heap_up();
        hostfs_cleardrives();
        return FILESYS_init(0, 0, 0) == 1 && writeFonts(dir);
    }
    // Frees the fonts loaded from it and closes the file system.
    static void close() {
        HUD_FreeFonts();
        FILESYS_shutdown();
        FILE_closeall();
        hostfs_cleardrives();
    }
};

// Fonts loaded in a fresh folder; the render class and screen size a test asks for.
class HudFonts : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fonts_.open());
        savedDriver_ = FONT_driver;
        savedClass_ = RenderClass;
        SCENE_Detail.hudText = 1;
        recorder.texts.clear();
    }
    void TearDown() override {
        HUD_FreeFonts();
        FONT_setdriver(savedDriver_);
        RenderClass = savedClass_;
        HUD_SetTranslucent(0);
        FontFolder::close();
    }
    // Loads the fonts in a render class and sets the screen size, recording what is drawn.
    void load(int32_t renderClass, int32_t width = 640, int32_t height = 480, bool record = true) {
        RenderClass = renderClass;
        HUD_FreeFonts();
        HUD_LoadFonts();
        if (record) FONT_setdriver(&recordingDriver);
        HUD_SetScreenSize(width, height);
        recorder.texts.clear();
    }
    FontFolder fonts_;
    const FONT_DRIVER* savedDriver_ = nullptr;
    int32_t savedClass_ = 0;
};

// Part textures over one 64 x 64 tile of a few colours: the picture n covers the
// rectangle of the tile its corners give. The texture memory is laid out once every
// texture (the fonts' too) is made.
struct PartTiles {
    DTEX* texture = nullptr;
    SHAPE shape{0x78, {0, 0, 0}, 64, 64, 0, 0, 0};
    std::vector<int32_t> used;
    bool make() {
        if (DTEX_init(1 << 20) != 1) return false;
        texture = DTEX_create(64, 64, TEXTURE_RGB_565, 0, 0, "HUDT");
        if (texture == nullptr) return false;
        std::vector<uint16_t> texels(64 * 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                texels[y * 64 + x] = static_cast<uint16_t>(((x / 8 * 0x0841) ^ (y / 8 * 0x1003)) | 0x8000);
        DTEX_update(texture, texels.data(), nullptr);
        return true;
    }
    // Entry n over the tile's pixels [x0, x1) x [y0, y1).
    void part(int32_t n, int x0, int y0, int x1, int y1) {
        PartTexture& e = UNIFORM_PartTextures[n];
        e.texture = texture;
        e.shape = &shape;
        const float u0 = x0 / 64.0f, v0 = y0 / 64.0f, u1 = x1 / 64.0f, v1 = y1 / 64.0f;
        const float c[8] = {u0, v0, u1, v0, u1, v1, u0, v1};
        for (int i = 0; i < 8; ++i) e.corners[i] = c[i];
        used.push_back(n);
    }
    ~PartTiles() {
        for (int32_t n : used) UNIFORM_PartTextures[n] = {};
        if (texture != nullptr) DTEX_reset();
    }
};

}  // namespace hudtest
