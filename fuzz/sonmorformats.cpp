// Sound files from outside through the format handlers: the first byte picks the handler
// (rows 0..15: the published formats, then the banks, patches and streams), the rest is
// the file. Identify, open, info and read must stay inside their buffers whatever the
// bytes say.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "sonmor/mpeg.h"
#include "sonmor/sonmor.h"
#include "tests/support/aiffwriter.h"
#include "tests/support/mpegwriter.h"
#include "tests/support/signals.h"
#include "tests/support/wavefiles.h"
#include "tolm/cmn/mem.h"

namespace {

// Runs one sound file per input through a handler chosen by the first byte, going from identify
// through open, info and read to close. The bytes reach the library by way of a temporary file,
// because it reads from a file handle. Seeds carry the same leading byte: some are built by the
// test writers, the others are made by the library's own create and write calls and read back from
// disk.
std::vector<uint8_t> with(uint8_t format, const std::vector<uint8_t>& file) {
    std::vector<uint8_t> out{format};
    out.insert(out.end(), file.begin(), file.end());
    return out;
}

// A file of one short looped-or-not sound written by Sonmor in `format`.
std::vector<uint8_t> written(int format, int rep, int channels, bool table) {
    std::vector<int16_t> tone = soundfix::sine(700, 0.02, 9000);
    SINFO* s = allocsinfo();
    SSOUND& sound = s->sounds[0];
    sound.channels = int8_t(channels);
    sound.count = uint32_t(tone.size());
    sound.rate = 11025;
    sound.samplerep = int8_t(rep);
    // Every channel points at the same tone, which stays owned by the local vector.
    for (int c = 0; c < channels; ++c) sound.samples[c] = tone.data();
    if (table) {
        sound.tables[0] = static_cast<uint8_t*>(MEM_liballoc(SONMOR_TABLEBYTES));
        for (int i = 0; i < SONMOR_TABLEBYTES; ++i) sound.tables[0][i] = uint8_t(i);
        sound.envsegments = 2;
        sound.envelope[1] = {50, 0};
    }
    // The process id keeps fuzzers running side by side from overwriting each other's file.
    const std::string name = "/tmp/fuzz_sonmorseed." + std::to_string(getpid()) + ".bin";
    GFILE* f = gwopen(name.c_str());
    SINSTANCE* instance = nullptr;
    // If the format cannot be created nothing is written, and the seed shrinks to whatever the
    // file holds, possibly just the format byte.
    if (SONMOR_create(f, &instance, format)) {
        SONMOR_write(instance, s, 0);
        SONMOR_wclose(instance);
    }
    gclose(f);
    // The samples belong to the vector, not to the record, so the pointers are cleared before
    // freesinfo sees them. The table came from MEM_liballoc and stays attached.
    for (auto& p : sound.samples) p = nullptr;
    freesinfo(s);
    std::vector<uint8_t> out;
    if (FILE* in = std::fopen(name.c_str(), "rb")) {
        uint8_t buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
            out.insert(out.end(), buffer, buffer + n);
        std::fclose(in);
    }
    std::remove(name.c_str());
    return out;
}

}  // namespace

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    const std::vector<int16_t> tone = soundfix::sine(200, 0.02, 9000);
    const soundfix::AiffLoop loop{20, 150};
    out.push_back(with(0, soundfix::aiff({tone, tone}, 22050, 16, &loop)));
    out.push_back(with(1, wavefix::pcm(1, 22050, 16, wavefix::ramp(300))));
    mpegfix::Layer1Stream stream;
    stream.frames = 8;
    stream.value = [](int, int, int, int sb) { return sb == 2 ? 0.4 : 0.0; };
    out.push_back(with(5, mpegfix::layer1(stream)));
    std::vector<uint8_t> vag{'V', 'A', 'G', 'p', 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 64, 0, 0, 0x56, 0x22};
    // Gives 112 bytes: the 20 listed above stay, and the other 92, the rest of the 48-byte header
    // included, become 0x11.
    vag.resize(48 + 64, 0x11);
    out.push_back(with(4, vag));
    std::vector<uint8_t> xa(2336, 0x21);
    xa[0] = xa[1] = 1;
    xa[2] = 0x64;
    xa[3] = 5;
    out.push_back(with(3, xa));
    out.push_back(with(6, wavefix::ramp(100)));
    // The seeds from here on are written by the library, which allocates, so the heap must be up
    // first.
    MEM_startup();
    out.push_back(with(8, written(8, SONMOR_S16L_BLK, 2, true)));
    out.push_back(with(8, written(8, SONMOR_VL_BLK, 1, false)));
    out.push_back(with(9, written(9, SONMOR_QZXA_BLK, 1, true)));
    out.push_back(with(10, written(10, SONMOR_QZXA_BLK, 2, false)));
    out.push_back(with(11, written(11, SONMOR_VAG_BLK, 1, true)));
    out.push_back(with(12, written(12, SONMOR_VAG_BLK, 2, false)));
    out.push_back(with(13, written(13, SONMOR_VAG_BLK, 1, false)));
    out.push_back(with(14, written(14, SONMOR_S16B_BLK, 2, true)));
    out.push_back(with(15, written(15, SONMOR_VL_BLK, 1, false)));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    MEM_startup();
    static const std::string name = "/tmp/fuzz_sonmorformats." + std::to_string(getpid()) + ".bin";
    if (FILE* f = std::fopen(name.c_str(), "wb")) {
        // The format byte is left out of the file; an input of one byte gives an empty file.
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    }
    const int format = data[0] % 16;
    if (GFILE* f = gopen(name.c_str())) {
        SONMOR_identify(f);
        SINSTANCE* instance = nullptr;
        // The handler is opened whatever identify answered, so each one also meets files of other
        // formats.
        if (SONMOR_open(f, &instance, format) >= 1) {
            SINFO* sinfo = nullptr;
            if (SONMOR_info(instance, &sinfo, 0) && sinfo) {
                if (format == 6) {  // raw data is described by the caller
                    sinfo->sounds[0].channels = int8_t(1 + (data[0] >> 3) % 2);
                    // The high four bits pick one of 12 values: first byte 0xD6 selects format 6,
                    // and 13 % 12 gives 1.
                    sinfo->sounds[0].samplerep = int8_t((data[0] >> 4) % 12);
                }
                // All inputs run in one process, so the reset keeps a read from depending on the
                // input before it.
                SONMOR_mpegreset();
                SONMOR_read(instance, sinfo, 0);
                freesinfo(sinfo);
            }
            // Released in reverse order: the sound info, then the instance, then the file it reads
            // from.
            SONMOR_close(instance);
        }
        gclose(f);
    }
    std::remove(name.c_str());
    return 0;
}
