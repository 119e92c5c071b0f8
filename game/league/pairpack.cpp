#include "game/league/pairpack.h"

uint32_t PAIRPACK_ReadBigEndian(const void* bytes, size_t count) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) value = (value << 8) | p[i];
    return value;
}
