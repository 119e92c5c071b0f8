#include "game/league/pairpack.h"

uint32_t PAIRPACK_ReadBigEndian(const uint8_t* bytes, size_t count) {
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) value = (value << 8) | bytes[i];
    return value;
}
