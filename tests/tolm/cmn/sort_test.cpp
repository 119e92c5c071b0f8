#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tolm/cmn/maths.h"

namespace {

TEST(Rand, KnownSequences) {
    RAND_seed(0);
    EXPECT_EQ(RAND_next(), 0x559A51EDu);
    EXPECT_EQ(RAND_next(), 0x274EA7F5u);
    EXPECT_EQ(RAND_next(), 0xE827F7E0u);
    RAND_seed(1);
    EXPECT_EQ(RAND_next(), 0x559A51F3u);
    // The same seed gives the same stream, whatever ran before.
    RAND_seed(0x12345678);
    std::vector<uint32_t> first;
    for (int i = 0; i < 1000; ++i) first.push_back(RAND_next());
    RAND_seed(0x12345678);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(RAND_next(), first[i]) << i;
}

struct Tagged {
    int32_t key;
    char tag;
};

int compareTagged(const void* a, const void* b) {
    const int32_t x = static_cast<const Tagged*>(a)->key, y = static_cast<const Tagged*>(b)->key;
    return x < y ? -1 : (x > y ? 1 : 0);
}

std::string sortTags(std::vector<Tagged> v) {
    SORT_sort(v.data(), v.size(), sizeof(Tagged), compareTagged);
    std::string tags;
    for (const Tagged& t : v) tags += t.tag;
    return tags;
}

TEST(Sort, EqualKeysLandWhereThePartitioningPutsThem) {
    // Worked by hand through the median choice, two partition rounds and the
    // insertion pass: equal keys do not keep their input order.
    EXPECT_EQ(sortTags({{2, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}, {2, 'e'}, {1, 'f'}, {2, 'g'}}), "dbfceag");
    // Below the threshold only the sentinel swap and the stable insertion run.
    EXPECT_EQ(sortTags({{5, 'a'}, {1, 'b'}, {1, 'c'}}), "bca");
    EXPECT_EQ(sortTags({{1, 'a'}, {0, 'b'}, {1, 'c'}, {0, 'd'}}), "bdac");
    EXPECT_EQ(sortTags({}), "");
    EXPECT_EQ(sortTags({{3, 'x'}}), "x");
}

struct SaveEntry {  // the save directory sorts 44-byte entries
    uint32_t number;
    char payload[40];
};
static_assert(sizeof(SaveEntry) == 44);

int compareSaves(const void* a, const void* b) {
    const uint32_t x = static_cast<const SaveEntry*>(a)->number, y = static_cast<const SaveEntry*>(b)->number;
    if (x == y) return 0;
    if (x == 0) return 1;  // empty entries last
    if (y == 0) return -1;
    return x < y ? -1 : 1;
}

TEST(Sort, OrdersAndKeepsEveryElementWhole) {
    RAND_seed(99);
    for (size_t n : {2u, 3u, 4u, 5u, 6u, 7u, 40u, 41u, 257u, 1000u}) {
        std::vector<SaveEntry> v(n);
        for (size_t i = 0; i < n; ++i) {
            v[i].number = RAND_next() % 13;
            std::memset(v[i].payload, 0, sizeof v[i].payload);
            std::snprintf(v[i].payload, sizeof v[i].payload, "entry %zu of %u", i, v[i].number);
        }
        SORT_sort(v.data(), n, sizeof(SaveEntry), compareSaves);
        std::vector<std::string> seen;
        for (size_t i = 0; i < n; ++i) {
            if (i > 0) {
                ASSERT_LE(compareSaves(&v[i - 1], &v[i]), 0) << n << " at " << i;
            }
            unsigned number = 0;
            size_t index = 0;
            ASSERT_EQ(std::sscanf(v[i].payload, "entry %zu of %u", &index, &number), 2);
            ASSERT_EQ(number, v[i].number);  // the payload moved with its key
            seen.push_back(v[i].payload);
        }
        std::sort(seen.begin(), seen.end());
        ASSERT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << n;
    }
}

TEST(Sort, AlreadySortedReversedAndConstant) {
    for (int pattern = 0; pattern < 3; ++pattern) {
        std::vector<Tagged> v(100);
        for (int i = 0; i < 100; ++i) v[i] = {pattern == 0 ? i : (pattern == 1 ? 100 - i : 7), 'x'};
        SORT_sort(v.data(), v.size(), sizeof(Tagged), compareTagged);
        for (int i = 1; i < 100; ++i) ASSERT_LE(v[i - 1].key, v[i].key) << pattern;
    }
}

TEST(Sort, KeyValueDescending) {
    int32_t keys[] = {3, -1, 7};
    int32_t values[] = {30, -10, 70};
    SORT_keyvalue(3, keys, values);
    EXPECT_EQ(std::vector<int32_t>(keys, keys + 3), (std::vector<int32_t>{7, 3, -1}));
    EXPECT_EQ(std::vector<int32_t>(values, values + 3), (std::vector<int32_t>{70, 30, -10}));

    RAND_seed(5);
    for (int32_t n : {0, 1, 2, 5, 14, 41, 500, 4000}) {
        std::vector<int32_t> k(n), val(n);
        for (int32_t i = 0; i < n; ++i) {
            k[i] = static_cast<int32_t>(RAND_next() % 50) - 25;
            val[i] = i;
        }
        const std::vector<int32_t> original = k;
        SORT_keyvalue(n, k.data(), val.data());
        std::vector<bool> used(n);
        for (int32_t i = 0; i < n; ++i) {
            if (i > 0) {
                ASSERT_GE(k[i - 1], k[i]) << n;
            }
            ASSERT_EQ(original[val[i]], k[i]) << n;  // each value moved with its key
            ASSERT_FALSE(used[val[i]]);
            used[val[i]] = true;
        }
    }
    // Equal keys: moves happen only past strictly smaller keys, so with a single gap
    // of 1 equal keys keep their order.
    int32_t ek[] = {1, 5, 1, 5};
    int32_t ev[] = {0, 1, 2, 3};
    SORT_keyvalue(4, ek, ev);
    EXPECT_EQ(std::vector<int32_t>(ev, ev + 4), (std::vector<int32_t>{1, 3, 0, 2}));
}

TEST(MemMove, OverlapInBothDirections) {
    uint8_t b[64];
    for (int i = 0; i < 64; ++i) b[i] = static_cast<uint8_t>(i);
    MEM_move(b + 1, b, 40);  // dest inside the source: copied from the end
    EXPECT_EQ(b[0], 0);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(b[i + 1], i);
    for (int i = 0; i < 64; ++i) b[i] = static_cast<uint8_t>(i);
    MEM_bcopy(b + 9, b, 50);  // source first; dest below the source
    for (int i = 0; i < 50; ++i) ASSERT_EQ(b[i], i + 9);
    for (int i = 50; i < 64; ++i) ASSERT_EQ(b[i], i);
    uint8_t c[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    MEM_move(c + 3, c, 0);
    EXPECT_EQ(c[3], 4);
}

}  // namespace
