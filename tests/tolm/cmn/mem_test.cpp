/*
 * Checks the heap allocator through its public calls and by walking the raw block chain and free
 * list behind them. The fixture builds heap 3 over its own buffer before each test and destroys it
 * afterwards; tests that need other options destroy and rebuild it themselves. Placement tests
 * either arrange known holes with fill_row or compare allocations with walk_choice, a separate
 * walk of the free list. The default-heap tests work on heaps 0 and 1 and the global default
 * memory pointer, so they put that pointer back at the end.
 */
#include "tolm/cmn/mem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tolm/cmn/print.h"

namespace {

constexpr int kHeap = 3;
constexpr size_t H = sizeof(MEM_Block);

MEM_Block* header(void* p) { return static_cast<MEM_Block*>(p) - 1; }
char* data(MEM_Block* b) { return reinterpret_cast<char*>(b + 1); }

struct BlockInfo {
    bool free;
    int32_t size;
    char* data;
};

// Follows next from the base block until null. The guards at both ends are part of the chain, so a
// fresh heap gives three entries rather than one.
std::vector<BlockInfo> blocks(int heap) {
    std::vector<BlockInfo> out;
    for (MEM_Block* b = MEM_heaps[heap]->base; b; b = b->next)
        out.push_back({(b->flags & MEM_FREEBIT) != 0, b->size, data(b)});
    return out;
}

int free_count(int heap) {
    auto all = blocks(heap);
    return static_cast<int>(std::count_if(all.begin(), all.end(), [](const BlockInfo& b) { return b.free; }));
}

std::string g_dump;
void capture(int, const char* text) { g_dump += text; }

// The alert channel goes to g_dump alone until PRINT_shutdown.
void start_capture() {
    PRINT_shutdown();
    PRINT_init();
    PRINT_setdevice(PRINT_DEVCONSOLE, 0);
    PRINT_definedevice(4, "capture", capture);
    PRINT_setdevice(4, 1);
    g_dump.clear();
}

// A heap of its own over a buffer, with the given options.
class Heap : public ::testing::Test {
  protected:
    std::vector<uint64_t> range = std::vector<uint64_t>(64 * 1024 / 8);
    int32_t initial = 0;
    // Builds the heap over the whole buffer and keeps the returned size, which is that of the
    // single free block, as the figure a fully freed heap must return to. A test that wants other
    // options must call TearDown first, since the id and the buffer are already in use.
    void make(uint32_t alignment = 8, uint32_t firstalign = 64, uint32_t extra = 0, int ends = 0,
              int names = 0) {
        initial = MEM_createheap(kHeap, "TEST", range.data(), range.size() * 8, alignment, firstalign, extra,
                                 ends, names, 1);
        ASSERT_GT(initial, 0);
    }
    void SetUp() override { make(); }
    // The hook is global, so one left set would be called for failures in later tests.
    void TearDown() override {
        MEM_destroyheap(kHeap);
        MEM_outofmemoryhook = nullptr;
    }
    static void* alloc(int32_t size, uint32_t flags = 0, const char* name = nullptr) {
        return MEM_alloc(name, size, kHeap | flags);
    }
};

TEST_F(Heap, FreshHeapIsOneFreeBlockBetweenGuards) {
    auto all = blocks(kHeap);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_FALSE(all[0].free);
    EXPECT_TRUE(all[1].free);
    EXPECT_FALSE(all[2].free);
    EXPECT_EQ(all[1].size, initial);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(all[1].data) % 64, 0u);  // first-block alignment
    EXPECT_EQ(all[0].data, reinterpret_cast<char*>(range.data()) + H);
    EXPECT_EQ(MEM_heaps[kHeap]->base->flags, MEM_GUARD | kHeap);
    EXPECT_EQ(MEM_heaps[kHeap]->end->flags, MEM_GUARD | MEM_TOP | kHeap);
    // The result is 2 with nothing allocated; NamesAndEndMarkersFollowTheBlock gets 1 with a block
    // in use and 0 once a marker is damaged.
    EXPECT_EQ(MEM_checkheap(kHeap), 2);
    EXPECT_EQ(MEM_largestfreein(kHeap), initial);
}

TEST_F(Heap, SmallAndNegativeSizes) {
    void* p = alloc(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(MEM_size(p), 0);
    // The reservation holds the free-list links the block gets when it is freed.
    EXPECT_EQ(reinterpret_cast<char*>(header(p)->next) - static_cast<char*>(p),
              static_cast<ptrdiff_t>(sizeof(MEM_FreeLinks)));
    EXPECT_EQ(alloc(-1), nullptr);
    void* q = alloc(13);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % 8, 0u);
    // Header and data together are rounded up to the alignment. When H is a multiple of 8, 13
    // bytes take up 16, which keeps the next block's data aligned too.
    EXPECT_EQ(reinterpret_cast<char*>(header(q)->next) - static_cast<char*>(q) + H, (13 + H + 7) / 8 * 8);
}

// A freed block stores its list links in its own data area. If a block of 0 or 1 bytes reserved
// less than those links need, freeing it would overwrite the header of next, which the heap check
// and the size of next would reveal.
TEST_F(Heap, FreeingTinyBlocksKeepsTheirNeighboursIntact) {
    for (int32_t size : {0, 1, 4, 7, 8}) {
        void* small = alloc(size);
        void* next = alloc(32);
        void* guard = alloc(32);
        ASSERT_TRUE(small && next && guard);
        MEM_free(small);
        EXPECT_NE(MEM_checkheap(kHeap), 0) << "size " << size;
        EXPECT_EQ(MEM_size(next), 32);
        MEM_free(guard);
        MEM_free(next);
        EXPECT_NE(MEM_checkheap(kHeap), 0) << "size " << size;
    }
    EXPECT_EQ(free_count(kHeap), 1);
}

TEST_F(Heap, SplitThresholdIsSixtyFourBytes) {
    // The slack left by a fit is a multiple of the alignment: 64 stays inside, 72 is split off.
    struct Case {
        int32_t slack;
        int freeblocks;
    };
    for (Case c : {Case{64, 0}, Case{72, 1}}) {
        TearDown();
        make();
        void* p = alloc(initial - c.slack);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(free_count(kHeap), c.freeblocks) << c.slack;
        // A remainder pays for its own header: 72 bytes split off leave 72 - H usable. Without a
        // split the block keeps all 64 and the heap has nothing free.
        EXPECT_EQ(MEM_largestfreein(kHeap), c.freeblocks ? c.slack - static_cast<int32_t>(H) : 0);
        EXPECT_NE(MEM_checkheap(kHeap), 0);
    }
}

// Five used blocks (100, 200, 100, 200, 100 bytes) and a filler that takes the rest.
struct Row {
    std::array<void*, 5> p;
    void* filler;
};

// Allocates from the bottom of one free block, so p[0] to p[4] lie next to each other in rising
// order. The filler asks for exactly what is left, so afterwards the only holes are the ones a
// test makes by freeing. The larger blocks sit at p[1] and p[3], each with a smaller one on both
// sides.
Row fill_row() {
    Row r{};
    const int32_t sizes[5] = {96, 200, 96, 200, 96};
    for (int i = 0; i < 5; i++) r.p[i] = MEM_alloc(nullptr, sizes[i], kHeap);
    r.filler = MEM_alloc(nullptr, MEM_largestfreein(kHeap), kHeap);
    return r;
}

TEST_F(Heap, FromTheTopTakesTheHighestFitAtItsHighEnd) {
    void* low = alloc(100);
    void* top = alloc(100, MEM_TOP);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(header(top)->next, MEM_heaps[kHeap]->end);
    EXPECT_LT(low, top);
    EXPECT_EQ(free_count(kHeap), 1);
    // With holes below, the highest fitting one is taken, at its high end.
    Row r = fill_row();
    MEM_free(r.p[1]);
    MEM_free(r.p[3]);
    // Both holes are 200 bytes. The upper one is chosen, and since 160 bytes of slack exceed the
    // split threshold, the new block goes against p[4] with the remainder below it.
    void* t = alloc(40, MEM_TOP);
    EXPECT_EQ(header(t)->next, header(r.p[4]));
    void* b = alloc(40);
    EXPECT_EQ(b, r.p[1]);
    EXPECT_NE(MEM_checkheap(kHeap), 0);
}

TEST_F(Heap, LargestFitPrefersSizeThenDirection) {
    Row r = fill_row();
    MEM_free(r.p[0]);
    MEM_free(r.p[3]);
    EXPECT_EQ(alloc(40), r.p[0]);  // first fit from the bottom
    MEM_free(r.p[0]);
    EXPECT_EQ(alloc(40, MEM_LARGEST), r.p[3]);  // the larger hole
    MEM_free(r.p[3]);
    // The 40 bytes go into the 96-byte hole, where 56 bytes of slack are too few to split, so p[0]
    // fills it completely and freeing p[1] cannot merge with anything below.
    EXPECT_EQ(alloc(40), r.p[0]);               // keeps the next hole apart
    MEM_free(r.p[1]);                           // two holes of 200
    EXPECT_EQ(alloc(40, MEM_LARGEST), r.p[1]);  // equal: the lower one
    MEM_free(r.p[1]);
    void* high = alloc(40, MEM_LARGEST | MEM_TOP);  // equal from the top: the higher one
    EXPECT_EQ(header(high)->next, header(r.p[4]));
}

TEST_F(Heap, FreeingThreeNeighboursInAnyOrderLeavesOneBlock) {
    std::array<int, 3> order = {1, 2, 3};
    do {
        TearDown();
        make();
        Row r = fill_row();
        // The hole stays bounded by p[0] and p[4], which remain in use. Merging turns the headers
        // of p[2] and p[3] into data, so it measures 200 + 96 + 200 + 2H bytes.
        int32_t spanned =
            static_cast<int32_t>(reinterpret_cast<char*>(header(r.p[4])) - static_cast<char*>(r.p[1]));
        for (int i : order) MEM_free(r.p[i]);
        EXPECT_EQ(free_count(kHeap), 1) << order[0] << order[1] << order[2];
        EXPECT_EQ(MEM_largestfreein(kHeap), spanned);
        EXPECT_NE(MEM_checkheap(kHeap), 0);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(Heap, FreeingEverythingRestoresTheFreshHeap) {
    std::vector<void*> ps;
    for (int i = 0; i < 50; i++) ps.push_back(alloc(8 + (i * 37) % 300, i % 3 == 0 ? uint32_t{MEM_TOP} : 0u));
    // Freeing the even ones first leaves holes scattered among used blocks, so the odd ones then
    // have to merge with a free neighbour below, above or on both sides.
    for (size_t i = 0; i < ps.size(); i += 2) MEM_free(ps[i]);
    for (size_t i = 1; i < ps.size(); i += 2) MEM_free(ps[i]);
    EXPECT_EQ(free_count(kHeap), 1);
    EXPECT_EQ(MEM_largestfreein(kHeap), initial);
    EXPECT_EQ(MEM_free(nullptr), 1);
}

TEST_F(Heap, ResizeGrowsInPlaceAndShrinks) {
    Row r = fill_row();
    MEM_free(r.p[2]);
    std::memset(r.p[1], 0x5A, 200);
    // Followed by a free block: -1 takes all of it.
    int32_t reach = static_cast<int32_t>(static_cast<char*>(r.p[3]) - H - static_cast<char*>(r.p[1]));
    EXPECT_EQ(MEM_resize(r.p[1], -1), reach);
    EXPECT_EQ(header(r.p[1])->next, header(r.p[3]));
    EXPECT_EQ(free_count(kHeap), 0);
    EXPECT_EQ(static_cast<unsigned char*>(r.p[1])[199], 0x5A);
    // Followed by a used block: the size it already spans.
    EXPECT_EQ(MEM_resize(r.p[1], -1), reach);
    EXPECT_EQ(MEM_resize(r.p[1], reach + 100), reach);
    // Shrinking splits the rest off again, and the block never moves.
    EXPECT_EQ(MEM_resize(r.p[1], 3), 8);
    EXPECT_EQ(free_count(kHeap), 1);
    EXPECT_EQ(MEM_size(r.p[1]), 8);
    EXPECT_EQ(MEM_resize(r.p[1], 200), 200);
    EXPECT_NE(MEM_checkheap(kHeap), 0);
}

// The block a walk of the free list picks, as the allocator always chose it: the first
// fit from the chosen end, or the largest fit with the first of equals from that end.
MEM_Block* walk_choice(int heap, int32_t size, uint32_t flags) {
    MEM_Heap* h = MEM_heaps[heap];
    const int64_t o = MEM_overhead(nullptr, static_cast<uint32_t>(heap));
    const int64_t a = h->alignment;
    // Sizes below 8 count as 8, the heap's overhead is added, and room for the free links is the
    // minimum. need then rounds header plus data up to the alignment and takes the header off
    // again: with H a multiple of 8, alignment 8 and no overhead, 100 bytes need 104. 64-bit
    // arithmetic keeps the rounding from overflowing.
    const int64_t reserve = std::max<int64_t>(std::max<int64_t>(size, 8) + o, sizeof(MEM_FreeLinks));
    const int64_t need = (reserve + static_cast<int64_t>(H) + a - 1) / a * a - static_cast<int64_t>(H);
    // The list is a ring closed by the sentinel, whose links sit behind its header like those of a
    // free block. One step from it therefore gives the lowest free block by fnext or the highest
    // by fprev, and coming back to it ends the walk, at once if the list is empty.
    MEM_Block* s = &h->sentinel.header;
    const bool top = flags & MEM_TOP;
    auto step = [top](MEM_Block* b) {
        MEM_FreeLinks* l = reinterpret_cast<MEM_FreeLinks*>(b + 1);
        return top ? l->fprev : l->fnext;
    };
    MEM_Block* best = nullptr;
    for (MEM_Block* n = step(s); n != s; n = step(n)) {
        if (n->size < need) continue;
        if (!(flags & MEM_LARGEST)) return n;
        // Strictly greater keeps the first of equal blocks met, which is the lowest from the
        // bottom and the highest with MEM_TOP.
        if (!best || n->size > best->size) best = n;
    }
    return best;
}

// The free list holds exactly the free blocks of the block chain, in address order.
void expect_free_list_matches_chain(int heap) {
    std::vector<MEM_Block*> chain, list;
    for (MEM_Block* b = MEM_heaps[heap]->base; b; b = b->next)
        if (b->flags & MEM_FREEBIT) chain.push_back(b);
    MEM_Block* s = &MEM_heaps[heap]->sentinel.header;
    for (MEM_Block* n = reinterpret_cast<MEM_FreeLinks*>(s + 1)->fnext; n != s;
         n = reinterpret_cast<MEM_FreeLinks*>(n + 1)->fnext)
        list.push_back(n);
    ASSERT_EQ(chain, list);
}

TEST_F(Heap, EveryPlacementIsTheOneTheFreeListWalkChooses) {
    struct Options {
        uint32_t alignment, extra;
        int ends;
        size_t bytes;  // a large range puts many blocks in each stretch the allocator summarises
    };
    for (const Options& opt :
         {Options{8, 0, 0, 64 << 10}, Options{16, 4, 1, 64 << 10}, Options{64, 0, 1, 64 << 10},
          Options{8, 0, 0, 16 << 20}, Options{32, 0, 1, 3 << 20}}) {
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            TearDown();
            // The old heap lies inside this buffer, so it must be destroyed before assign may move
            // the storage.
            range.assign(opt.bytes / 8, 0);
            make(opt.alignment, 64, opt.extra, opt.ends, 0);
            std::vector<void*> live(48, nullptr);
            uint32_t state = seed * 2654435761u;
            auto next = [&state](uint32_t range) {
                state = state * 1103515245u + 12345u;
                return (state >> 8) % range;
            };
            for (int step = 0; step < 3000; ++step) {
                void*& slot = live[next(48)];
                const uint32_t kind = next(10);
                if (slot && kind < 2) {
                    // Growing into a free neighbour and shrinking both reshape the free list.
                    MEM_resize(slot, static_cast<int32_t>(next(2) ? next(3000) : next(40)));
                    continue;
                }
                MEM_free(slot);
                slot = nullptr;
                const uint32_t flags =
                    std::array<uint32_t, 4>{0, MEM_TOP, MEM_LARGEST, MEM_TOP | MEM_LARGEST}[next(4)];
                const int32_t size = static_cast<int32_t>(next(8) == 0 ? next(6000) : next(400));
                // Must run after the free and before the allocation: it reads the list in the very
                // state that alloc will see.
                MEM_Block* want = walk_choice(kHeap, size, flags);
                slot = alloc(size, flags);
                if (!want) {
                    ASSERT_EQ(slot, nullptr) << "step " << step;
                    continue;
                }
                ASSERT_NE(slot, nullptr) << "step " << step;
                if (flags & MEM_TOP) {
                    // Carved from the high end of the chosen block, or the whole of it.
                    ASSERT_GE(header(slot), want) << "step " << step;
                    ASSERT_TRUE(header(slot)->next && header(slot)->prev);
                    // A split leaves the remainder, still headed by want, directly below the new
                    // block; without a split the block is want itself.
                    ASSERT_TRUE(header(slot) == want || header(slot)->prev == want) << "step " << step;
                } else {
                    ASSERT_EQ(header(slot), want) << "step " << step;
                }
                if (step % 97 == 0) {
                    expect_free_list_matches_chain(kHeap);
                    ASSERT_NE(MEM_checkheap(kHeap), 0);
                }
            }
            for (void* p : live) MEM_free(p);
            EXPECT_EQ(MEM_largestfreein(kHeap), initial);
            expect_free_list_matches_chain(kHeap);
        }
    }
}

TEST_F(Heap, NamesAndEndMarkersFollowTheBlock) {
    TearDown();
    make(16, 64, 4, 1, 1);
    EXPECT_EQ(MEM_overhead("abc", kHeap), 4 + 4 + 4);
    void* p = alloc(40, 0, "savegame");
    void* q = alloc(40, 0, nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    EXPECT_STREQ(MEM_name(p), "savegame");
    EXPECT_EQ(MEM_name(q), nullptr);
    EXPECT_EQ(MEM_flags(p), MEM_NAMED | MEM_ENDMARK | kHeap);
    EXPECT_EQ(MEM_flags(q), MEM_ENDMARK | kHeap);
    EXPECT_EQ(std::memcmp(static_cast<char*>(p) + 40, "BEND", 4), 0);
    MEM_free(q);
    EXPECT_GT(MEM_resize(p, 300), 40);
    EXPECT_STREQ(MEM_name(p), "savegame");
    EXPECT_EQ(MEM_resize(p, 20), 20);
    EXPECT_STREQ(MEM_name(p), "savegame");
    EXPECT_EQ(MEM_checkblock(header(p)), 1);
    EXPECT_EQ(MEM_checkheap(kHeap), 1);
    // With 20 bytes in use the marker covers p[20] to p[23], so this changes its second byte.
    static_cast<char*>(p)[21] = 'X';  // runs over the end marker
    EXPECT_EQ(MEM_checkblock(header(p)), 0);
    EXPECT_EQ(MEM_checkheap(kHeap), 0);
    EXPECT_STREQ(MEM_name(MEM_heaps[kHeap]->base + 1), "TEST LOW");
}

TEST_F(Heap, OutOfMemoryHookMayFreeAndRetry) {
    static void* spare;
    static int calls;
    // Leaves less than 200 bytes free, so the request for 1000 fails at first. The hook frees
    // spare and returns 1, which makes the allocator try again and succeed. For 99999, more than
    // the 65536-byte buffer, spare is already null and the hook returns 0, which ends the attempt
    // after a single call.
    spare = alloc(initial - 200);
    calls = 0;
    MEM_outofmemoryhook = [](const char* name, int32_t size, uint32_t flags) {
        calls++;
        EXPECT_STREQ(name, "big");
        EXPECT_EQ(size, calls == 1 ? 1000 : 99999);
        EXPECT_EQ(flags, static_cast<uint32_t>(kHeap));
        if (!spare) return 0;
        MEM_free(spare);  // under the heap's lock, which is reentrant
        spare = nullptr;
        return 1;
    };
    EXPECT_NE(alloc(1000, 0, "big"), nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(alloc(99999, 0, "big"), nullptr);
    EXPECT_EQ(calls, 2);
}

TEST_F(Heap, HeapTable) {
    std::vector<int> made;
    std::vector<std::vector<uint64_t>> ranges;
    ranges.reserve(16);
    // Each new heap takes the id just offered, so the loop ends when the table is full and
    // MEM_newheapid reports MEM_MAXHEAPS; heap 3 is already held by the fixture.
    while (MEM_newheapid() < MEM_MAXHEAPS) {
        int id = MEM_newheapid();
        ranges.emplace_back(512);
        ASSERT_GT(MEM_createheap(id, "x", ranges.back().data(), 4096, 8, 8, 0, 0, 0, 0), 0);
        made.push_back(id);
    }
    EXPECT_EQ(MEM_newheapid(), 16);
    int32_t used = MEM_largestfreein(made[0]);
    MEM_alloc(nullptr, used, made[0]);
    EXPECT_EQ(MEM_largestfreein(made[0]), 0);
    for (int id : made) EXPECT_EQ(MEM_destroyheap(id), 1);
    EXPECT_EQ(MEM_destroyheap(14), 0);
    // 64 bytes cannot hold the two guards and a free block between them.
    EXPECT_EQ(MEM_createheap(2, "tiny", ranges[0].data(), 64, 8, 8, 0, 0, 0, 0), 0);
}

TEST_F(Heap, ThreadsShareALockedHeap) {
    // Each thread frees only blocks it took itself. Odd seeds allocate from the top and even ones
    // from the bottom, so both ends of the free list change at the same time. Results are checked
    // after the join, because the chain walk in free_count takes no lock.
    auto worker = [](int seed) {
        std::vector<void*> mine;
        for (int i = 0; i < 400; i++) {
            if (!mine.empty() && (i + seed) % 3 == 0) {
                MEM_free(mine.back());
                mine.pop_back();
            } else if (void* p = MEM_alloc(nullptr, 16 + (i * seed) % 64,
                                           kHeap | (seed % 2 ? uint32_t{MEM_TOP} : 0u))) {
                mine.push_back(p);
            }
        }
        for (void* p : mine) MEM_free(p);
    };
    std::vector<std::thread> ts;
    for (int s = 1; s <= 4; s++) ts.emplace_back(worker, s);
    for (auto& t : ts) t.join();
    EXPECT_EQ(free_count(kHeap), 1);
    EXPECT_EQ(MEM_largestfreein(kHeap), initial);
}

TEST(DefaultHeap, DumpOfAFreshHeap) {
    std::vector<uint64_t> range(1 << 17);
    void* saved = MEM_defaultmemory;
    MEM_defaultmemory = nullptr;
    int32_t free = MEM_createdefault(range.data(), range.size() * 8);
    EXPECT_EQ(MEM_defaultmemory, range.data());
    EXPECT_EQ(MEM_heaps[1], MEM_heaps[0]);
    EXPECT_EQ(MEM_totalfree(), free);
    EXPECT_EQ(MEM_largestfree(), free);
    start_capture();
    MEM_dumpdefault();
    PRINT_shutdown();

    std::istringstream in(g_dump);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 10u) << g_dump;
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], std::string(64, '='));
    EXPECT_EQ(lines[2], "name          address        size        next type  crc sentinel");
    EXPECT_EQ(lines[3], std::string(64, '-'));
    // Rebuilds the row from the live block. The next column is the distance from this header to
    // the following one, and 0 for the last block, so the test holds wherever the buffer lies.
    auto expect_line = [](const std::string& line, const char* name, MEM_Block* b, const char* check) {
        char want[256];
        unsigned long next =
            b->next
                ? static_cast<unsigned long>(reinterpret_cast<char*>(b->next) - reinterpret_cast<char*>(b))
                : 0;
        std::snprintf(want, sizeof want, "%-12s %08lx %11lu %11lu %04x %04x %3s", name,
                      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(b + 1)),
                      static_cast<unsigned long>(static_cast<uint32_t>(b->size)), next, unsigned{b->flags},
                      0u, check);
        EXPECT_EQ(line, want);
    };
    MEM_Block* low = MEM_heaps[0]->base;
    expect_line(lines[4], "", low, "-");
    expect_line(lines[5], "   SPACE ", low->next, "ok");
    expect_line(lines[6], "", MEM_heaps[0]->end, "-");
    EXPECT_EQ(low->next->next, MEM_heaps[0]->end);
    // With heap id 0 the flag word holds the guard bit alone, 0x8000, and the upper guard adds
    // 0x10 for MEM_TOP.
    EXPECT_EQ(low->flags, 0x8000);
    EXPECT_EQ(MEM_heaps[0]->end->flags, 0x8010);
    EXPECT_EQ(lines[7], "");
    char total[96];
    std::snprintf(total, sizeof total, "TOTAL FREE MEMORY: %ld ($%08lx)", static_cast<long>(free),
                  static_cast<unsigned long>(free));
    EXPECT_EQ(lines[8], total);
    EXPECT_EQ(lines[9], std::string(64, '='));
    MEM_destroyheap(1);
    MEM_destroyheap(0);
    EXPECT_EQ(MEM_heaps[0], nullptr);
    MEM_defaultmemory = saved;
}

TEST_F(Heap, DumpShowsNamesChecksumsAndDamage) {
    TearDown();
    make(8, 64, 0, 1, 1);
    char* p = static_cast<char*>(alloc(3, 0, "a_very_long_block_name"));
    std::memcpy(p, "abc", 3);
    start_capture();
    MEM_dumpheap(kHeap);
    // The block is 3 bytes long, so its marker begins at p[3].
    p[3] = 'X';  // over the end marker
    MEM_dumpheap(kHeap);
    PRINT_shutdown();
    char want[128];
    // The name column is 12 wide and keeps the end of a longer name, so only g_block_name is left
    // of it.
    std::snprintf(want, sizeof want, "%-12s %08lx %11lu", "g_block_name",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)), 3ul);
    size_t first = g_dump.find(want);
    ASSERT_NE(first, std::string::npos) << g_dump;
    EXPECT_NE(g_dump.find("535a  ok\n", first), std::string::npos) << g_dump;  // CRC of "abc"
    size_t second = g_dump.find(want, first + 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_NE(g_dump.find(" BAD\n", second), std::string::npos);
    EXPECT_NE(g_dump.find("TEST LOW"), std::string::npos);
    EXPECT_NE(g_dump.find("TEST HIGH"), std::string::npos);
}

TEST(DefaultHeap, StartupTakesThirtyTwoMegabytesOnce) {
    void* saved = MEM_defaultmemory;
    MEM_defaultmemory = nullptr;
    MEM_heaps[0] = MEM_heaps[1] = nullptr;  // as in a process that has made no heap yet
    MEM_startup();
    ASSERT_NE(MEM_defaultmemory, nullptr);
    void* first = MEM_defaultmemory;
    // 0x2000000 bytes are 32 MiB; guards, headers and alignment must cost some of it, but less
    // than 512 bytes.
    EXPECT_GT(MEM_largestfree(), 0x2000000 - 512);
    EXPECT_LT(MEM_largestfree(), 0x2000000);
    MEM_startup();  // the default heap exists: nothing changes
    EXPECT_EQ(MEM_defaultmemory, first);
    void* p = MEM_liballoc(100);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(MEM_name(p), nullptr);
    EXPECT_EQ(MEM_flags(p) & MEM_HEAPMASK, 0);
    MEM_defaultflags = MEM_TOP;  // as the network layer does around its allocations
    void* q = MEM_liballoc(100);
    MEM_defaultflags = 0;
    EXPECT_EQ(header(q)->next, MEM_heaps[0]->end);
    MEM_libfree(q);
    MEM_libfree(p);
    EXPECT_EQ(MEM_checkall(), 2);
    MEM_destroyheap(1);
    MEM_destroyheap(0);
    // The heap's guards and blocks lie in this memory, so both ids are dropped before it is
    // released.
    MEM_releasedefault();
    EXPECT_EQ(MEM_defaultmemory, nullptr);
    MEM_defaultmemory = saved;
}

// A host that made heap 0 over memory of its own, without MEM_createdefault, keeps it and
// every block it holds when start-up runs after it.
TEST(DefaultHeap, StartupKeepsAHeapTheHostMadeItself) {
    void* saved = MEM_defaultmemory;
    MEM_defaultmemory = nullptr;
    MEM_heaps[0] = MEM_heaps[1] = nullptr;
    std::vector<uint64_t> range(1 << 17);
    const int32_t initial = MEM_createheap(0, "RAM", range.data(), range.size() * 8, 64, 64, 0, 0, 0, 1);
    ASSERT_GT(initial, 0);
    // Ids 0 and 1 share one heap, as after MEM_createdefault, so the allocation below with id 1
    // lands in the same range.
    MEM_heaps[1] = MEM_heaps[0];
    MEM_Heap* made = MEM_heaps[0];
    void* held = MEM_alloc("held", 100, 1);
    ASSERT_NE(held, nullptr);

    MEM_startup();
    EXPECT_EQ(MEM_defaultmemory, nullptr);
    ASSERT_EQ(MEM_heaps[0], made);
    EXPECT_EQ(MEM_heaps[1], made);
    EXPECT_EQ(MEM_free(held), 1);
    EXPECT_EQ(MEM_largestfree(), initial);
    EXPECT_EQ(free_count(0), 1);
    EXPECT_EQ(MEM_checkheap(0), 2);
    MEM_destroyheap(1);
    MEM_destroyheap(0);
    MEM_defaultmemory = saved;
}

TEST(Pages, SizeIsRoundedToWholePages) {
    size_t size = 1;
    void* p = MEM_pagealloc(&size);
    ASSERT_NE(p, nullptr);
    EXPECT_GE(size, 4096u);
    // A request for 1 byte becomes a single page, and a page size has exactly one bit set.
    EXPECT_EQ(size & (size - 1), 0u);
    static_cast<char*>(p)[size - 1] = 1;
    EXPECT_EQ(MEM_isreadable(p, size, 1), 1);
    MEM_pagefree(p);
    EXPECT_EQ(MEM_isreadable(nullptr, 4, 0), 0);
    EXPECT_GT(SYS_totalphys(), 16000000u);
    EXPECT_GT(SYS_availpagefile(), 0u);  // the figures move between calls: no comparison
    EXPECT_LE(SYS_unlockedphys(), SYS_totalphys());
}

}  // namespace
