#pragma once
// Loads synthetic stadium files into the global stadium tables for the renderer's tests.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/render/moveobj.h"
#include "game/render/polyfx.h"
#include "game/render/stadiumobj.h"
#include "game/render/stadium.h"
#include "tests/support/abortrecorder.h"
#include "tests/support/stadiumwriter.h"
#include "tolm/cmn/mem.h"

struct StadiumFixture : ::testing::Test {
    AbortCapture aborts;
    stadiumwriter::Bytes file;
    void SetUp() override {
        MEM_startup();
        STADIUM_SetSurfaceHandler(nullptr);
        STADIUM_EventWord = 0;
    }
    void TearDown() override {
        STADIUM_Free();
        STADIUM_SetSurfaceHandler(nullptr);
    }
    // Loads objects (keeping the image alive for the wall headers).
    int load(const std::vector<stadiumwriter::Object>& objects) {
        file = stadiumwriter::objectFile(objects);
        return STADIUM_LoadObjects(file.data(), file.size(), &STADIUM_Objects, STADIUM_WallHeaders);
    }
    static bool reported(const std::string& text) {
        for (const std::string& r : AbortCapture::reports())
            if (r.find(text) != std::string::npos) return true;
        return false;
    }
};
