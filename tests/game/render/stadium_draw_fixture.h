#pragma once
// Synthetic stadium objects loaded into the global tables on the recording module, with
// the runtime's pipeline looking along +z from the origin, for tests of stadium drawing.
#include <cstring>
#include <vector>

#include "game/render/stadium.h"
#include "game/render/stadiumobj.h"
#include "game/render/stadraw.h"
#include "game/shell/vmode.h"
#include "tests/game/render/recording_fixture.h"
#include "tests/support/stadiumwriter.h"
#include "tolm/pc/graph3d.h"
#include "tolm/pc/viewport.h"

// The images a loaded stadium points into, and the texture table it uses.
struct StadiumImages {
    stadiumwriter::Bytes file, bankImage;
    std::vector<StadiumTexture> textures;
    // Loads the objects with one light colour; texture i gets flags[i].
    void load(const std::vector<stadiumwriter::Object>& objects, const std::vector<uint32_t>& flags = {})
    {
        file = stadiumwriter::objectFile(objects);
        ASSERT_EQ(STADIUM_LoadObjects(file.data(), file.size(), &STADIUM_Objects, STADIUM_WallHeaders), 1);
        bankImage = stadiumwriter::lightBank({{0x80, 0x40, 0x20, 0}}, stadiumwriter::lightsFor(objects));
        LightBank* bank = STADIUM_LoadLightBank(bankImage.data(), bankImage.size());
        ASSERT_NE(bank, nullptr);
        textures.assign(flags.size() + 1, StadiumTexture{});
        for (size_t i = 0; i < flags.size(); ++i) textures[i].flags = flags[i];
        STADIUM_Textures = textures.data();
        STADIUM_TextureTotal = static_cast<int32_t>(flags.size());
        ASSERT_EQ(STADIUM_BuildPolygons(&STADIUM_Objects, bank, textures.data(), STADIUM_TextureTotal), 1);
        STADIUM_FreeLightBank(bank);
    }
    // The texture table is ours, not the stadium's block.
    static void unload()
    {
        STADIUM_Textures = nullptr;
        STADIUM_TextureTotal = 0;
        STADIUM_Free();
    }
};

struct StadiumDraw : recording::Recording {
    StadiumImages images;
    void SetUp() override
    {
        Recording::SetUp();
        std::memset(STADIUM_GroupVisible, 1, sizeof STADIUM_GroupVisible);
        GRAPH_setviewport(0, 0, 640, 480, 1.0f, 100000.0f, 0.125f, 0.125f);
        GRAPH_setmatrix(GRAPH_identitymatrix);
        GRAPH_settranslation(origin);
    }
    void TearDown() override
    {
        unload();
        RenderClass = 0;
    }
    void load(const std::vector<stadiumwriter::Object>& objects, const std::vector<uint32_t>& flags = {})
    {
        images.load(objects, flags);
    }
    static void unload() { StadiumImages::unload(); }
    static StadiumPolygon* first(int group) { return STADIUM_Layers.heads[group][0]; }
    static constexpr float origin[3] = {0, 0, 0};
};
