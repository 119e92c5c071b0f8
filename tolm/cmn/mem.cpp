#include "tolm/cmn/mem.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "tolm/cmn/abort.h"
#include "tolm/cmn/print.h"
#include "tolm/pc/cpu.h"
#include "tolm/pc/thread.h"

MEM_Heap* MEM_heaps[MEM_MAXHEAPS];
uint32_t MEM_defaultflags = 0;
void* MEM_defaultmemory = nullptr;
MEM_OutOfMemoryHook MEM_outofmemoryhook = nullptr;

namespace {

constexpr int64_t H = sizeof(MEM_Block);
constexpr int32_t kSentinelSize = 0x7FFFFFFF;
constexpr int32_t kMinSize = 8;
constexpr char kEndMark[4] = {'B', 'E', 'N', 'D'};
// Room kept behind each guard block for its tail (end marker and name).
constexpr int64_t kGuardTail = 32;

char* data_of(MEM_Block* b) { return reinterpret_cast<char*>(b + 1); }
MEM_Block* header_of(const void* p) { return static_cast<MEM_Block*>(const_cast<void*>(p)) - 1; }
MEM_FreeLinks* links(MEM_Block* b) { return reinterpret_cast<MEM_FreeLinks*>(b + 1); }
MEM_Block* sentinel(MEM_Heap* heap) { return &heap->sentinel.header; }

void set_tag(MEM_Block* b, const char* tag) {
    b->tag[0] = tag[0];
    b->tag[1] = tag[1];
}
bool has_tag(const MEM_Block* b, const char* tag) { return b->tag[0] == tag[0] && b->tag[1] == tag[1]; }

uintptr_t addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }
uintptr_t align_up(uintptr_t v, uintptr_t a) { return (v + a - 1) & ~(a - 1); }
uintptr_t align_down(uintptr_t v, uintptr_t a) { return v & ~(a - 1); }

int64_t distance(const void* from, const void* to) { return static_cast<int64_t>(addr(to) - addr(from)); }

struct HeapGuard {
    MEM_Heap* heap;
    explicit HeapGuard(MEM_Heap* h) : heap(h) {
        if (heap->lock) LOCK_enter(heap->lock);
    }
    ~HeapGuard() {
        if (heap->lock) LOCK_leave(heap->lock);
    }
};

int64_t overhead(const MEM_Heap* heap, const char* name) {
    int64_t o = heap->extra;
    if (heap->flags & MEM_ENDMARK) o += sizeof kEndMark;
    if ((heap->flags & MEM_NAMED) && name) o += static_cast<int64_t>(std::strlen(name)) + 1;
    return o;
}

// Data bytes a block reserves: header and data together fill a multiple of the alignment.
// A block must hold the free-list links once it is freed, which on 64-bit is more than
// the smallest size a caller may ask for.
int64_t need_for(const MEM_Heap* heap, int64_t size, int64_t o) {
    if (size < kMinSize) size = kMinSize;
    int64_t reserve = std::max<int64_t>(size + o, sizeof(MEM_FreeLinks));
    return static_cast<int64_t>(align_up(static_cast<uintptr_t>(reserve + H), heap->alignment)) - H;
}

const char* stored_name(MEM_Block* b) {
    if (!(b->flags & MEM_NAMED)) return nullptr;
    MEM_Heap* heap = MEM_heaps[b->flags & MEM_HEAPMASK];
    int64_t skip = (b->flags & MEM_ENDMARK ? 4 : 0) + (heap ? heap->extra : 0);
    return data_of(b) + b->size + skip;
}

void write_tail(MEM_Heap* heap, MEM_Block* b, const char* name) {
    char* t = data_of(b) + b->size;
    if (heap->flags & MEM_ENDMARK) {
        std::memcpy(t, kEndMark, sizeof kEndMark);
        t += sizeof kEndMark;
    }
    t += heap->extra;
    if ((b->flags & MEM_NAMED) && name) std::memcpy(t, name, std::strlen(name) + 1);
}

// Free blocks by address, summarised per fixed chunk of the heap's range: each chunk keeps
// its lowest free block and the largest free size starting in it, and each group of
// kGroup chunks the largest of those. A placement scans the summaries from the chosen end
// and walks the few free blocks of one chunk, so it finds the block a walk of the whole
// free list would choose.
class FreeIndex {
  public:
    void reset(const MEM_Heap* heap, MEM_Block* listend) {
        s = listend;
        lo = addr(heap->base);
        const uintptr_t range = addr(heap->end) - lo + 1;
        shift = kMinShift;
        while ((range >> shift) >= kMaxChunks) ++shift;
        // Whole groups, and a whole number of 4-wide steps of groups for the scans.
        const size_t chunks = align_up((range >> shift) + 1, kGroup * 4);
        first.assign(chunks, nullptr);
        most.assign(chunks, kEmpty);
        groupmost.assign(chunks / kGroup, kEmpty);
    }

    // b is on the free list with its size set.
    void insert(MEM_Block* b) {
        const size_t c = chunk(b);
        if (!first[c] || addr(b) < addr(first[c])) first[c] = b;
        raise(c, b->size);
    }

    // b has left the free list; after is the block that followed it there.
    void erase(MEM_Block* b, MEM_Block* after) {
        const size_t c = chunk(b);
        if (first[c] == b) first[c] = in_chunk(after, c) ? after : nullptr;
        if (b->size >= most[c]) refresh(c);
    }

    // b's size changed in place.
    void resize(MEM_Block* b) {
        const size_t c = chunk(b);
        if (b->size >= most[c])
            raise(c, b->size);
        else
            refresh(c);
    }

    // `to` has taken the place of `from` on the free list, with no other free block
    // between them; from's header is untouched yet.
    void replace(MEM_Block* from, MEM_Block* to) {
        const size_t cf = chunk(from), ct = chunk(to);
        if (cf == ct) {
            if (first[cf] == from) first[cf] = to;
        } else if (addr(to) > addr(from)) {
            if (first[cf] == from) first[cf] = nullptr;
            first[ct] = to;
        } else {
            if (!first[ct]) first[ct] = to;
            if (first[cf] == from) {
                MEM_Block* after = links(to)->fnext;
                first[cf] = in_chunk(after, cf) ? after : nullptr;
            }
        }
        // from's size is still its free size: below the chunk's largest it leaves that be.
        if (from->size >= most[cf]) refresh(cf);
        raise(ct, to->size);
    }

    // The free block just below b (b not yet on the list), or the list's end.
    MEM_Block* below(const MEM_Block* b) const {
        const size_t c = chunk(b);
        MEM_Block* above = first[c];
        if (above) {
            while (above != s && addr(above) < addr(b)) above = links(above)->fnext;
        } else {
            const ptrdiff_t n = upward(c + 1, 0);
            above = n < 0 ? s : first[static_cast<size_t>(n)];
        }
        return links(above)->fprev;
    }

    // The lowest (or, from the top, the highest) block of at least need bytes.
    MEM_Block* fit(int64_t need, bool top) const {
        if (need > INT32_MAX) return nullptr;
        const auto want = static_cast<int32_t>(need);
        const ptrdiff_t n = top ? downward(first.size() - 1, want) : upward(0, want);
        if (n < 0) return nullptr;
        const auto c = static_cast<size_t>(n);
        MEM_Block* found = nullptr;
        for (MEM_Block* b = first[c]; in_chunk(b, c); b = links(b)->fnext) {
            if (b->size < want) continue;
            found = b;
            if (!top) break;
        }
        return found;
    }

    int32_t largest() const { return std::max(0, *std::max_element(groupmost.begin(), groupmost.end())); }

  private:
    static constexpr size_t kGroup = 64;
    static constexpr size_t kMaxChunks = 4096;
    static constexpr unsigned kMinShift = 6;
    static constexpr int32_t kEmpty = -1;

    MEM_Block* s = nullptr;
    uintptr_t lo = 0;
    unsigned shift = kMinShift;
    std::vector<MEM_Block*> first;
    std::vector<int32_t> most;
    std::vector<int32_t> groupmost;

    size_t chunk(const MEM_Block* b) const { return (addr(b) - lo) >> shift; }
    bool in_chunk(const MEM_Block* b, size_t c) const { return b && b != s && chunk(b) == c; }

    void raise(size_t c, int32_t size) {
        if (size <= most[c]) return;
        most[c] = size;
        int32_t& g = groupmost[c / kGroup];
        g = std::max(g, size);
    }

    void refresh(size_t c) {
        int32_t m = kEmpty;
        for (MEM_Block* b = first[c]; in_chunk(b, c); b = links(b)->fnext) m = std::max(m, b->size);
        const int32_t was = most[c];
        if (m == was) return;
        most[c] = m;
        // The group's largest changes only when it rises or when this chunk held it.
        int32_t& g = groupmost[c / kGroup];
        if (m > g) {
            g = m;
        } else if (was == g) {
            const int32_t* row = most.data() + c / kGroup * kGroup;
            g = *std::max_element(row, row + kGroup);
        }
    }

    // The first entry in [from, end) of at least want, or -1; end is a multiple of 4.
    static ptrdiff_t first_at_least(const int32_t* v, size_t from, size_t end, int32_t want) {
        const __m128i below = _mm_set1_epi32(want - 1);
        unsigned keep = ~0u << (from & 3);
        for (size_t i = from & ~size_t{3}; i < end; i += 4, keep = ~0u) {
            const unsigned m = keep & hits(v + i, below);
            if (m) return static_cast<ptrdiff_t>(i) + std::countr_zero(m);
        }
        return -1;
    }
    // The last entry in [begin, from] of at least want, or -1; begin is a multiple of 4.
    static ptrdiff_t last_at_least(const int32_t* v, size_t begin, size_t from, int32_t want) {
        const __m128i below = _mm_set1_epi32(want - 1);
        unsigned keep = (2u << (from & 3)) - 1;
        for (size_t i = from & ~size_t{3};; i -= 4, keep = ~0u) {
            const unsigned m = keep & hits(v + i, below);
            if (m) return static_cast<ptrdiff_t>(i) + 31 - std::countl_zero(m);
            if (i == begin) return -1;
        }
    }
    // One bit for each of four entries above `below`.
    static unsigned hits(const int32_t* v, __m128i below) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v));
        return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(x, below))));
    }

    // The lowest chunk at or after c holding a free block of at least want bytes, or -1.
    ptrdiff_t upward(size_t c, int32_t want) const {
        if (c >= most.size()) return -1;
        // From a group's first chunk the group's own summary says whether to look inside.
        size_t g = c / kGroup;
        if (c % kGroup != 0) {
            const ptrdiff_t n = first_at_least(most.data(), c, (g + 1) * kGroup, want);
            if (n >= 0) return n;
            ++g;
        }
        const ptrdiff_t h = first_at_least(groupmost.data(), g, groupmost.size(), want);
        if (h < 0) return -1;
        const size_t start = static_cast<size_t>(h) * kGroup;
        return first_at_least(most.data(), start, start + kGroup, want);
    }

    // The highest chunk at or before c holding a free block of at least want bytes, or -1.
    ptrdiff_t downward(size_t c, int32_t want) const {
        size_t g = c / kGroup;
        if (c % kGroup != kGroup - 1) {
            const ptrdiff_t n = last_at_least(most.data(), g * kGroup, c, want);
            if (n >= 0 || g == 0) return n;
            --g;
        }
        const ptrdiff_t h = last_at_least(groupmost.data(), 0, g, want);
        if (h < 0) return -1;
        const size_t start = static_cast<size_t>(h) * kGroup;
        return last_at_least(most.data(), start, start + kGroup - 1, want);
    }
};

// One index per heap record; heap 1 shares heap 0's. Set up before any code runs and
// never destroyed: blocks may be freed from other objects' constructors and destructors.
union IndexStore {
    FreeIndex all[MEM_MAXHEAPS];
    constexpr IndexStore() : all{} {}
    ~IndexStore() {}
};
constinit IndexStore indexes;

FreeIndex& index_of(const MEM_Heap* heap) { return indexes.all[heap->flags & MEM_HEAPMASK]; }

void unlink_free(MEM_Heap* heap, MEM_Block* b) {
    MEM_FreeLinks* l = links(b);
    links(l->fprev)->fnext = l->fnext;
    links(l->fnext)->fprev = l->fprev;
    index_of(heap).erase(b, l->fnext);
}

void link_free(MEM_Block* b, MEM_Block* before, MEM_Block* after) {
    links(b)->fprev = before;
    links(b)->fnext = after;
    links(before)->fnext = b;
    links(after)->fprev = b;
}

void mark_free(MEM_Heap* heap, MEM_Block* b) {
    set_tag(b, "FB");
    b->flags = static_cast<uint16_t>((heap->flags & MEM_HEAPMASK) | MEM_FREEBIT);
    b->size = static_cast<int32_t>(distance(data_of(b), b->next));
}

// Address-ordered insertion after the nearest free block below.
void insert_free(MEM_Heap* heap, MEM_Block* b) {
    FreeIndex& index = index_of(heap);
    MEM_Block* before = index.below(b);
    link_free(b, before, links(before)->fnext);
    mark_free(heap, b);
    index.insert(b);
}

// Makes a block at `at` between b and b's next block.
MEM_Block* carve(MEM_Block* b, char* at) {
    auto* nb = reinterpret_cast<MEM_Block*>(at);
    nb->next = b->next;
    nb->prev = b;
    if (b->next) b->next->prev = nb;
    b->next = nb;
    return nb;
}

MEM_Block* search(MEM_Heap* heap, int64_t need, uint32_t flags) {
    const FreeIndex& index = index_of(heap);
    // The largest block, the first of equals met from the chosen end.
    if (flags & MEM_LARGEST) need = std::max<int64_t>(need, index.largest());
    return index.fit(need, flags & MEM_TOP);
}

// Takes a used block of need bytes out of the free block b.
MEM_Block* take(MEM_Heap* heap, MEM_Block* b, int64_t need, uint32_t flags) {
    int64_t size = b->size;
    if (size - need > MEM_SPLIT) {
        if (flags & MEM_TOP) {
            // The lower part stays free in its place on the list.
            int64_t offset =
                static_cast<int64_t>(align_down(static_cast<uintptr_t>(size - need), heap->alignment));
            if (offset >= H + static_cast<int64_t>(sizeof(MEM_FreeLinks))) {
                MEM_Block* used = carve(b, reinterpret_cast<char*>(b) + offset);
                b->size = static_cast<int32_t>(distance(data_of(b), used));
                index_of(heap).resize(b);
                return used;
            }
        } else {
            // The remainder takes b's place on the free list, which keeps the address order.
            MEM_FreeLinks l = *links(b);
            MEM_Block* rest = carve(b, data_of(b) + need);
            link_free(rest, l.fprev, l.fnext);
            mark_free(heap, rest);
            index_of(heap).replace(b, rest);
            return b;
        }
    }
    unlink_free(heap, b);
    return b;
}

MEM_Heap* heap_of_block(const MEM_Block* b) { return MEM_heaps[b->flags & MEM_HEAPMASK]; }

}  // namespace

void* MEM_alloc(const char* name, int32_t size, uint32_t flags) {
    MEM_Heap* heap = MEM_heaps[flags & MEM_HEAPMASK];
    if (!heap || size < 0) return nullptr;
    for (;;) {
        MEM_Block* used = nullptr;
        {
            HeapGuard guard(heap);
            int64_t need = need_for(heap, size, overhead(heap, name));
            if (MEM_Block* b = search(heap, need, flags)) {
                used = take(heap, b, need, flags);
                set_tag(used, "MB");
                uint32_t f = (flags & 0x00FF) | (heap->flags & 0x0700);
                if (!name) f &= ~uint32_t{MEM_NAMED};
                used->flags = static_cast<uint16_t>(f);
                used->size = size;
                write_tail(heap, used, name);
                return data_of(used);
            }
            // The hook runs under the heap's lock, as the allocator's callers expect.
            if (!MEM_outofmemoryhook || MEM_outofmemoryhook(name, size, flags) != 1) return nullptr;
        }
    }
}

void* MEM_reserve(const char* name, int32_t size, uint32_t flags) { return MEM_alloc(name, size, flags); }

int MEM_free(void* pointer) {
    if (!pointer) return 1;
    MEM_Block* b = header_of(pointer);
    MEM_Heap* heap = heap_of_block(b);
    HeapGuard guard(heap);
    // A free block below keeps its place on the free list and grows; else a free block
    // above gives its place to this one. The list ends as an address-ordered insert leaves it.
    MEM_Block* placed = nullptr;
    if (b->prev && (b->prev->flags & MEM_FREEBIT)) {
        MEM_Block* prev = b->prev;
        prev->next = b->next;
        b->next->prev = prev;
        set_tag(b, "\0\0");
        b = prev;
        placed = prev;
    }
    MEM_Block* next = b->next;
    if (next && (next->flags & MEM_FREEBIT)) {
        if (placed) {
            unlink_free(heap, next);
        } else {
            const MEM_FreeLinks l = *links(next);
            link_free(b, l.fprev, l.fnext);
            index_of(heap).replace(next, b);
            placed = b;
        }
        b->next = next->next;
        next->next->prev = b;
        set_tag(next, "\0\0");
    }
    if (!placed) {
        insert_free(heap, b);
        return 1;
    }
    mark_free(heap, b);
    index_of(heap).resize(b);
    return 1;
}

int32_t MEM_resize(void* pointer, int32_t size) {
    MEM_Block* b = header_of(pointer);
    MEM_Heap* heap = heap_of_block(b);
    HeapGuard guard(heap);
    MEM_Block* next = b->next;
    if (next->flags & MEM_FREEBIT) {
        unlink_free(heap, next);
        b->next = next->next;
        next->next->prev = b;
        set_tag(next, "\0\0");
    }
    int64_t asked = size;
    if (size == -1)
        asked = 0x40000000;
    else if (size < 0)
        asked = b->size;  // no meaning: the block keeps its size
    else if (size < kMinSize)
        asked = kMinSize;
    const char* name = stored_name(b);
    int64_t o = overhead(heap, name);
    int64_t room = distance(data_of(b), b->next);
    int64_t need = need_for(heap, asked, o);
    if (need > room) {
        need = room;
        asked = room - o;
    }
    std::memmove(data_of(b) + asked, data_of(b) + b->size, static_cast<size_t>(o));
    b->size = static_cast<int32_t>(asked);
    if (room - need > MEM_SPLIT) insert_free(heap, carve(b, data_of(b) + need));
    return b->size;
}

int32_t MEM_size(const void* pointer) { return header_of(pointer)->size; }
uint16_t MEM_flags(const void* pointer) { return header_of(pointer)->flags; }
const char* MEM_name(const void* pointer) { return stored_name(header_of(pointer)); }

int32_t MEM_heapextra(uint32_t flags) {
    MEM_Heap* heap = MEM_heaps[flags & MEM_HEAPMASK];
    return heap ? static_cast<int32_t>(heap->extra) : 0;
}

int32_t MEM_overhead(const char* name, uint32_t flags) {
    MEM_Heap* heap = MEM_heaps[flags & MEM_HEAPMASK];
    return heap ? static_cast<int32_t>(overhead(heap, name)) : 0;
}

int32_t MEM_createheap(int number, const char* name, void* base, size_t size, uint32_t alignment,
                       uint32_t firstalign, uint32_t extra, int endmarkers, int names, int lock) {
    if (number < 0 || number >= MEM_MAXHEAPS || !base) return 0;
    // Headers hold pointers: blocks are never aligned below them.
    uint32_t a = alignment < alignof(MEM_Block) ? alignof(MEM_Block) : alignment;
    if (a & (a - 1)) return 0;
    uint32_t f = firstalign < a ? a : firstalign;
    if (f & (f - 1)) return 0;
    if (size > 0x7FFF0000u) size = 0x7FFF0000u;  // block sizes are 32-bit
    uintptr_t start = align_up(addr(base), alignof(MEM_Block));
    uintptr_t limit = addr(base) + size;
    constexpr int64_t R = sizeof(MEM_Heap);
    uintptr_t freedata = align_up(start + extra + 2 * H + R + kGuardTail, f);
    uintptr_t required = (freedata - start) + MEM_SPLIT + H + extra + kGuardTail + a;
    if (limit < start || limit - start < required) return 0;
    uintptr_t highdata = align_down(limit - extra - kGuardTail, a);
    if (highdata < freedata + MEM_SPLIT + H) return 0;

    auto* low = reinterpret_cast<MEM_Block*>(start);
    auto* freeblock = reinterpret_cast<MEM_Block*>(freedata - H);
    auto* high = reinterpret_cast<MEM_Block*>(highdata - H);
    auto* heap = new (data_of(low)) MEM_Heap{};
    std::strncpy(heap->name, name ? name : "", sizeof heap->name - 1);
    heap->base = low;
    heap->end = high;
    heap->alignment = a;
    heap->firstalign = f;
    heap->extra = extra;
    heap->flags = static_cast<uint32_t>(number) | (names ? MEM_NAMED : 0u) | (endmarkers ? MEM_ENDMARK : 0u);
    MEM_Block* s = sentinel(heap);
    set_tag(s, "SB");
    s->flags = static_cast<uint16_t>(MEM_GUARD | number);
    s->size = kSentinelSize;
    links(s)->fnext = links(s)->fprev = s;

    *low = MEM_Block{{'M', 'B'},
                     static_cast<uint16_t>(heap->flags | MEM_GUARD),
                     static_cast<int32_t>(R),
                     freeblock,
                     nullptr};
    *freeblock = MEM_Block{{0, 0}, 0, 0, high, low};
    *high = MEM_Block{
        {'M', 'B'}, static_cast<uint16_t>(heap->flags | MEM_GUARD | MEM_TOP), 0, nullptr, freeblock};
    char guardname[16];
    std::snprintf(guardname, sizeof guardname, "%s LOW", heap->name);
    write_tail(heap, low, guardname);
    std::snprintf(guardname, sizeof guardname, "%s HIGH", heap->name);
    write_tail(heap, high, guardname);

    MEM_heaps[number] = heap;
    index_of(heap).reset(heap, s);
    insert_free(heap, freeblock);
    if (lock) heap->lock = LOCK_create();
    return freeblock->size;
}

int MEM_destroyheap(int number) {
    if (number < 0 || number >= MEM_MAXHEAPS || !MEM_heaps[number]) return 0;
    MEM_Heap* heap = MEM_heaps[number];
    MEM_heaps[number] = nullptr;
    // Heap 1 is another name for heap 0: the record stays while a slot still names it.
    for (MEM_Heap* other : MEM_heaps)
        if (other == heap) return 1;
    LOCK_destroy(heap->lock);
    std::memset(static_cast<void*>(heap), 0, sizeof *heap);
    return 1;
}

int MEM_newheapid() {
    for (int i = 1; i < MEM_MAXHEAPS; i++)
        if (!MEM_heaps[i]) return i;
    return MEM_MAXHEAPS;
}

void MEM_init() {
    for (auto& h : MEM_heaps) h = nullptr;
}

int32_t MEM_largestfreein(int number) {
    if (number < 0 || number >= MEM_MAXHEAPS || !MEM_heaps[number]) return 0;
    MEM_Block* s = sentinel(MEM_heaps[number]);
    int32_t largest = 0;
    for (MEM_Block* n = links(s)->fnext; n != s; n = links(n)->fnext)
        if (n->size > largest) largest = n->size;
    return largest;
}

int32_t MEM_largestfree() { return MEM_largestfreein(MEM_defaultflags & MEM_HEAPMASK); }

int32_t MEM_totalfree() {
    MEM_Heap* heap = MEM_heaps[MEM_defaultflags & MEM_HEAPMASK];
    if (!heap) return 0;
    MEM_Block* s = sentinel(heap);
    int64_t total = 0;
    for (MEM_Block* n = links(s)->fnext; n != s; n = links(n)->fnext) total += n->size;
    return total > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(total);
}

// A default heap the host made itself stays, whether its memory came through
// MEM_createdefault or straight to MEM_createheap: making heap 0 again would strand every
// block the old one has handed out.
void MEM_startup() {
    if (!MEM_defaultmemory && !MEM_heaps[0]) MEM_createdefaultsize(0x2000000);
}

int32_t MEM_createdefaultsize(size_t size) {
    SYS_atexit(MEM_releasedefault);
    MEM_defaultmemory = std::malloc(size);
    if (!MEM_defaultmemory) return 0;
    return MEM_createdefault(MEM_defaultmemory, size);
}

int32_t MEM_createdefault(void* base, size_t size) {
    int32_t result = MEM_createheap(0, "RAM", base, size, 8, 64, 0, 0, 0, 1);
    MEM_heaps[1] = MEM_heaps[0];
    if (!MEM_defaultmemory) MEM_defaultmemory = base;
    return result;
}

void MEM_releasedefault() {
    std::free(MEM_defaultmemory);
    MEM_defaultmemory = nullptr;
}

void* MEM_liballoc(size_t size) {
    if (size > 0x7FFFFFFF) return nullptr;
    return MEM_alloc(nullptr, static_cast<int32_t>(size), MEM_defaultflags);
}

void MEM_libfree(void* pointer) { MEM_free(pointer); }

namespace {

bool readable_header(const MEM_Heap* heap, const MEM_Block* b) {
    if (heap && addr(b) >= addr(heap) && addr(b) + H <= addr(heap) + sizeof *heap)
        return true;  // the sentinel
    if (heap && addr(b) >= addr(heap->base) && addr(b) <= addr(heap->end)) return true;
    return MEM_isreadable(b, H, 0) != 0;
}

}  // namespace

int MEM_checkblock(const void* header) {
    auto* b = static_cast<MEM_Block*>(const_cast<void*>(header));
    if (has_tag(b, "MB")) {
        if (!(b->flags & MEM_ENDMARK)) return 2;
        return std::memcmp(data_of(b) + b->size, kEndMark, sizeof kEndMark) == 0 ? 1 : 0;
    }
    if (has_tag(b, "FB")) {
        if (!(b->flags & MEM_FREEBIT)) return 0;
        MEM_Heap* heap = heap_of_block(b);
        MEM_FreeLinks* l = links(b);
        for (MEM_Block* n : {l->fnext, l->fprev}) {
            if (!n || !readable_header(heap, n)) return 0;
            if (!has_tag(n, "FB") && !has_tag(n, "SB")) return 0;
        }
        return 1;
    }
    if (has_tag(b, "SB")) return (b->flags & MEM_GUARD) ? 2 : 0;
    return 0;
}

int MEM_checkheap(int number) {
    if (number < 0 || number >= MEM_MAXHEAPS || !MEM_heaps[number]) return 0;
    MEM_Heap* heap = MEM_heaps[number];
    HeapGuard guard(heap);
    int result = 2;
    for (MEM_Block* b = heap->base; b; b = b->next) {
        // A damaged link would lead out of the heap: that is a damaged block too.
        if (addr(b) < addr(heap->base) || addr(b) > addr(heap->end)) return 0;
        if (b->next && addr(b->next) <= addr(b)) return 0;
        result = MEM_checkblock(b);
        if (result == 0) return 0;
    }
    return result;
}

int MEM_checkall() {
    int result = 2;
    for (int i = 0; i < MEM_MAXHEAPS; i++) {
        if (!MEM_heaps[i]) continue;
        result = MEM_checkheap(i);
        if (result == 0) return 0;
    }
    return result;
}

void MEM_dumpprintf(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    PRINT_printf(PRINT_ALERT, "%s", line);
}

void MEM_dump(int number, const char* lineformat, const char*) {
    if (number < 0 || number >= MEM_MAXHEAPS || !MEM_heaps[number]) return;
    MEM_Heap* heap = MEM_heaps[number];
    static const char* const rule = "================================================================\n";
    MEM_dumpprintf("\n%s", rule);
    MEM_dumpprintf("name          address        size        next type  crc sentinel\n");
    MEM_dumpprintf("----------------------------------------------------------------\n");
    int64_t total = 0;
    for (MEM_Block* b = heap->base; b; b = b->next) {
        const char* label = "";
        unsigned crc = 0;
        if (b->flags & MEM_FREEBIT) {
            label = "   SPACE ";
            total += b->size;
        } else {
            const char* stored = stored_name(b);
            if (stored) {
                size_t len = std::strlen(stored);
                label = len > 12 ? stored + len - 12 : stored;
            }
            if (!(b->flags & MEM_GUARD) && b->size > 0)
                crc = CRC_calc16(data_of(b), static_cast<size_t>(b->size)) & 0xFFFF;
        }
        int check = MEM_checkblock(b);
        const char* verdict = check == 0 ? "BAD" : check == 1 ? "ok" : "-";
        unsigned long next = b->next ? static_cast<unsigned long>(distance(b, b->next)) : 0ul;
        char line[512];
        std::snprintf(line, sizeof line, lineformat, label, static_cast<unsigned long>(addr(data_of(b))),
                      static_cast<unsigned long>(static_cast<uint32_t>(b->size)), next, unsigned{b->flags},
                      crc, verdict);
        MEM_dumpprintf("%s\n", line);
    }
    MEM_dumpprintf("\nTOTAL FREE MEMORY: %ld ($%08lx)\n", static_cast<long>(total),
                   static_cast<unsigned long>(total));
    MEM_dumpprintf("%s", rule);
}

void MEM_dumpheap(int number) { MEM_dump(number, "%-12s %08lx %11lu %11lu %04x %04x %3s", " %s.%d"); }

void MEM_dumpdefault() { MEM_dumpheap(MEM_defaultflags & MEM_HEAPMASK); }
