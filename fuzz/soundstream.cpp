// Sound streams from outside: headers and data blocks of any shape pass through
// the stream service and the streamed voices without reading outside their chunks.
#include "fuzz/driver/seeds.h"
#include "sound/bankfmt.h"
#include "sound/mixer.h"
#include "sound/output.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "tests/support/soundbank.h"
#include "tolm/cmn/abort.h"
#include "tolm/cmn/stream.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Queues each input as an in-memory stream, attaches it to a sound slot, and alternates the stream
// service with mixing so that headers and data blocks are parsed and played. The library and these
// buffers last for the whole process, while the stream, slot and input copy are made and torn down
// for each input.
alignas(16) uint8_t area[204800];
alignas(16) uint8_t memory[131072];
alignas(16) uint8_t ring[65536];

// Drops the report and returns, so the run carries on after a malformed header.
void quiet(const char*, ...) {}

void startlibrary() {
    static bool started = false;
    if (started) return;
    started = true;
    SOUND_setoutput(&SOUND_mixonlyoutput);
    SOUND_init(area, sizeof area);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    startlibrary();
    // Comes before the hook is swapped, so this return has nothing to restore.
    if (size > 32768) return 0;
    // The runtime stream reports malformed chunk headers itself; its checks are not under test here.
    const SYS_AbortHook saved = SYS_aborthook;
    SYS_aborthook = quiet;
    STREAM_Handle* stream = STREAM_create(4, 1, 1, ring, sizeof ring);
    if (!stream) {
        // Each way out after the swap has to put the hook back, as it is global.
        SYS_aborthook = saved;
        return 0;
    }
    SOUNDPLAY play;
    SOUND_initplay(&play);
    const int32_t slot = SOUND_openstreamon(stream, &play, 3, 8, memory, sizeof memory);
    // The runtime stream reads the copy in place; a request with its size stays inside it.
    std::vector<uint8_t> copy(data, data + size);
    const int32_t id =
        STREAM_queuemem(stream, copy.data(), static_cast<int32_t>(copy.size()), SOUND_chunktag("SCEl"));
    // A negative slot or an id of 0 means failure; the teardown below still runs.
    if (slot >= 0 && id != 0 && SOUND_queuerequest(slot, 0, id) >= 0) {
        std::vector<int16_t> out(2 * 256);
        int16_t* outputs[1] = {out.data()};
        // The 24 passes mix 6144 frames. Servicing comes first and outside the lock, which is held
        // just for the mix.
        for (int pass = 0; pass < 24; ++pass) {
            SOUND_streamservice();
            SOUND_lock();
            SOUND_mix(outputs, 256);
            SOUND_unlock();
        }
        int32_t info[3];
        SOUND_getstreaminfo(slot, info);
    }
    // The slot plays from the stream, so it closes first. The copy, read in place, is freed on
    // return, after both are gone.
    if (slot >= 0) SOUND_closestream(slot);
    STREAM_destroy(stream);
    SYS_aborthook = saved;
    return 0;
}

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    std::vector<int16_t> pcm(600);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(8000 * std::sin(0.05 * static_cast<double>(i)));
    const std::vector<int16_t> a(pcm.begin(), pcm.begin() + 300), b(pcm.begin() + 300, pcm.end());
    soundfix::Section mono;
    mono.count = 600;
    out.push_back(soundfix::writestream(mono, {{300, soundfix::pcm16(a)}, {300, soundfix::pcm16(b)}}));
    soundfix::Section stereo = mono;
    stereo.channels = 2;
    out.push_back(soundfix::writestream(stereo, {{300, soundfix::interleave16(a, b)}}));
    soundfix::Section blocks = stereo;
    blocks.compression = 7;
    soundfix::Bytes d(8, 0);
    const soundfix::Bytes g = soundfix::interleaveblocks(soundfix::blocks4(a), soundfix::blocks4(b));
    d.insert(d.end(), g.begin(), g.end());
    out.push_back(soundfix::writestream(blocks, {{300, d}}));
    soundfix::Section split = mono;
    split.explicitformat = 1;
    split.code = 8;
    split.channels = 2;
    soundfix::Bytes e;
    soundfix::putle32(e, 0);
    // The second plane's offset, counted from the end of the two offsets: 300 samples of two bytes
    // fill the first 600.
    soundfix::putle32(e, 600);
    const soundfix::Bytes pa = soundfix::pcm16(a), pb = soundfix::pcm16(b);
    e.insert(e.end(), pa.begin(), pa.end());
    e.insert(e.end(), pb.begin(), pb.end());
    out.push_back(soundfix::writestream(split, {{300, e}}));
}
