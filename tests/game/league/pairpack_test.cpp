#include "game/league/pairpack.h"

#include <gtest/gtest.h>

namespace {

TEST(PairPack, ReadBigEndian) {
    const uint8_t bytes[6] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    EXPECT_EQ(PAIRPACK_ReadBigEndian(bytes, 0), 0u);
    EXPECT_EQ(PAIRPACK_ReadBigEndian(bytes, 1), 0x12u);
    EXPECT_EQ(PAIRPACK_ReadBigEndian(bytes, 3), 0x123456u);
    EXPECT_EQ(PAIRPACK_ReadBigEndian(bytes, 4), 0x12345678u);
    EXPECT_EQ(PAIRPACK_ReadBigEndian(bytes, 6), 0x56789ABCu);  // low 32 bits remain
}

}  // namespace
