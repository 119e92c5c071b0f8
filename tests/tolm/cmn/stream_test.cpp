/*
 * Exercises the chunk stream from creation to destruction, first with requests from memory and
 * then with requests from files. Data is built as chunks whose bytes follow from a seed, queued as
 * a request, routed by the filters to taps, then taken with get and given back with release, which
 * makes room in the ring for more reading. Rings are kept at the minimum size so that long data
 * must stall, resume and wrap. Memory requests are copied during the calls themselves, while file
 * requests advance on their own, so those tests poll with a time limit. Misuse is checked through
 * the exact list of captured reports.
 */
#include "tolm/cmn/stream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/hostfs.h"
#include "tests/support/abortrecorder.h"
#include "tests/support/tempdir.h"
#include "tolm/patch2/pc/nfile.h"
#include "tolm/pc/file.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The first character of a tag is its lowest byte, which is what lets a mask of 0xFF test for the
// first letter alone.
constexpr uint32_t kData = STREAM_tag("DATA");
constexpr uint32_t kHead = STREAM_tag("HEAD");
constexpr uint32_t kEnd = STREAM_tag("ENDS");
constexpr uint32_t kOther = STREAM_tag("BXYZ");

// A chunk of `size` bytes in all whose data bytes count up from `seed`.
Bytes chunk(uint32_t tag, uint32_t size, uint8_t seed = 0) {
    // The size must be at least 8, since the tag and the size field are written without a check.
    // The size counts this header too, so chunk(kHead, 40, 1) has 32 data bytes running from 9 to
    // 40.
    Bytes b(size);
    std::memcpy(b.data(), &tag, 4);
    std::memcpy(b.data() + 4, &size, 4);
    for (uint32_t i = 8; i < size; ++i) b[i] = static_cast<uint8_t>(seed + i);
    return b;
}

// The two operands must be different vectors, because insert may not take its range from the
// vector it is growing.
Bytes& operator+=(Bytes& a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes operator+(Bytes a, const Bytes& b) { return a += b; }

// A copy of what matters in a chunk, so that it can be checked after the chunk has gone back to
// the ring.
struct Seen {
    uint32_t tag;
    uint32_t size;
    uint8_t seed;
    bool intact;
};

// Recovers the seed from the first data byte, which chunk wrote as seed + 8, and checks the rest
// against it. A chunk of 8 bytes has no data and reports seed 0 and intact. Sums wrap at 256 on
// both sides, so large chunks compare correctly.
Seen look(const STREAM_Chunk* c) {
    const auto* p = reinterpret_cast<const uint8_t*>(c);
    Seen s{c->tag, c->size, c->size > 8 ? static_cast<uint8_t>(p[8] - 8) : uint8_t{0}, true};
    for (uint32_t i = 8; i < c->size; ++i) s.intact &= p[i] == static_cast<uint8_t>(s.seed + i);
    return s;
}

// A stream in memory of its own with the smallest ring allowed.
class StreamTest : public ::testing::Test {
  protected:
    // The stream lives inside memory_, so a second call in the same test would pull the block away
    // from under the first stream. One byte more than the stated size is allocated to make up for
    // the shifted start.
    STREAM_Handle* make(int32_t requests = 4, int32_t filters = 1, int32_t taps = 1, int32_t extra = 0) {
        const int32_t size = STREAM_memsize(requests, filters, taps) + STREAM_MINRING + extra;
        memory_.assign(static_cast<size_t>(size) + 1, 0);
        // An odd start: the block must align itself.
        stream_ = STREAM_create(requests, filters, taps, memory_.data() + 1, size);
        return stream_;
    }
    void TearDown() override {
        // A test may leave no stream, or a block that no longer carries the magic. Destroy is
        // called only when the magic is still there, since a call on anything else would add a
        // report.
        if (stream_ && stream_->control && std::memcmp(stream_->control->magic, "STRM", 4) == 0)
            STREAM_destroy(stream_);
    }
    STREAM_Control* control() const { return stream_->control; }

    // Takes and releases everything the taps give until the stream ends.
    std::vector<Seen> drain(STREAM_Handle* tap) {
        // An idle stream with nothing queued already counts as ended, so the request has to be
        // queued before this is called. The guard turns a stream that never ends into a failed
        // check instead of a hang.
        std::vector<Seen> seen;
        for (int guard = 0; guard < 100000 && !STREAM_isendofstream(tap); ++guard) {
            STREAM_Chunk* c = STREAM_get(tap);
            if (!c) break;
            // The chunk is examined before its release, because afterwards its place in the ring
            // may be filled with new data.
            seen.push_back(look(c));
            STREAM_release(tap, c);
        }
        return seen;
    }

    // Reports pile up until clear is called. Tests compare the whole list, so one that provokes
    // reports has to clear them before its next check.
    AbortCapture capture_;
    Bytes memory_;
    STREAM_Handle* stream_ = nullptr;
};

TEST_F(StreamTest, CreateChecksItsArgumentsInOrder) {
    // The size grows by exactly one record for each further request, filter or tap, so alignment
    // padding must not depend on the counts.
    EXPECT_EQ(STREAM_memsize(3, 1, 1) - STREAM_memsize(2, 1, 1), int32_t(sizeof(STREAM_Request)));
    EXPECT_EQ(STREAM_memsize(2, 3, 1) - STREAM_memsize(2, 1, 1), int32_t(2 * sizeof(STREAM_Filter)));
    EXPECT_EQ(STREAM_memsize(2, 2, 2) - STREAM_memsize(2, 2, 1), int32_t(sizeof(STREAM_Handle)));

    // Each row breaks one rule, except the last, which has both too many requests and too small a
    // buffer. The buffer is reported there, so its size is checked before the counts.
    struct Case {
        int32_t requests, filters, taps, shortby;
        const char* report;  // null: accepted
    } cases[] = {
        {256, 1, 1, 0, nullptr},
        {257, 1, 1, 0, "STREAM_create - too many requests (257)\n"},
        {2, 16, 16, 0, nullptr},
        {1, 1, 1, 0, "STREAM_create - a minimum of two requests is required\n"},
        {2, 0, 1, 0, "STREAM_create - invalid number of filters (0)\n"},
        {2, 17, 1, 0, "STREAM_create - invalid number of filters (17)\n"},
        {2, 3, 4, 0, "STREAM_create - invalid number of taps (4)\n"},
        {2, 3, 0, 0, "STREAM_create - invalid number of taps (0)\n"},
        {2, 1, 1, 1, "STREAM_create - stream buffer too small\n"},
        {300, 1, 1, 1, "STREAM_create - stream buffer too small\n"},
    };
    for (const Case& k : cases) {
        AbortCapture::clear();
        // With shortby 0 this is the least that create accepts; one byte less is refused.
        const int32_t size = STREAM_memsize(k.requests, k.filters, k.taps) + STREAM_MINRING - k.shortby;
        Bytes memory(static_cast<size_t>(size));
        STREAM_Handle* h = STREAM_create(k.requests, k.filters, k.taps, memory.data(), size);
        if (!k.report) {
            ASSERT_NE(h, nullptr) << k.requests;
            EXPECT_TRUE(AbortCapture::reports().empty());
            // Even after the ring start has been aligned to 32 bytes, the minimum must remain, so
            // memsize has to allow for the alignment loss.
            EXPECT_GE(STREAM_buffersize(h), STREAM_MINRING);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(h->control->ring) % 32, 0u);
            EXPECT_EQ(h->control->ringend, memory.data() + size);
            EXPECT_EQ(STREAM_tapnum(STREAM_taphandle(h, k.taps)), k.taps);
            STREAM_destroy(h);
        } else {
            EXPECT_EQ(h, nullptr) << k.report;
            EXPECT_EQ(AbortCapture::reports(), std::vector<std::string>{k.report});
        }
    }
    AbortCapture::clear();
    EXPECT_EQ(STREAM_get(nullptr), nullptr);
    Bytes junk(64, 0);
    // The zeroed block does not carry the magic, so this handle is refused although its pointer is
    // not null.
    STREAM_Handle fake{reinterpret_cast<STREAM_Control*>(junk.data()), 1, 0, nullptr};
    EXPECT_EQ(STREAM_state(&fake), 0);
    EXPECT_EQ(AbortCapture::reports(), (std::vector<std::string>{"STREAM_get - invalid stream handle\n",
                                                                 "STREAM_state - invalid stream handle\n"}));
}

TEST_F(StreamTest, DefaultFiltersSendEverythingToTapOneInOrder) {
    STREAM_Handle* h = make();
    Bytes data = chunk(kHead, 40, 1);
    data += chunk(kData, 8);  // no data bytes at all
    data += chunk(kData, 1000, 3);
    data += chunk(kEnd, 16, 4);
    // Nothing has been queued yet, and an idle, empty stream counts as ended.
    EXPECT_EQ(STREAM_isendofstream(h), 1);
    const int32_t id = STREAM_queuemem(h, data.data(), int32_t(data.size()), kEnd);
    ASSERT_NE(id, 0);
    EXPECT_EQ(STREAM_state(h), STREAM_IDLE);  // a memory request is copied at once
    // The four chunks add up to 40 + 8 + 1000 + 16 = 1064 bytes, headers included.
    EXPECT_EQ(STREAM_gettable(h), 1064);
    EXPECT_EQ(STREAM_bufferusage(h), 1064);
    EXPECT_EQ(STREAM_taprequestid(h), id);
    EXPECT_EQ(STREAM_requeststate(h, id), STREAM_REQFINISHED);
    EXPECT_EQ(STREAM_isendofstream(h), 0);

    STREAM_Chunk* first = STREAM_get(h);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->size, 40u);  // the tap number is gone from the size
    // Taking a chunk lowers what the tap can still give, but its 40 bytes stay occupied until the
    // release below.
    EXPECT_EQ(STREAM_gettable(h), 1024);
    EXPECT_EQ(STREAM_bufferusage(h), 1064);  // taken is still in use
    STREAM_release(h, first);
    EXPECT_EQ(STREAM_bufferusage(h), 1024);

    const std::vector<Seen> rest = drain(h);
    ASSERT_EQ(rest.size(), 3u);
    EXPECT_EQ(rest[0].tag, kData);
    EXPECT_EQ(rest[0].size, 8u);
    EXPECT_EQ(rest[1].size, 1000u);
    EXPECT_TRUE(rest[1].intact);
    EXPECT_EQ(rest[2].tag, kEnd);
    EXPECT_EQ(STREAM_isendofstream(h), 1);
    EXPECT_EQ(STREAM_bufferusage(h), 0);
    EXPECT_EQ(STREAM_taprequestid(h), 0);
    EXPECT_TRUE(AbortCapture::reports().empty());
}

TEST_F(StreamTest, FiltersRouteByMaskToTapsDropAndAbort) {
    // Four rows, of which the last is the catch-all. The three before it each match when the tag
    // under the mask equals the given value.
    STREAM_Handle* h = make(4, 4, 3);
    STREAM_Handle* two = STREAM_taphandle(h, 2);
    STREAM_Handle* three = STREAM_taphandle(h, 3);
    STREAM_setfilter(h, 1, 0xFFFFFFFF, kHead, 2);                // exactly one tag
    STREAM_setfilter(h, 2, 0x000000FF, 'B', 3);                  // any tag starting with B
    STREAM_setfilter(h, 3, 0xFFFFFFFF, STREAM_tag("DROP"), -1);  // dropped unseen
    EXPECT_TRUE(AbortCapture::reports().empty());

    // Misuse of the rows.
    STREAM_setfilter(h, 0, 0, 0, 1);
    STREAM_setfilter(h, 5, 0, 0, 1);
    STREAM_setfilter(h, 4, 1, 0, 1);
    STREAM_setfilter(h, 4, 0, 0, 4);
    STREAM_setfilter(h, 4, 0, 0, -3);
    STREAM_taphandle(h, 4);
    EXPECT_EQ(AbortCapture::reports(),
              (std::vector<std::string>{
                  "STREAM_setfilter - invalid filter number\n", "STREAM_setfilter - invalid filter number\n",
                  "STREAM_setfilter - last filter must be null\n", "STREAM_setfilter - invalid tap number\n",
                  "STREAM_setfilter - invalid tap number\n", "STREAM_taphandle - invalid tap number\n"}));
    AbortCapture::clear();

    // Chunks for different taps are interleaved, so the order seen later on each tap shows that
    // routing keeps the order of arrival.
    Bytes data = chunk(kData, 20, 1);
    data += chunk(kHead, 30, 2);
    data += chunk(STREAM_tag("DROP"), 50, 3);
    data += chunk(kOther, 60, 4);
    data += chunk(kHead, 70, 5);
    data += chunk(STREAM_tag("BEGN"), 80, 6);
    data += chunk(kData, 90, 7);
    data += chunk(STREAM_TAGRELEASED, 24, 8);  // a tag that looks like a mark is still data
    data += chunk(kEnd, 16, 9);
    ASSERT_NE(STREAM_queuemem(h, data.data(), int32_t(data.size()), kEnd), 0);
    EXPECT_EQ(STREAM_gettable(h), 20 + 90 + 24 + 16);
    EXPECT_EQ(STREAM_gettable(two), 100);
    EXPECT_EQ(STREAM_gettable(three), 140);
    // The input is 440 bytes long. The dropped chunk of 50 takes no room, which leaves 390.
    EXPECT_EQ(STREAM_bufferusage(h), 150 + 100 + 140);

    // Changing the filters needs an idle stream; this one is.
    STREAM_setfilter(h, 4, 0, 0, -2);
    EXPECT_TRUE(AbortCapture::reports().empty());

    auto tags = [](const std::vector<Seen>& seen) {
        std::vector<uint32_t> t;
        for (const Seen& s : seen) {
            EXPECT_TRUE(s.intact);
            t.push_back(s.tag);
        }
        return t;
    };
    // The taps are emptied in a different order from the one in which their chunks arrived, so a
    // tap must not depend on the others being drained first.
    EXPECT_EQ(tags(drain(three)), (std::vector<uint32_t>{kOther, STREAM_tag("BEGN")}));
    EXPECT_EQ(tags(drain(two)), (std::vector<uint32_t>{kHead, kHead}));
    EXPECT_EQ(tags(drain(h)), (std::vector<uint32_t>{kData, kData, STREAM_TAGRELEASED, kEnd}));
    EXPECT_EQ(STREAM_bufferusage(h), 0);

    // The catch-all now reports and drops what reaches it.
    const Bytes more = chunk(kData, 12) + chunk(kHead, 12);
    // The end tag is the head tag here, so the request closes with a chunk that goes to tap 2 and
    // never meets the catch-all.
    ASSERT_NE(STREAM_queuemem(h, more.data(), int32_t(more.size()), kHead), 0);
    EXPECT_EQ(AbortCapture::reports(), std::vector<std::string>{"STREAM - chunk received at abort tap\n"});
    EXPECT_EQ(STREAM_gettable(h), 0);
    EXPECT_EQ(STREAM_gettable(two), 12);
}

// Far more data than the ring holds, in chunks of uneven sizes.
Bytes long_stream(int count, uint32_t last) {
    Bytes data;
    for (int i = 0; i < count; ++i) {
        data +=
            chunk(i + 1 == count ? last : kData, 1500 + uint32_t(i * 397 % 2300), static_cast<uint8_t>(i));
    }
    return data;
}

TEST_F(StreamTest, SmallRingStallsResumesAndMovesChunksOverItsEnd) {
    STREAM_Handle* h = make();
    const Bytes data = long_stream(120, kEnd);
    const int32_t id = STREAM_queuemem(h, data.data(), int32_t(data.size()), kEnd);
    ASSERT_NE(id, 0);
    // The data is longer than the ring, so copying stops when the ring is full and the request
    // stays active.
    EXPECT_EQ(STREAM_state(h), STREAM_STALLED);
    EXPECT_EQ(STREAM_requeststate(h, id), STREAM_REQACTIVE);

    STREAM_Control* c = control();
    std::vector<Seen> seen;
    int straddled = 0;
    const uint8_t* previous_end = nullptr;
    for (int guard = 0; guard < 1000 && !STREAM_isendofstream(h); ++guard) {
        STREAM_Chunk* chunk = STREAM_get(h);
        // Each release lets the copy go on within the same call, so a stream that has not ended
        // must have a chunk ready.
        ASSERT_NE(chunk, nullptr) << "stalled with nothing to take";
        const auto* at = reinterpret_cast<const uint8_t*>(chunk);
        // A chunk at the ring start right after one that ended short of the ring end by
        // less than its own size was moved there.
        if (at == c->ring && previous_end && previous_end + chunk->size > c->ringend) ++straddled;
        previous_end = at + chunk->size;
        seen.push_back(look(chunk));
        STREAM_release(h, chunk);
    }
    ASSERT_EQ(seen.size(), 120u);
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_TRUE(seen[i].intact) << i;
        EXPECT_EQ(seen[i].seed, uint8_t(i)) << i;
        EXPECT_EQ(seen[i].size, 1500 + uint32_t(i * 397 % 2300)) << i;
    }
    // Without at least one such move the test would pass without having covered the wrap.
    EXPECT_GT(straddled, 0);
    EXPECT_EQ(STREAM_state(h), STREAM_IDLE);
    EXPECT_EQ(STREAM_bufferusage(h), 0);
    EXPECT_TRUE(AbortCapture::reports().empty());
}

TEST_F(StreamTest, ReleasingTwiceOrForeignChunksIsReported) {
    STREAM_Handle* h = make();
    const Bytes data = chunk(kData, 100) + chunk(kEnd, 8);
    ASSERT_NE(STREAM_queuemem(h, data.data(), int32_t(data.size()), kEnd), 0);
    STREAM_Chunk* c = STREAM_get(h);
    ASSERT_NE(c, nullptr);
    STREAM_release(h, c);
    EXPECT_EQ(STREAM_bufferusage(h), 8);
    // Only the end chunk of 8 bytes is still in use. Neither this second release nor the foreign
    // ones may change that number.
    STREAM_release(h, c);
    STREAM_Chunk outside{kData, 8};
    STREAM_release(h, &outside);
    // This address lies inside the ring but beyond the last byte written, so a plain range check
    // on the ring would not be enough to refuse it.
    STREAM_release(h, reinterpret_cast<STREAM_Chunk*>(control()->ring + control()->writepos + 64));
    EXPECT_EQ(AbortCapture::reports(),
              (std::vector<std::string>{"STREAM_release - chunk has already been released\n",
                                        "STREAM_release - chunk does not belong to specified stream\n",
                                        "STREAM_release - chunk does not belong to specified stream\n"}));
    EXPECT_EQ(STREAM_bufferusage(h), 8);
}

TEST_F(StreamTest, EndTagsEndRequestsAndTheNextStartsBehindThem) {
    STREAM_Handle* h = make();
    const Bytes first = chunk(kData, 100, 1) + chunk(kEnd, 20, 2) + chunk(kData, 300, 3);
    const Bytes second = chunk(kHead, 40, 4) + chunk(kData, 50, 5);
    const int32_t a = STREAM_queuemem(h, first.data(), int32_t(first.size()), kEnd);
    const int32_t b = STREAM_queuemem(h, second.data(), int32_t(second.size()), kEnd);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_NE(a, b);
    // The low byte of an id is its slot in the request table and the part above it is at least 1.
    // An id is therefore never 0, the value that stands for a refused request.
    EXPECT_GE(uint32_t(a), 256u);
    EXPECT_EQ(STREAM_requeststate(h, a), STREAM_REQFINISHED);
    EXPECT_EQ(STREAM_requeststate(h, b), STREAM_REQFINISHED);
    // The bytes after the end tag were never routed, and b's data sits right behind it.
    EXPECT_EQ(STREAM_gettable(h), 100 + 20 + 40 + 50);
    // The first request ends after 100 + 20 bytes. Its remaining chunk of 300 gives up its room,
    // so the second request begins at 120.
    EXPECT_EQ(control()->requests[b & 0xFF].ringstart, 120);

    EXPECT_EQ(STREAM_taprequestid(h), a);
    const std::vector<Seen> got = drain(h);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[2].tag, kHead);

    // Size 0: exactly the chunks up to the end tag; what follows is never looked at.
    Bytes walked = chunk(kData, 30) + chunk(kHead, 9) + chunk(kEnd, 12) + Bytes{0, 0, 0, 0, 1, 0, 0, 0};
    const int32_t w = STREAM_queuemem(h, walked.data(), 0, kEnd);
    ASSERT_NE(w, 0);
    EXPECT_EQ(STREAM_taprequestid(h), w);
    EXPECT_EQ(STREAM_gettable(h), 51);
    EXPECT_EQ(drain(h).size(), 3u);
    EXPECT_TRUE(AbortCapture::reports().empty());
}

TEST_F(StreamTest, ChunkSizesThatCannotAdvanceAreInvalid) {
    STREAM_Handle* h = make();
    struct Case {
        uint32_t size;
        const char* report;
    } cases[] = {
        {0, "STREAM - invalid chunk (44 41 54 41 00 00 00 00)\n"},
        {7, "STREAM - invalid chunk (44 41 54 41 07 00 00 00)\n"},
        {STREAM_MAXCHUNK, "STREAM - invalid chunk (44 41 54 41 00 00 00 01)\n"},
    };
    for (const Case& k : cases) {
        AbortCapture::clear();
        Bytes bad = chunk(kData, 16);
        bad += chunk(kData, 16);
        // Offset 20 is the size field of the second chunk, since the first one takes 16 bytes. The
        // first therefore stays valid and is still delivered.
        std::memcpy(bad.data() + 20, &k.size, 4);
        bad += Bytes(64, 0);
        const Bytes good = chunk(kHead, 24) + chunk(kEnd, 8);
        const int32_t a = STREAM_queuemem(h, bad.data(), int32_t(bad.size()), kEnd);
        const int32_t b = STREAM_queuemem(h, good.data(), int32_t(good.size()), kEnd);
        EXPECT_EQ(AbortCapture::reports(), std::vector<std::string>{k.report});
        // The bad request stops at the bad chunk; the next one runs.
        EXPECT_EQ(STREAM_requeststate(h, a), STREAM_REQFINISHED);
        EXPECT_EQ(STREAM_requeststate(h, b), STREAM_REQFINISHED);
        const std::vector<Seen> seen = drain(h);
        // One good chunk from the bad request, followed by the two of the good one.
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(seen[1].tag, kHead);
        EXPECT_EQ(STREAM_state(h), STREAM_IDLE);

        // Walking a block of unknown size meets the same chunk and is refused.
        AbortCapture::clear();
        // With size 0 the block is walked before it is accepted, so nothing is queued and 0 comes
        // back. With a known size the same fault only ends the request while it is being read.
        EXPECT_EQ(STREAM_queuemem(h, bad.data(), 0, kEnd), 0);
        EXPECT_EQ(AbortCapture::reports(), std::vector<std::string>{k.report});
    }
}

TEST_F(StreamTest, RequestTableFillsAndCancelFreesAndRemoves) {
    STREAM_Handle* h = make(256);
    const Bytes data = long_stream(40, kEnd);
    std::vector<int32_t> ids;
    // All requests share one block longer than the ring. The first one stalls, which keeps the
    // other 255 waiting in the table.
    for (int i = 0; i < 256; ++i) ids.push_back(STREAM_queuemem(h, data.data(), int32_t(data.size()), kEnd));
    for (int32_t id : ids) ASSERT_NE(id, 0);
    // A full table is an ordinary refusal: 0 is returned and nothing is reported.
    EXPECT_EQ(STREAM_queuemem(h, data.data(), int32_t(data.size()), kEnd), 0);
    EXPECT_EQ(STREAM_queuefile(h, "x", 0, kEnd), 0);
    EXPECT_EQ(STREAM_state(h), STREAM_STALLED);
    EXPECT_EQ(STREAM_requeststate(h, ids[0]), STREAM_REQACTIVE);
    EXPECT_EQ(STREAM_requeststate(h, ids[1]), STREAM_REQQUEUED);

    // A queued request is freed at once and its slot serves again under a new id.
    STREAM_cancelrequest(h, ids[5]);
    EXPECT_EQ(STREAM_requeststate(h, ids[5]), 0);
    const int32_t again = STREAM_queuemem(h, data.data(), int32_t(data.size()), kEnd);
    // The slot in the low byte is the same but the id differs, so the old id cannot be mistaken
    // for the new request.
    EXPECT_EQ(again & 0xFF, ids[5] & 0xFF);
    EXPECT_NE(again, ids[5]);

    // Cancelling the request being read takes its chunks off the tap and moves on.
    EXPECT_GT(STREAM_gettable(h), 0);
    // One chunk is kept in hand across the cancel, since that is what stops the request from being
    // freed at once.
    STREAM_Chunk* held = STREAM_get(h);
    ASSERT_NE(held, nullptr);
    STREAM_cancelrequest(h, ids[0]);
    EXPECT_EQ(STREAM_requeststate(h, ids[0]), STREAM_REQCANCELLED);
    EXPECT_EQ(STREAM_requeststate(h, ids[1]), STREAM_REQACTIVE);
    EXPECT_EQ(STREAM_gettable(h), 0);
    // The taken chunk stays the consumer's until it gives it back; then the ring is free
    // for the next request.
    EXPECT_EQ(STREAM_bufferusage(h), int32_t(held->size));
    STREAM_release(h, held);
    EXPECT_EQ(STREAM_taprequestid(h), ids[1]);
    // Once its last chunk is back, the cancelled request is forgotten, and its id gives state 0.
    EXPECT_EQ(STREAM_requeststate(h, ids[0]), 0);
    EXPECT_TRUE(AbortCapture::reports().empty());

    // Names that do not fit a request are refused.
    EXPECT_EQ(STREAM_queuefile(h, std::string(STREAM_NAMESIZE, 'n').c_str(), 0, kEnd), 0);

    STREAM_kill(h);
    // Unlike a single cancel, this clears the active request, the queue and the waiting chunks
    // together, and old ids become unknown.
    EXPECT_EQ(STREAM_state(h), STREAM_IDLE);
    EXPECT_EQ(STREAM_gettable(h), 0);
    EXPECT_EQ(STREAM_bufferusage(h), 0);
    EXPECT_EQ(STREAM_isendofstream(h), 1);
    EXPECT_EQ(STREAM_requeststate(h, ids[200]), 0);

    // After a kill the stream takes new work.
    const Bytes small = chunk(kData, 64, 9) + chunk(kEnd, 8);
    const int32_t fresh = STREAM_queuemem(h, small.data(), int32_t(small.size()), kEnd);
    ASSERT_NE(fresh, 0);
    const std::vector<Seen> seen = drain(h);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].seed, 9);
}

TEST_F(StreamTest, GreedyStateFollowsUsageAcrossTheLevel) {
    STREAM_Handle* h = make();
    STREAM_Control* c = control();
    EXPECT_EQ(c->greedystate, 0);
    // The state is worked out again as soon as the level changes, without waiting for data to
    // move.
    STREAM_setgreedylevel(h, 5000);  // usage 0 is below it now: greedy
    EXPECT_EQ(c->greedystate, 1);
    const Bytes data = long_stream(30, kEnd);
    ASSERT_NE(STREAM_queuemem(h, data.data(), int32_t(data.size()), kEnd), 0);
    EXPECT_GE(STREAM_bufferusage(h), 5000);
    EXPECT_EQ(c->greedystate, 0);  // the ring filled past the level
    while (STREAM_bufferusage(h) >= 5000) {
        STREAM_Chunk* chunk = STREAM_get(h);
        ASSERT_NE(chunk, nullptr);
        STREAM_release(h, chunk);
        // Releasing refills the ring, so usage may climb again; the state follows.
        EXPECT_EQ(c->greedystate, STREAM_bufferusage(h) < 5000 ? 1 : 0);
    }
    // Usage cannot be below 0, so this level keeps the automatic rule from turning greedy on, and
    // the state set next comes from the explicit call alone.
    STREAM_setgreedylevel(h, 0);
    EXPECT_EQ(c->greedystate, 0);
    STREAM_setgreedystate(h, 1);
    EXPECT_EQ(c->greedystate, 1);
}

// ---- File requests ------------------------------------------------------------------------

class StreamFileTest : public StreamTest {
  protected:
    void SetUp() override {
        hostfs_cleardrives();
        ASSERT_EQ(FILESYS_init(0, 0, 0), 1);
    }
    void TearDown() override {
        // The stream has to go first: destroying it waits for its reads and closes its file, which
        // needs the file system still running.
        StreamTest::TearDown();
        FILESYS_shutdown();
        FILE_closeall();
        hostfs_cleardrives();
    }
    // Takes chunks as they come until `count` arrived (and the stream is idle).
    std::vector<Seen> collect(STREAM_Handle* tap, size_t count, std::vector<int32_t>* requests = nullptr,
                              bool idle = true) {
        std::vector<Seen> seen;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // With idle set, the loop also runs on after the count is reached and keeps taking chunks.
        // Surplus chunks thus end up in the result, where the size checks of the tests notice
        // them.
        while (seen.size() < count || (idle && STREAM_state(tap) != STREAM_IDLE)) {
            if (std::chrono::steady_clock::now() > limit) {
                ADD_FAILURE() << "stream did not deliver; got " << seen.size();
                break;
            }
            // Only this thread takes, so a chunk waiting now is the one get gives.
            const int32_t request = STREAM_taprequestid(tap);
            STREAM_Chunk* c = request ? STREAM_get(tap) : nullptr;
            if (!c) {
                std::this_thread::yield();
                continue;
            }
            if (requests) requests->push_back(request);
            seen.push_back(look(c));
            STREAM_release(tap, c);
        }
        return seen;
    }
    // The working directory is set from this path, so dir_ must be declared first. Members are
    // destroyed in reverse order, so cwd_ goes before the directory does.
    TempDir dir_;
    ScopedCwd cwd_{dir_.path()};
};

TEST_F(StreamFileTest, FileRequestsStreamThroughTheSmallRing) {
    STREAM_Handle* h = make();
    // No chunk carries the end tag, so the request has to finish at the end of the file.
    const Bytes data = long_stream(150, kData);
    ASSERT_TRUE(dir_.write("music.str", data));
    const int32_t id = STREAM_queuefile(h, "music.str", 0, kEnd);
    ASSERT_NE(id, 0);
    const std::vector<Seen> seen = collect(h, 150);
    ASSERT_EQ(seen.size(), 150u);
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_TRUE(seen[i].intact) << i;
        EXPECT_EQ(seen[i].seed, uint8_t(i)) << i;
    }
    EXPECT_EQ(STREAM_requeststate(h, id), STREAM_REQFINISHED);
    EXPECT_NE(control()->file, 0);  // kept open for the next request
    EXPECT_TRUE(AbortCapture::reports().empty());
}

TEST_F(StreamFileTest, EndTagMidFileAndTheNextRequestOnTheSameFile) {
    STREAM_Handle* h = make();
    // The first request is longer than the ring, so it is still being read when the
    // file's name goes away: the second request can only read on in the open file.
    Bytes data = long_stream(40, kEnd);
    // The second request starts at this offset, right behind the end tag of the first.
    const int32_t second = int32_t(data.size());
    data += chunk(kHead, 32, 3);
    data += chunk(kData, 500, 4);
    data += chunk(kEnd, 8);
    data += chunk(kData, 700, 5);  // after the second end: never streamed
    ASSERT_TRUE(dir_.write("speech.big", data));
    ASSERT_TRUE(dir_.write("other.big", chunk(kData, 16, 6) + chunk(kEnd, 8)));

    const int32_t a = STREAM_queuefile(h, "speech.big", 0, kEnd);
    const int32_t b = STREAM_queuefile(h, "speech.big", second, kEnd);
    const int32_t c = STREAM_queuefile(h, "other.big", 0, kEnd);
    // Takes a single chunk and does not wait for idle, since the first request must still be in
    // progress when the file is removed.
    std::vector<Seen> seen = collect(h, 1, nullptr, false);
    ASSERT_EQ(STREAM_requeststate(h, a), STREAM_REQACTIVE);
    // On the hosts this test is written for, an open file stays readable after its name is
    // removed, while opening it again by name would fail.
    ASSERT_EQ(std::remove((dir_.path() + "/speech.big").c_str()), 0);

    std::vector<int32_t> requests;
    // Of the first 40 chunks one is already taken, leaving 39. The second request adds 3 and the
    // third 2, for 45 in all.
    const std::vector<Seen> rest = collect(h, 39 + 3 + 2, &requests);
    seen.insert(seen.end(), rest.begin(), rest.end());
    ASSERT_EQ(seen.size(), 45u);
    for (size_t i = 0; i < 40; ++i) EXPECT_EQ(seen[i].seed, uint8_t(i)) << i;
    EXPECT_EQ(seen[39].tag, kEnd);
    EXPECT_EQ(seen[40].tag, kHead);
    EXPECT_EQ(seen[41].seed, 4);
    EXPECT_EQ(seen[43].seed, 6);
    // The chunk of 700 behind the second end tag is missing from this list, and the change from b
    // to c falls exactly between the two files.
    EXPECT_EQ(std::vector<int32_t>(requests.end() - 5, requests.end()),
              (std::vector<int32_t>{b, b, b, c, c}));
    EXPECT_EQ(STREAM_isendofstream(h), 1);
    EXPECT_TRUE(AbortCapture::reports().empty());
}

TEST_F(StreamFileTest, MissingFileIsReportedAndTheQueueGoesOn) {
    STREAM_Handle* h = make();
    ASSERT_TRUE(dir_.write("here.str", chunk(kData, 40, 7) + chunk(kEnd, 8)));
    const int32_t missing = STREAM_queuefile(h, "absent.str", 0, kEnd);
    const int32_t here = STREAM_queuefile(h, "here.str", 0, kEnd);
    const std::vector<Seen> seen = collect(h, 2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].seed, 7);
    EXPECT_EQ(AbortCapture::reports(),
              std::vector<std::string>{"STREAM - unable to open file 'absent.str'\n"});
    // The failed request may be finished or already forgotten by now, so only its being active is
    // ruled out.
    EXPECT_NE(STREAM_requeststate(h, missing), STREAM_REQACTIVE);
    EXPECT_NE(here, 0);
}

// Gives the priority of the stream's current read, or -1 when there is none or when the lookup
// does not place it at 1. The start value 9 keeps an unset result from passing as 1.
int read_priority(STREAM_Control* c) {
    const int32_t id = c->opid;
    int where = 9;
    const FILE_Op* op = id ? FILESYS_findop(0, id, &where) : nullptr;
    return op && where == 1 ? op->priority : -1;
}

// Releases chunks of a stalled stream until it has room to issue a read.
void release_until_read(STREAM_Handle* h) {
    while (h->control->opid == 0) {
        STREAM_Chunk* c = STREAM_get(h);
        if (!c) return;
        STREAM_release(h, c);
    }
}

struct Steps {
    STREAM_Handle* h;
    std::vector<int> seen;  // read priorities and greedy states, in order
};

// Each runs while device 0 holds back everything above priority 10, so the stream's
// read stays pending where its priority can be seen.
int32_t level_steps(int32_t, void* argument) {
    Steps* s = static_cast<Steps*>(argument);
    STREAM_Control* c = s->h->control;
    // Releases that make room in a stalled stream issue a read at the normal priority.
    release_until_read(s->h);
    s->seen.push_back(read_priority(c));
    // Usage falling below the level turns greedy on and raises the read in flight.
    STREAM_setgreedylevel(s->h, STREAM_bufferusage(s->h) - 100);
    s->seen.push_back(c->greedystate);
    while (c->greedystate == 0) {
        STREAM_Chunk* next = STREAM_get(s->h);
        // With nothing left to take, usage could not fall any further and the loop would not end.
        if (!next) break;
        STREAM_release(s->h, next);
    }
    s->seen.push_back(read_priority(c));
    return 1;
}

// Covers the other way into greedy: the explicit switch must also raise a read that was already
// issued at the normal priority.
int32_t switch_steps(int32_t, void* argument) {
    Steps* s = static_cast<Steps*>(argument);
    release_until_read(s->h);
    s->seen.push_back(read_priority(s->h->control));
    STREAM_setgreedystate(s->h, 1);
    s->seen.push_back(read_priority(s->h->control));
    return 1;
}

TEST_F(StreamFileTest, GreedyPriorityRaisesTheReadInFlight) {
    STREAM_Handle* h = make();
    ASSERT_TRUE(dir_.write("long.str", long_stream(100, kData)));
    ASSERT_NE(STREAM_queuefile(h, "long.str", 0, kEnd), 0);
    // Reading goes on in the background, so the full ring is waited for. Both step functions need
    // it, because they count on a stall with no read under way.
    auto await_stall = [&] {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (STREAM_state(h) != STREAM_STALLED && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        return STREAM_state(h) == STREAM_STALLED;
    };
    ASSERT_TRUE(await_stall());
    EXPECT_EQ(control()->greedystate, 0);

    Steps level{h, {}};
    EXPECT_EQ(FILESYS_atomic(level_steps, 0, 10, &level), 1);
    EXPECT_EQ(level.seen, (std::vector<int>{STREAM_NORMALPRIORITY, 0, STREAM_GREEDYPRIORITY}));

    // Let it fill the ring again, greedy off.
    ASSERT_TRUE(await_stall());
    // The first round left greedy on, which would give the next read the raised priority from the
    // start. Level 0 turns it off again.
    STREAM_setgreedylevel(h, 0);
    EXPECT_EQ(control()->greedystate, 0);
    Steps flip{h, {}};
    EXPECT_EQ(FILESYS_atomic(switch_steps, 0, 10, &flip), 1);
    EXPECT_EQ(flip.seen, (std::vector<int>{STREAM_NORMALPRIORITY, STREAM_GREEDYPRIORITY}));

    STREAM_kill(h);
    EXPECT_TRUE(AbortCapture::reports().empty());
}

TEST_F(StreamFileTest, DestroyWaitsForTheChainAndClosesTheFile) {
    STREAM_Handle* h = make();
    ASSERT_TRUE(dir_.write("long.str", long_stream(100, kData)));
    ASSERT_NE(STREAM_queuefile(h, "long.str", 0, kEnd), 0);
    // The file is far longer than the ring and nothing has been taken, so the request is
    // unfinished when the stream is destroyed.
    STREAM_destroy(h);
    // The handle lies in memory_, which still exists, so it can be read here and is recognised as
    // no longer valid.
    EXPECT_EQ(STREAM_state(h), 0);
    EXPECT_EQ(AbortCapture::reports(), std::vector<std::string>{"STREAM_state - invalid stream handle\n"});
    // Every operation of the chain was completed: the pool is whole again.
    for (int i = 0; i < FILE_DEFAULTOPS; ++i) EXPECT_NE(FILE_queuenop(0, 100, 0), 0);
    // The stream is already gone, so TearDown is given nothing to destroy.
    stream_ = nullptr;
}

}  // namespace
