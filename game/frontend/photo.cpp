#include "game/frontend/photo.h"

#include <cstdio>
#include <cstring>

#include "game/frontend/feutil.h"
#include "game/league/league.h"
#include "game/league/player.h"
#include "game/shell/datadirs.h"
#include "tolm/cmn/hlsfile.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/pc/nfile.h"

namespace {

constexpr int32_t kErrorCheckBytes = 15000;
constexpr uint32_t kPhotoFlags = 0;
constexpr size_t kFirstShapeOffset = 20;  // the sixth word: the directory's first offset

// The first shape of a loaded shape file, or null when the block is too short to hold it.
SHAPE* first_shape(void* block) {
    const auto bytes = static_cast<size_t>(MEM_size(block));
    if (bytes < kFirstShapeOffset + 4) return nullptr;
    uint32_t offset = 0;
    std::memcpy(&offset, static_cast<uint8_t*>(block) + kFirstShapeOffset, sizeof offset);
    if (offset > bytes || bytes - offset < sizeof(SHAPE)) return nullptr;
    return reinterpret_cast<SHAPE*>(static_cast<uint8_t*>(block) + offset);
}

// Quiet: a missing photo is a player without one, not a fault.
void* load_one(const char* name) {
    void* block = nullptr;
    const char* names[1] = {name};
    FILE_loadscatterquiet(1, names, &block, kPhotoFlags);
    return block;
}

// Sets the shape of a loaded block; a file too short for a shape is let go.
bool take_shape(void** block, SHAPE** shape) {
    *shape = first_shape(*block);
    if (*shape != nullptr) return true;
    MEM_free(*block);
    *block = nullptr;
    return false;
}

}  // namespace

int FE_LoadSilhouette(void** block, SHAPE** shape, int large) {
    *block = load_one(large ? "zsilowet.fsh" : "zslwtsml.fsh");
    *shape = nullptr;
    return *block != nullptr && take_shape(block, shape) ? 0 : 1;
}

int FE_LoadPlayerPhoto(void** block, SHAPE** shape, int* hasPhoto, int32_t playerId, int large) {
    char archive[APP_PATHSIZE];
    std::snprintf(archive, sizeof archive, "%s/%s", APP_PhotoDir(), large ? "zpicts.big" : "zpictsml.big");
    FILE_maparchive(archive);
    char name[16] = "";
    const int32_t key = PLAYER_GetKey(playerId);
    if (key >= 0) FE_PhotoFileName(name, key, 0);
    *hasPhoto = PLAYER_GetAttributeFlag16(playerId) != 0;
    *block = nullptr;
    *shape = nullptr;
    if (*hasPhoto && name[0] != '\0') {
        *block = load_one(name);
        if (*block == nullptr) {
            // A photo that would not load for want of memory must not turn into a silhouette.
            void* probe = MEM_alloc("ERROR CHECK", kErrorCheckBytes, MEM_defaultflags);
            if (probe == nullptr) return 1;
            MEM_free(probe);
        }
    }
    if (*block != nullptr && take_shape(block, shape)) return 0;
    return FE_LoadSilhouette(block, shape, large);
}

int FE_LoadPlayerPhotoAt(void** block, SHAPE** shape, int* hasPhoto, int32_t team, int32_t slot, int large) {
    return FE_LoadPlayerPhoto(block, shape, hasPhoto, PLAYER_GetIdAt(team, slot), large);
}
