// The "CRCF" trailer check and cut, installed as FILE_load's after-load hook.
#include "tolm/cmn/loadcall.h"

#include <cstring>

#include "tolm/cmn/hlsfile.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/cpu.h"

FILE_AfterLoadHook FILE_afterloadhook = nullptr;

int FILE_hascrc(const void* block) {
    if (!block) return 0;
    const int32_t size = MEM_size(block);
    if (size < FILE_CRCTRAILER) return 0;
    return std::memcmp(static_cast<const uint8_t*>(block) + size - FILE_CRCTRAILER, "CRCF", 4) == 0;
}

int FILE_checkcrc(const void* block) {
    if (!FILE_hascrc(block)) return 1;
    const auto* bytes = static_cast<const uint8_t*>(block);
    const int32_t size = MEM_size(block);
    const uint8_t* stored = bytes + size - 4;
    const uint32_t value =
        stored[0] | uint32_t(stored[1]) << 8 | uint32_t(stored[2]) << 16 | uint32_t(stored[3]) << 24;
    return value == CRC_calc16(bytes, size_t(size - FILE_CRCTRAILER));
}

void* loadfile(void* block, const char* name, uint32_t flags) {
    if (!block || !FILE_hascrc(block)) return block;
    if (!FILE_checkcrc(block)) return nullptr;
    const int32_t kept = MEM_size(block) - FILE_CRCTRAILER;
    if (MEM_resize(block, kept) == kept) return block;
    // The heap keeps at least 8 bytes a block; a shorter file gets a block of its own.
    void* exact = MEM_alloc(name, kept, flags);
    if (!exact) return nullptr;
    std::memcpy(exact, block, size_t(kept));
    MEM_free(block);
    return exact;
}

void FILE_enablecrc() { FILE_afterloadhook = loadfile; }
