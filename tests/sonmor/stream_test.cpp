// Streamed-sound files: chunk lengths, the check field, the bare VAG stream and the way
// back into a SINFO.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sonmor/bank.h"
#include "sonmor/filter.h"
#include "sonmor/samples.h"
#include "tests/support/signals.h"
#include "tests/support/tempdir.h"
#include "tolm/cmn/mem.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Samples = std::vector<int16_t>;

// Row numbers of the format table, as SONMOR_create and SONMOR_open take them.
enum { PCSTREAM = 10, PSXSTREAM = 13, TUVOVAG = 18, HPXPS = 19 };

// at is the offset of the chunk's first byte, and size counts the whole chunk including its 8-byte
// head of id and length. The next chunk therefore starts at at + size.
struct Chunk {
    std::string id;
    size_t at;
    uint32_t size;
};

// Walks the file from head to head until fewer than 8 bytes are left. A length that runs past the
// file is still recorded, so tests that cut out chunk bodies rely on a well-formed file.
std::vector<Chunk> chunks(const Bytes& b) {
    std::vector<Chunk> out;
    for (size_t at = 0; at + 8 <= b.size();) {
        const uint32_t size = ggetlsb(b.data() + at + 4, 4);
        out.push_back({std::string(b.begin() + long(at), b.begin() + long(at) + 4), at, size});
        // A length of 0 would keep the walk on the same chunk forever.
        if (size == 0) break;
        at += size;
    }
    return out;
}

// save and load meet in one file, out.bin in the temporary directory. load therefore reads
// whatever was written last, be it by save or by a test that patched the bytes in between.
class SonmorStreams : public ::testing::Test {
  protected:
    void SetUp() override {
        MEM_startup();
        SONMORI_seterror("No Error");
    }
    TempDir dir;

    // Writes one sound as element 0; the result of the write (0 on any failure).
    int save(int format, const std::vector<Samples>& channels, int rep, uint32_t rate, Bytes* bytes = nullptr,
             int32_t loopend = -1) {
        // SSOUND takes pointers to writable samples, so the input is copied. These vectors own the
        // samples for the whole write.
        std::vector<Samples> keep = channels;
        SINFO* s = allocsinfo();
        SSOUND& sound = s->sounds[0];
        sound.channels = int8_t(keep.size());
        sound.count = uint32_t(keep[0].size());
        sound.rate = rate;
        sound.samplerep = int8_t(rep);
        // A positive loopend makes a loop from sample 0, and otherwise both ends stay -1, which
        // means no loop.
        sound.loopstart = loopend > 0 ? 0 : -1;
        sound.loopend = loopend;
        for (size_t c = 0; c < keep.size(); ++c) sound.samples[c] = keep[c].data();
        GFILE* f = gwopen(dir.file("out.bin").c_str());
        SINSTANCE* instance = nullptr;
        int result = SONMOR_create(f, &instance, format);
        if (result) result = SONMOR_write(instance, s, 0);
        // The text is saved before the clean-up calls, which could replace it, and put back
        // afterwards. Tests can then read the reason for a failed write after save has returned.
        const std::string failure = SONMOR_lasterror();
        if (instance) SONMOR_wclose(instance);
        gclose(f);
        SONMORI_seterror(failure.c_str());
        // The pointers lead into the vectors above. They must be cleared before freesinfo, which
        // would otherwise free memory it does not own.
        for (auto& p : sound.samples) p = nullptr;
        freesinfo(s);
        if (bytes) *bytes = dir.read("out.bin");
        return result;
    }

    // Returns a record the caller must free, or null when the open, the info or the read fails. A
    // record that SONMOR_info delivered but SONMOR_read could not fill is freed here.
    SINFO* load(int format) {
        GFILE* f = gopen(dir.file("out.bin").c_str());
        SINSTANCE* instance = nullptr;
        SINFO* sinfo = nullptr;
        if (SONMOR_open(f, &instance, format) == 1) {
            if (SONMOR_info(instance, &sinfo, 0) && !SONMOR_read(instance, sinfo, 0)) {
                freesinfo(sinfo);
                sinfo = nullptr;
            }
            SONMOR_close(instance);
        }
        gclose(f);
        return sinfo;
    }
};

// Sample counts of the data chunks.
std::vector<uint32_t> blockcounts(const Bytes& file, size_t header) {
    // header is the offset of the sample count within a data chunk: 8 in PC streams, and 12 where
    // a check field follows the length.
    std::vector<uint32_t> out;
    for (const Chunk& c : chunks(file))
        if (c.id == "SCDl") out.push_back(ggetlsb(file.data() + c.at + header, 4));
    return out;
}

// The default chunk rate is 15 per second, so one second at 22050 Hz makes 15 chunks of 1470
// samples. QZXA chunks hold whole blocks of 28, and the rounding follows the running total: 1484
// is 53 blocks, then 1456 is 52, and together they are exactly 2 * 1470. The error thus does not
// build up, and the last chunk takes the 1470 samples that remain.
TEST_F(SonmorStreams, ChunkLengthsFollowTheChunkRate) {
    struct Case {
        int rep;
        std::vector<uint32_t> first;
        size_t count;
    } cases[] = {
        {SONMOR_S8_BLK, {1470, 1470, 1470}, 15},
        {SONMOR_QZXA_BLK, {1484, 1456, 1484}, 15},
    };
    for (const Case& c : cases) {
        Bytes file;
        ASSERT_EQ(save(PCSTREAM, {soundfix::sine(22050, 0.01, 9000)}, c.rep, 22050, &file), 1)
            << SONMOR_lasterror();
        const std::vector<Chunk> all = chunks(file);
        ASSERT_GE(all.size(), 3u);
        EXPECT_EQ(all[0].id, "SCHl");
        EXPECT_EQ(all[1].id, "SCCl");
        EXPECT_EQ(all[1].size, 12u);
        EXPECT_EQ(all.back().id, "SCEl");
        EXPECT_EQ(all.back().size, 8u);
        EXPECT_EQ(all.back().at + 8, file.size());
        const std::vector<uint32_t> counts = blockcounts(file, 8);
        ASSERT_EQ(counts.size(), c.count) << c.rep;
        // The 12 bytes of the second chunk are its head and one number, the count of data chunks.
        // It has to match the data chunks that really follow.
        EXPECT_EQ(ggetlsb(file.data() + all[1].at + 8, 4), c.count);
        EXPECT_EQ(std::vector<uint32_t>(counts.begin(), counts.begin() + 3), c.first) << c.rep;
        uint32_t total = 0;
        for (uint32_t n : counts) total += n;
        EXPECT_EQ(total, 22050u);
        for (const Chunk& ch : all) EXPECT_EQ(ch.size % 4, 0u);
        EXPECT_EQ(Bytes(file.begin() + 8, file.begin() + 12), (Bytes{'P', 'T', 0, 0}));
    }
}

TEST_F(SonmorStreams, PlayStationChunksCarryACrcOfEveryByte) {
    Bytes file;
    ASSERT_EQ(save(PSXSTREAM, {soundfix::sine(3000, 0.01, 9000)}, SONMOR_VAG_BLK, 22050, &file), 1)
        << SONMOR_lasterror();
    const std::vector<Chunk> all = chunks(file);
    ASSERT_GE(all.size(), 4u);
    EXPECT_EQ(all[1].size, 16u);
    EXPECT_EQ(all.back().size, 12u);
    for (const Chunk& c : all) {
        Bytes body(file.begin() + long(c.at), file.begin() + long(c.at + c.size));
        const uint32_t stored = ggetlsb(body.data() + 8, 4);
        // The check value is computed with its own 4 bytes set to 0, so a reader has to clear them
        // before comparing.
        std::memset(body.data() + 8, 0, 4);
        EXPECT_EQ(stored, SONMOR_crc16(body.data(), body.size())) << c.id;
        for (size_t i = 0; i < body.size(); ++i) {
            if (i >= 8 && i < 12) continue;
            // One byte at a time is changed and then restored by the same XOR. A 16-bit CRC
            // detects any change confined to 16 neighbouring bits, so the inequality holds for
            // certain and not just by chance.
            body[i] ^= 0x5A;
            EXPECT_NE(stored, SONMOR_crc16(body.data(), body.size())) << c.id << " byte " << i;
            body[i] ^= 0x5A;
        }
    }
    // VAG counts are whole blocks: 22050 / 15 = 1470 rounded up to 28.
    EXPECT_EQ(blockcounts(file, 12).at(0), 1484u);
    SINFO* s = load(PSXSTREAM);
    ASSERT_NE(s, nullptr) << SONMOR_lasterror();
    EXPECT_EQ(s->sounds[0].samplerep, SONMOR_VAG_BLK);
    // 3000 samples need 108 blocks of 28, and the stream keeps only the rounded count, 108 * 28 =
    // 3024.
    EXPECT_EQ(s->sounds[0].count, 3024u);
    freesinfo(s);

    // The obsolete variant adds tag 0 = 2 to the header.
    ASSERT_EQ(save(HPXPS, {soundfix::sine(300, 0.01, 9000)}, SONMOR_VAG_BLK, 22050, &file), 1);
    EXPECT_EQ(Bytes(file.begin() + 12, file.begin() + 16), (Bytes{'P', 'T', 1, 0}));
    bool tagzero = false;
    // The tags start at 16, after the chunk head, the check field and the 4 bytes starting with
    // PT. Each is a tag byte, a length byte and that many data bytes, so the step is 2 plus the
    // length. 0xFD ends the walk.
    for (size_t i = 16; i + 2 < file.size() && file[i] != 0xFD; i += 2 + file[i + 1])
        if (file[i] == 0 && file[i + 1] == 1 && file[i + 2] == 2) tagzero = true;
    EXPECT_TRUE(tagzero);
}

// The first write has one channel and a loop from 0 to 2000, the second has no loop but two
// channels. Each breaks a single rule, so the text shows which check refused it.
TEST_F(SonmorStreams, RefusesLoopsAndOtherElements) {
    EXPECT_EQ(save(PCSTREAM, {soundfix::sine(3000, 0.01, 9000)}, SONMOR_S8_BLK, 22050, nullptr, 2000), 0);
    EXPECT_STREQ(SONMOR_lasterror(), "QZK streams cannot contain loop points.");
    EXPECT_EQ(save(TUVOVAG, {soundfix::sine(30, 0.01, 9000), soundfix::sine(30, 0.01, 9000)}, SONMOR_VAG_BLK,
                   22050),
              0);
    EXPECT_STREQ(SONMOR_lasterror(), "TUVO VAG stream files can only be mono.");
}

// The file is a 16-byte head, 16 bytes for each block of 28 samples, and fill blocks up to a
// multiple of 2048. One block leaves 2048 - 32 = 2016 bytes, or 126 fills. With 127 blocks head
// and data already make 2048, and a full 2048 bytes of fill still follow, so the data is followed
// by fill in that case too.
TEST_F(SonmorStreams, TuvoVagStreamsFillToTheNext2048) {
    struct Case {
        size_t samples;
        size_t fills, length;
    } cases[] = {{28, 126, 2048}, {127 * 28, 128, 4096}, {1, 126, 2048}};
    for (const Case& c : cases) {
        Bytes file;
        const int written =
            save(TUVOVAG, {soundfix::sine(c.samples, 0.01, 9000)}, SONMOR_VAG_BLK, 22050, &file);
        // For this format the write returns the file length, not 1.
        EXPECT_EQ(size_t(written), c.length) << SONMOR_lasterror();
        ASSERT_EQ(file.size(), c.length);
        // Adding 27 rounds up to whole blocks: 1 sample still takes 16 bytes.
        const size_t data = (c.samples + 27) / 28 * 16;
        EXPECT_EQ(ggetlsb(file.data(), 4), data);
        for (size_t i = 4; i < 16; ++i) EXPECT_EQ(file[i], 0);
        for (size_t b = 16; b < 16 + data; b += 16) EXPECT_EQ(file[b + 1], 2) << "data block flag at " << b;
        const Bytes fill{0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        EXPECT_EQ((file.size() - 16 - data) / 16, c.fills);
        for (size_t b = 16 + data; b < file.size(); b += 16)
            EXPECT_EQ(Bytes(file.begin() + long(b), file.begin() + long(b) + 16), fill);
    }
}

// Plain 16-bit samples must come back exactly, while the lossy representations only have to reach
// a lowest signal-to-noise value. The count returns as 5000 even for QZXA, although that is no
// multiple of 28.
TEST_F(SonmorStreams, PcStreamsReadBack) {
    struct Case {
        int rep, channels;
        double bound;  // 0: exact
    } cases[] = {
        {SONMOR_S16L_BLK, 2, 0},
        {SONMOR_S8_BLK, 1, 30},
        {SONMOR_QZXA_BLK, 2, 20},
        {SONMOR_VL_BLK, 1, 6},
    };
    for (const Case& c : cases) {
        std::vector<Samples> in;
        // The second channel has another frequency, so swapped channels would fail the comparison.
        for (int k = 0; k < c.channels; ++k) in.push_back(soundfix::sine(5000, 0.01 + 0.004 * k, 12000));
        ASSERT_EQ(save(PCSTREAM, in, c.rep, 22050), 1) << c.rep << ": " << SONMOR_lasterror();
        SINFO* s = load(PCSTREAM);
        ASSERT_NE(s, nullptr) << c.rep << ": " << SONMOR_lasterror();
        const SSOUND& b = s->sounds[0];
        EXPECT_EQ(b.samplerep, c.rep);
        EXPECT_EQ(b.count, 5000u);
        EXPECT_EQ(b.codemode, 1);
        EXPECT_EQ(b.priority, 101);
        for (int k = 0; k < c.channels; ++k) {
            const Samples got(b.samples[k], b.samples[k] + b.count);
            if (c.bound == 0)
                EXPECT_EQ(got, in[size_t(k)]) << c.rep;
            else
                EXPECT_GT(soundfix::snr(in[size_t(k)], got), c.bound) << c.rep << " channel " << k;
        }
        freesinfo(s);
    }
}

// Damaged streams: data chunks that claim more than the header, chunks too small to move on.
TEST_F(SonmorStreams, ReadingKeepsToTheHeaderAndRefusesStuckChunks) {
    ASSERT_EQ(save(PCSTREAM, {soundfix::sine(3000, 0.01, 9000)}, SONMOR_S16L_BLK, 22050), 1);
    Bytes file = dir.read("out.bin");
    const std::vector<Chunk> all = chunks(file);
    // The first data chunk claims a million samples: only what the header holds is taken.
    Bytes big = file;
    // Only the first data chunk is changed. Its count is stored low byte first, so 40 42 0F reads
    // as 0x0F4240 = 1000000.
    for (const Chunk& c : all)
        if (c.id == "SCDl") {
            big[c.at + 8] = 0x40;
            big[c.at + 9] = 0x42;
            big[c.at + 10] = 0x0F;
            break;
        }
    dir.write("out.bin", big);
    SINFO* s = load(PCSTREAM);
    // Both a refusal and a successful read are accepted. What must not happen is a count above the
    // 3000 of the header.
    if (s) {
        EXPECT_EQ(s->sounds[0].count, 3000u);
    }
    freesinfo(s);
    // These lengths are all below the 8 bytes of a chunk head. A length of 0 would keep a reader
    // in place, and 4 or 7 would send it back into the same head. The patch goes to the count
    // chunk, and each turn starts from the intact file.
    for (uint32_t size : {0u, 4u, 7u}) {
        Bytes stuck = file;
        gputlsb(stuck.data() + all[1].at + 4, size, 4);
        dir.write("out.bin", stuck);
        EXPECT_EQ(load(PCSTREAM), nullptr) << size;
        EXPECT_STREQ(SONMOR_lasterror(), "Stream chunk is smaller than its header.");
    }
}

}  // namespace
