// WAVE files through the reader and writer records.
#include <dirent.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/wave.h"
#include "tests/support/tempdir.h"
#include "tests/support/wavefiles.h"
#include "tolm/cmn/mem.h"

namespace {

using wavefix::Bytes;
using wavefix::chunk;
using wavefix::form;

// Counts directory entries, including "." and ".." and the descriptor opendir itself holds, so
// only the difference between two counts means anything. Where /proc/self/fd cannot be opened it
// returns 0.
int openfiles() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

// Gives each test a fresh directory and a reader that has been through WAVEFILE_Init. TearDown
// destroys the reader whether or not the test left a file open in it.
class Wave : public ::testing::Test {
  protected:
    void SetUp() override {
        MEM_startup();
        WAVEFILE_Init(&reader);
    }
    void TearDown() override { WAVEREADER_Destroy(&reader); }

    // A failed write marks the test as failed but does not stop it, and the path is still
    // returned. Tests pass the returned string's c_str() straight to Open, which works because the
    // temporary lives until the full expression ends.
    std::string put(const Bytes& bytes, const std::string& name = "in.wav") {
        EXPECT_TRUE(dir.write(name, bytes));
        return dir.file(name);
    }

    // Everything the reader gives, asked for in pieces of `piece` bytes.
    Bytes readall(uint32_t piece) {
        Bytes out;
        std::vector<uint8_t> buffer(piece);
        for (;;) {
            // Starts at a value that is not 0, so a reader that leaves the count alone at the end
            // of the data cannot pass for one that reports the end.
            uint32_t done = 99;
            EXPECT_EQ(WAVEREADER_Read(&reader, piece, buffer.data(), &done), 0);
            // The end of the data is a successful read of 0 bytes, not an error. For the same
            // reason `piece` must be above 0, or the loop would stop at once with nothing read.
            if (done == 0) break;
            out.insert(out.end(), buffer.begin(), buffer.begin() + done);
        }
        return out;
    }

    TempDir dir;
    WAVEREADER reader{};
};

TEST_F(Wave, MalformedFilesFailToOpenAndLeaveNoFormat) {
    const Bytes fmt16 = wavefix::fmt(1, 1, 22050, 16);
    // The cut comes before chunk() wraps it, so the chunk is whole in itself and only its 14 bytes
    // are too few.
    const Bytes fmt14(fmt16.begin(), fmt16.begin() + 14);
    const struct {
        const char* label;
        Bytes file;
    } cases[] = {
        {"form type other than WAVE", form("RIFF", "AVI ", {chunk("fmt ", fmt16), chunk("data", Bytes(4))})},
        {"fmt under 16 bytes", form("RIFF", "WAVE", {chunk("fmt ", fmt14), chunk("data", Bytes(4))})},
        {"not a RIFF form", form("LIST", "WAVE", {chunk("fmt ", fmt16), chunk("data", Bytes(4))})},
        {"no fmt", form("RIFF", "WAVE", {chunk("data", Bytes(4))})},
        {"fmt claimed beyond the file",
         Bytes{'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0}},
        {"non-PCM extra bytes cut short",
         [] {
             // Of the 32 extra bytes 12 stay in the file, while the sizes in the headers were
             // written for all of them.
             Bytes b = form("RIFF", "WAVE", {chunk("fmt ", wavefix::fmtextra(2, 1, 22050, 4, Bytes(32)))});
             b.resize(b.size() - 20);
             return b;
         }()},
        {"empty file", Bytes{}},
    };
    // One reader goes through the whole table without a new WAVEFILE_Init, so a failed open must
    // also leave the record fit for the next open.
    for (const auto& c : cases) {
        const std::string name = put(c.file);
        EXPECT_EQ(WAVEREADER_Open(&reader, name.c_str()), WAVE_FAIL) << c.label;
        EXPECT_EQ(reader.format, nullptr) << c.label;
        EXPECT_EQ(reader.file, nullptr) << c.label;
    }
    EXPECT_EQ(WAVEREADER_Open(&reader, dir.file("missing.wav").c_str()), WAVE_FAIL);
}

TEST_F(Wave, EighteenBytePcmFormatReadsAsPcmAndTheDataFollows) {
    Bytes fmt18 = wavefix::fmt(1, 1, 11025, 8);
    // Makes the chunk 16 + 2 = 18 bytes long. A reader that believed the count would look for
    // 0x7777 extra bytes and run past the data chunk.
    wavefix::put(fmt18, 0x7777, 2);  // a count that PCM does not have
    const Bytes data = wavefix::ramp(10, 1);
    ASSERT_EQ(WAVEREADER_Open(&reader,
                              put(form("RIFF", "WAVE", {chunk("fmt ", fmt18), chunk("data", data)})).c_str()),
              0);
    // An ASSERT, since the lines below go through the pointer.
    ASSERT_NE(reader.format, nullptr);
    EXPECT_EQ(reader.format->formattag, 1);
    EXPECT_EQ(reader.format->extrasize, 0);
    EXPECT_EQ(reader.format->samplespersec, 11025u);
    // Ten bytes in pieces of 4 come as 4, 4 and 2, so a short last piece is covered too.
    EXPECT_EQ(readall(4), data);
}

TEST_F(Wave, OtherFormatTagsKeepTheirExtraBytes) {
    // Five bytes make the "fmt " body 18 + 5 = 23 bytes, an odd size, so the reader must also step
    // over a pad byte to find "data".
    const Bytes extra = {9, 8, 7, 6, 5};
    const Bytes file =
        form("RIFF", "WAVE",
             {chunk("fmt ", wavefix::fmtextra(2, 2, 22050, 4, extra)), chunk("data", Bytes(6, 0x55))});
    ASSERT_EQ(WAVEREADER_Open(&reader, put(file).c_str()), 0);
    ASSERT_EQ(reader.format->extrasize, 5);
    EXPECT_EQ(Bytes(WAVE_extra(reader.format), WAVE_extra(reader.format) + 5), extra);
    EXPECT_EQ(reader.format->channels, 2);
    // The piece is larger than the data: the first read gives 6 bytes and the second gives 0.
    EXPECT_EQ(readall(100), Bytes(6, 0x55));
}

TEST_F(Wave, DataIsFoundBehindOtherChunksAndReadingStopsAtItsEnd) {
    // An odd length puts a pad byte between the data and "junk"; neither may turn up in what is
    // read. In pieces of 4096 the last read is 20001 - 4 * 4096 = 3617 bytes.
    const Bytes data = wavefix::ramp(20001, 3);
    const Bytes list = form("LIST", "INFO", {chunk("INAM", Bytes{'a', 'b', 'c'})});  // odd size: padded
    const Bytes file = form("RIFF", "WAVE",
                            {chunk("fmt ", wavefix::fmt(1, 1, 22050, 16)), list, chunk("fact", Bytes(4)),
                             chunk("data", data), chunk("junk", Bytes(9, 0xEE))});
    ASSERT_EQ(WAVEREADER_Open(&reader, put(file).c_str()), 0);
    EXPECT_EQ(readall(4096), data);
    uint8_t byte = 0;
    uint32_t done = 7;
    // readall has already met the end once. Reading there again must still succeed and must set
    // the count, here preset to 7, to 0.
    EXPECT_EQ(WAVEREADER_Read(&reader, 1, &byte, &done), 0);
    EXPECT_EQ(done, 0u);
    // Rewinding must go back to the first data byte, not to the start of the file. The second pass
    // uses 333-byte pieces, so its reads break at other places than the first pass.
    ASSERT_EQ(WAVEREADER_Rewind(&reader), 0);
    EXPECT_EQ(readall(333), data);
}

TEST_F(Wave, DataOutsideTheRiffFormIsNotFound) {
    Bytes file = form("RIFF", "WAVE", {chunk("fmt ", wavefix::fmt(1, 1, 22050, 16))});
    const Bytes data = chunk("data", Bytes(4));
    // Appended after form() has fixed the RIFF size, so the chunk is in the file but past the end
    // that the form declares.
    file.insert(file.end(), data.begin(), data.end());
    EXPECT_EQ(WAVEREADER_Open(&reader, put(file).c_str()), WAVE_FAIL);
}

TEST_F(Wave, DataCutShortByTheEndOfTheFileFailsTheRead) {
    Bytes file = wavefix::pcm(1, 22050, 8, Bytes(100, 1));
    // The data chunk comes last, so 60 of its 100 bytes remain under a header that still claims
    // 100. The open succeeds because it needs only the headers.
    file.resize(file.size() - 40);
    ASSERT_EQ(WAVEREADER_Open(&reader, put(file).c_str()), 0);
    std::vector<uint8_t> buffer(100);
    uint32_t done = 0;
    // Asking for more than the file holds inside the claimed size is an error, unlike reading at
    // the proper end of the chunk, which gives 0 bytes.
    EXPECT_EQ(WAVEREADER_Read(&reader, 100, buffer.data(), &done), WAVE_FAIL);
}

TEST_F(Wave, OpeningAgainDoesNotLeakTheFirstFile) {
    const std::string name = put(wavefix::pcm(1, 22050, 8, Bytes(10)));
    ASSERT_EQ(WAVEREADER_Open(&reader, name.c_str()), 0);
    // Counted with the first file open. The same count after the second open shows that the first
    // handle was closed, and the drop by one after Close shows that a single handle was left.
    const int before = openfiles();
    ASSERT_EQ(WAVEREADER_Open(&reader, name.c_str()), 0);
    EXPECT_EQ(openfiles(), before);
    EXPECT_EQ(WAVEREADER_Close(&reader), 0);
    EXPECT_EQ(openfiles(), before - 1);
}

// Works out the dependent fields: 2 channels of 16 bits give a block of 4 bytes, and at 44100
// samples a second 176400 bytes a second. The extra size is 0.
WAVEFORMAT pcmformat(uint16_t channels, uint32_t rate, uint16_t bits) {
    const uint16_t align = uint16_t(channels * bits / 8);
    return {1, channels, rate, rate * align, align, bits, 0};
}

TEST_F(Wave, WrittenFileWithCountZeroHoldsTheExpectedChunks) {
    const WAVEFORMAT format = pcmformat(1, 22050, 16);
    const Bytes data = wavefix::ramp(7, 0x10);  // odd: a pad byte follows
    WAVEWRITER writer;
    WAVEFILE_Init(&writer);
    const std::string name = dir.file("out.wav");
    ASSERT_EQ(WAVEWRITER_Open(&writer, name.c_str(), &format), 0);
    uint32_t done = 0;
    ASSERT_EQ(WAVEWRITER_Write(&writer, uint32_t(data.size()), data.data(), &done), 0);
    EXPECT_EQ(done, data.size());
    ASSERT_EQ(WAVEWRITER_Close(&writer, 0), 0);
    WAVEWRITER_Destroy(&writer);

    // Built with the test's own helpers and compared as a whole, so a wrong chunk order, size
    // field or pad byte fails the test. The count of 0 given at close shows up as four zero bytes
    // in "fact".
    const Bytes expected =
        form("RIFF", "WAVE",
             {chunk("fmt ", wavefix::fmt(1, 1, 22050, 16)), chunk("fact", Bytes(4, 0)), chunk("data", data)});
    EXPECT_EQ(dir.read("out.wav"), expected);
}

TEST_F(Wave, WrittenFilesReadBackByteForByte) {
    const struct {
        WAVEFORMAT format;
        Bytes extra;
        size_t bytes;
        uint32_t piece;
        uint32_t count;
    } cases[] = {
        {pcmformat(1, 8000, 8), {}, 0, 16, 0},
        {pcmformat(1, 22050, 16), {}, 8191, 1000, 4095},
        {pcmformat(2, 44100, 16), {}, 8192, 8192, 2048},
        {pcmformat(1, 11025, 8), {}, 50001, 777, 50001},
        {{0x11, 1, 22050, 11100, 512, 4, 2}, {0xF9, 0x01}, 3001, 1024, 6000},
    };
    for (const auto& c : cases) {
        // The extra bytes must lie directly behind the format record, where WAVE_extra looks for
        // them, so one block holds both. `format` points into it and needs the block to stay alive
        // and unresized.
        std::vector<uint8_t> block(sizeof(WAVEFORMAT) + c.extra.size());
        auto* format = reinterpret_cast<WAVEFORMAT*>(block.data());
        *format = c.format;
        std::copy(c.extra.begin(), c.extra.end(), WAVE_extra(format));
        const Bytes data = wavefix::ramp(c.bytes, uint8_t(c.bytes));
        WAVEWRITER writer;
        WAVEFILE_Init(&writer);
        const std::string name = dir.file("rt.wav");
        ASSERT_EQ(WAVEWRITER_Open(&writer, name.c_str(), format), 0);
        // With 8191 bytes in pieces of 1000 this makes eight full writes and one of 191. The case
        // with 0 bytes makes no write at all, so the writer is closed straight after opening.
        for (size_t at = 0; at < data.size(); at += c.piece) {
            const uint32_t n = uint32_t(std::min<size_t>(c.piece, data.size() - at));
            uint32_t done = 0;
            ASSERT_EQ(WAVEWRITER_Write(&writer, n, data.data() + at, &done), 0);
            ASSERT_EQ(done, n);
        }
        ASSERT_EQ(WAVEWRITER_Close(&writer, c.count), 0) << c.bytes;

        const Bytes file = dir.read("rt.wav");
        ASSERT_GE(file.size(), 8u);
        // The RIFF size leaves out its own 8-byte header. With no data the PCM file is 12 + 24 +
        // 12 + 8 = 56 bytes and the field holds 48. The top byte is widened before the shift so
        // that it cannot reach the sign bit of an int.
        EXPECT_EQ(file.size(), 8 + (file[4] | file[5] << 8 | file[6] << 16 | size_t(file[7]) << 24))
            << c.bytes;
        ASSERT_EQ(WAVEREADER_Open(&reader, name.c_str()), 0) << c.bytes;
        EXPECT_EQ(reader.format->formattag, c.format.formattag);
        EXPECT_EQ(reader.format->channels, c.format.channels);
        EXPECT_EQ(reader.format->samplespersec, c.format.samplespersec);
        EXPECT_EQ(reader.format->avgbytespersec, c.format.avgbytespersec);
        EXPECT_EQ(reader.format->blockalign, c.format.blockalign);
        EXPECT_EQ(reader.format->bitspersample, c.format.bitspersample);
        EXPECT_EQ(Bytes(WAVE_extra(reader.format), WAVE_extra(reader.format) + reader.format->extrasize),
                  c.extra);
        EXPECT_EQ(readall(c.piece ? c.piece : 1), data) << c.bytes;
        // the count given at close sits in "fact", right behind "fmt "
        const size_t fact = 12 + 8 + (c.format.formattag == 1 ? 16 : 18 + c.extra.size());
        EXPECT_EQ(std::string(file.begin() + long(fact), file.begin() + long(fact) + 4), "fact");
        EXPECT_EQ(
            file[fact + 8] | file[fact + 9] << 8 | file[fact + 10] << 16 | uint32_t(file[fact + 11]) << 24,
            c.count);
        // The next round writes the same file name again, so the reader lets go of it first.
        WAVEREADER_Close(&reader);
    }
}

TEST_F(Wave, FailedCloseStillClosesTheFile) {
    const WAVEFORMAT format = pcmformat(1, 22050, 8);
    WAVEWRITER writer;
    WAVEFILE_Init(&writer);
    const int before = openfiles();
    ASSERT_EQ(WAVEWRITER_Open(&writer, dir.file("bad.wav").c_str(), &format), 0);
    EXPECT_EQ(openfiles(), before + 1);
    // Makes the close fail on a writer that opened normally, which leaves a real handle to be
    // released on the error path.
    writer.bufferinfo.next = nullptr;  // a buffer the file cannot take back
    EXPECT_EQ(WAVEWRITER_Close(&writer, 0), WAVE_FAIL);
    EXPECT_EQ(writer.file, nullptr);
    EXPECT_EQ(openfiles(), before);
    WAVEWRITER_Destroy(&writer);  // nothing left to close
}

TEST_F(Wave, ShowFormatGivesTheLengthOfMonoFilesAndPrintsTheFormat) {
    const struct {
        const char* label;
        Bytes file;
        // Length in milliseconds for mono files of 8 bits. The stereo and 4-bit cases give -1
        // although their format line is still printed; a form of another type gives -2 and an
        // empty file 0, both without output.
        int32_t result;
        const char* line;
    } cases[] = {
        // RIFF size 4 + 24 + 8 + 22050 = 22086 over 22050 bytes a second
        {"mono 8 bits", wavefix::pcm(1, 22050, 8, Bytes(22050)), 1001,
         "format 1 channels, 22050 samples/sec, 8 bits/sample\n"},
        {"stereo", wavefix::pcm(2, 11025, 16, Bytes(400)), -1,
         "format 2 channels, 11025 samples/sec, 16 bits/sample\n"},
        {"mono 4 bits",
         form("RIFF", "WAVE",
              {chunk("fmt ", wavefix::fmtextra(2, 1, 22050, 4, {})), chunk("data", Bytes(8))}),
         -1, "format 1 channels, 22050 samples/sec, 4 bits/sample\n"},
        {"not a WAVE file", form("RIFF", "AVI ", {}), -2, ""},
        {"empty", Bytes{}, 0, ""},
    };
    for (const auto& c : cases) {
        const std::string name = put(c.file, "show.wav");
        // Capture starts before the call and is ended by GetCapturedStderr in the same round, so
        // each case sees only its own output.
        testing::internal::CaptureStderr();
        EXPECT_EQ(WAVEREADER_Describe(name.c_str()), c.result) << c.label;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line) << c.label;
    }
    EXPECT_EQ(WAVE_ShowFormat(dir.file("missing.wav").c_str()), -1);
}

TEST_F(Wave, ShowFormatLengthDoesNotWrapOnLargeFiles) {
    // 6 MB at 8,000 bytes a second: the product with 1000 passes 32 bits
    Bytes file = wavefix::pcm(1, 8000, 8, Bytes(6000000));
    // The file is 6000044 bytes, so the product is 6000036 * 1000 = 6000036000, above the 32-bit
    // limit of 4294967295. Divided by 8000 it gives 750004.
    EXPECT_EQ(WAVE_ShowFormat(put(file).c_str()), int32_t((uint64_t(file.size()) - 8) * 1000 / 8000));
}

}  // namespace
