/*
 * Plays and records wave files through looping sound buffers and packs recordings into a taunt
 * archive. Playback, recording and the name lists share the one Recorder r, so there is one
 * playback and one recording at a time, and both need VOICE_Init first. VOICE_LoadWave opens the
 * reader and makes the buffer, VOICE_StartPlayback fills and starts it, and VOICE_StreamPlayback
 * refills a segment per call. VOICE_CreateRecording opens the writer and capture buffer,
 * VOICE_SaveCaptured moves finished segments to the file, and VOICE_StopRecording closes it. For
 * the archive, recordings become banks, joined end to end and indexed in a second file.
 */
#include "sound/voicerec.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "imvex/gfile.h"
#include "platform/dsound/dsound.h"
#include "platform/system/msgbox.h"
#include "sonmor/sonmor.h"
#include "sound/wave.h"
#include "tolm/pc/thread.h"

namespace {

const WAVEFORMAT recordingformat = {WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
const char* const banknames[VOICE_BANKS] = {"user1.bnk", "user2.bnk", "user3.bnk", "user4.bnk"};

struct Recorder {
    DSOUND_Object* sound = nullptr;
    DSOUND_Buffer* playback = nullptr;
    WAVEREADER* reader = nullptr;
    int32_t segments = 0;
    // The caller's array, not owned; segmentnotes writes to it whenever a buffer is made, so it
    // must stay valid until then.
    VOICE_NOTIFY* entries = nullptr;
    SYS_Handle segmentevent = nullptr;
    SYS_Handle stopevent = nullptr;
    DSOUND_Capture* capture = nullptr;
    void* window = nullptr;
    WAVEWRITER* writer = nullptr;
    WAVEFORMAT* format = nullptr;  // of recordings
    // One field for both directions: it holds the segment size of the playback or capture buffer
    // made last.
    uint32_t segmentsize = 0;
    uint32_t playbacksize = 0;
    uint32_t capturesize = 0;
    uint32_t nextwrite = 0;
    // Bytes played since the start, summed from the moves of the cursor because the cursor itself
    // wraps.
    uint32_t played = 0;
    uint32_t lastcursor = 0;
    bool ended = false;
    uint32_t paused = 0;
    // Offset in the capture buffer of the first byte not yet saved.
    uint32_t nextcapture = 0;
    // Both tables own their copied names; pointers handed to callers hold until the table is
    // rebuilt or freed.
    char* waves[VOICE_TABLENAMES] = {};
    char* taunts[VOICE_TABLENAMES] = {};
};

Recorder r;
uint32_t newsoundcounter = 1;  // never reset: names stay unique across folders

std::string joined(const char* folder, const char* name) {
    return std::string(folder ? folder : "") + (name ? name : "");
}

int32_t code(int32_t dsound) {
    switch (dsound) {
    case DSOUND_OK: return VOICE_OK;
    case DSOUND_ALLOCATED: return VOICE_EALLOCATED;
    case DSOUND_NODRIVER: return VOICE_ENODRIVER;
    case DSOUND_LOST: return VOICE_EBUFFERLOST;
    case DSOUND_UNSUPPORTED: return VOICE_ENOTIMPL;
    default: return VOICE_EFAIL;
    }
}

// A failing platform call: its text goes to the debugger and its code back to the caller.
int32_t failed(int32_t result) {
    VOICE_DebugPrint("%s\n", VOICE_ErrorText(result));
    return result;
}

void freetable(char* table[VOICE_TABLENAMES]) {
    for (int i = 0; i < VOICE_TABLENAMES; ++i) {
        std::free(table[i]);
        table[i] = nullptr;
    }
}

void deletereader() {
    if (!r.reader) return;
    WAVEREADER_Destroy(r.reader);
    delete r.reader;
    r.reader = nullptr;
}

void deletewriter() {
    if (!r.writer) return;
    WAVEWRITER_Destroy(r.writer);  // closes the file with a sample count of 0
    delete r.writer;
    r.writer = nullptr;
}

void releaseplayback() {
    if (r.playback) DSOUND_releasebuffer(r.playback);
    r.playback = nullptr;
}

void releasecapture() {
    if (r.capture) DSOUND_closecapture(r.capture);
    r.capture = nullptr;
}

void signalevent(void* event) { EVENT_set(static_cast<SYS_Handle>(event)); }

// Notifications at the end of every segment but the last, and one when the buffer stops;
// the caller's entries mirror them.
void segmentnotes(uint32_t segment, DSOUND_Notify notes[VOICE_MAXSEGMENTS]) {
    for (int32_t i = 0; i < r.segments; ++i) {
        const bool last = i == r.segments - 1;
        // With four segments of 33,074 bytes the first three notes sit at 33,073, 66,147 and
        // 99,221, the last byte of their segment. The fourth entry is given to the stop note, so
        // the end of the last segment raises no segment event.
        r.entries[i].offset = last ? DSOUND_STOPOFFSET : uint32_t(i + 1) * segment - 1;
        r.entries[i].event = last ? r.stopevent : r.segmentevent;
        notes[i] = {r.entries[i].offset, signalevent, r.entries[i].event};
    }
}

WAVEFORMAT* copyformat(const WAVEFORMAT& from) {
    auto* f = static_cast<WAVEFORMAT*>(std::malloc(sizeof(WAVEFORMAT)));
    if (f) *f = from;
    // The copy has no room for extra format bytes, so it must not announce any. It comes from
    // malloc and has to be released with free.
    if (f) f->extrasize = 0;
    return f;
}

int32_t capturetest() {
    DSOUND_Capture* probe = nullptr;
    // Opens a capture buffer briefly to see whether the device accepts the recording format.
    // r.format is set only if it does, and VOICE_CreateRecording refuses to work without it.
    const int32_t result =
        DSOUND_createcapture(44100, recordingformat.samplespersec, recordingformat.bitspersample, &probe);
    if (result != DSOUND_OK) return code(result);
    std::free(r.format);
    r.format = copyformat(recordingformat);
    DSOUND_closecapture(probe);
    return r.format ? VOICE_OK : VOICE_EOUTOFMEMORY;
}

int32_t setprimaryformat() {
    const DSOUND_Desc primarydesc{DSOUND_PRIMARY, 0, recordingformat.samplespersec, recordingformat.channels,
                                  recordingformat.bitspersample};
    DSOUND_Buffer* primary = nullptr;
    int32_t result = DSOUND_createbuffer(r.sound, &primarydesc, &primary);
    if (result == DSOUND_OK) {
        result = DSOUND_setformat(primary, recordingformat.samplespersec, recordingformat.channels,
                                  recordingformat.bitspersample);
        DSOUND_releasebuffer(primary);
    }
    return code(result);
}

// ---- Playback ----

int32_t createplaybackbuffer() {
    r.ended = false;
    r.played = 0;
    r.lastcursor = 0;
    const WAVEFORMAT* f = r.reader->format;
    const uint32_t align = f->blockalign ? f->blockalign : 1;
    // The whole buffer holds about three seconds, split over the segments: 22,050 Hz with 2-byte
    // frames and four segments gives 33,075, cut to 33,074 so that a segment ends on a whole
    // frame.
    uint32_t segment = uint32_t(uint64_t(f->samplespersec) * align * 3 / uint32_t(r.segments));
    segment -= segment % align;
    if (segment == 0 || f->formattag != WAVE_FORMAT_PCM) return VOICE_EINVALIDARG;
    r.segmentsize = segment;
    r.playbacksize = segment * uint32_t(r.segments);
    const DSOUND_Desc desc{0, r.playbacksize, f->samplespersec, f->channels, f->bitspersample};
    int32_t result = code(DSOUND_createbuffer(r.sound, &desc, &r.playback));
    if (result != VOICE_OK) return failed(result);
    DSOUND_Notify notes[VOICE_MAXSEGMENTS];
    segmentnotes(segment, notes);
    result = code(DSOUND_setnotify(r.playback, notes, uint32_t(r.segments)));
    return result == VOICE_OK ? result : failed(result);
}

// 8-bit PCM is unsigned with its midpoint at 0x80; 16-bit samples are signed and rest at 0.
uint8_t silence() { return r.reader && r.reader->format && r.reader->format->bitspersample == 8 ? 0x80 : 0; }

void fillregion(int loop, uint8_t* region, uint32_t size) {
    uint32_t done = 0;
    // After the file has ended, later calls write nothing but silence, which covers old sound
    // before the buffer comes round to it.
    if (!r.ended && r.reader) {
        uint32_t got = 0;
        WAVEREADER_Read(r.reader, size, region, &got);
        done = got;
        // A loop may go round a short file several times for one region: a 1,000-byte file fills
        // 2,500 bytes with two full passes and half of a third.
        while (done < size && loop) {
            WAVEREADER_Rewind(r.reader);
            got = 0;
            WAVEREADER_Read(r.reader, size - done, region + done, &got);
            if (got == 0) break;  // an empty file cannot fill anything
            done += got;
        }
        // A short read is the sign of the end. A file that ends exactly with the region is noticed
        // one call later, on a read of 0 bytes.
        if (done < size && !loop) r.ended = true;
    }
    std::memset(region + done, silence(), size - done);
}

int32_t lockandfill(int loop, uint32_t offset, uint32_t bytes, uint32_t* locked) {
    DSOUND_Span spans[2];
    const int32_t result = code(DSOUND_lock(r.playback, offset, bytes, spans));
    if (result != VOICE_OK) return failed(result);
    // A lock that runs over the end of the buffer comes back as two spans, filled in order so that
    // the file's data continues from one into the other.
    for (const DSOUND_Span& s : spans)
        if (s.data) fillregion(loop, s.data, s.bytes);
    *locked = spans[0].bytes + spans[1].bytes;
    DSOUND_unlock(r.playback);
    return VOICE_OK;
}

int32_t fillplaybackall(int loop) {
    // Reader, cursor and counters all go back to the start together, or VOICE_StreamPlayback would
    // misjudge how much was played.
    r.played = 0;
    r.lastcursor = 0;
    r.ended = false;
    if (r.reader) WAVEREADER_Rewind(r.reader);
    DSOUND_setposition(r.playback, 0);
    uint32_t locked = 0;
    const int32_t result = lockandfill(loop, 0, r.playbacksize, &locked);
    // With the whole buffer locked this is 0: the first segment is the first to be played out and
    // so the first to refill.
    r.nextwrite = r.playbacksize ? locked % r.playbacksize : 0;
    return result;
}

int32_t restoreplayback(int loop) {
    uint32_t status = 0;
    if (DSOUND_status(r.playback, &status) != DSOUND_OK || !(status & DSOUND_BUFFERLOST)) return VOICE_OK;
    // Restoring can keep answering DSOUND_LOST, so it is tried up to 100 times. The old contents
    // cannot be relied on, so the buffer is written again from the start.
    for (int tries = 0; tries < 100; ++tries)
        if (DSOUND_restore(r.playback) != DSOUND_LOST) break;
    return fillplaybackall(loop);
}

uint32_t riffsize() { return r.reader ? r.reader->riffchunk.size : 0; }

// ---- Recording ----

int32_t createcapturebuffer(const WAVEFORMAT& format) {
    releasecapture();
    const uint32_t persecond = format.avgbytespersec - format.avgbytespersec % 8;
    // About an eighth of a second per segment, or 1,024 bytes for slow formats. The recording
    // format gives 44,100 / 8 = 5,512 bytes, so four segments make a buffer of 22,048.
    uint32_t segment = persecond < 8192 ? 1024 : format.avgbytespersec / 8;
    const uint32_t align = format.blockalign ? format.blockalign : 1;
    segment -= segment % align;
    if (segment == 0) return VOICE_EINVALIDARG;
    r.segmentsize = segment;
    r.capturesize = segment * uint32_t(r.segments);
    int32_t result =
        code(DSOUND_createcapture(r.capturesize, format.samplespersec, format.bitspersample, &r.capture));
    if (result != VOICE_OK) return failed(result);
    r.nextcapture = 0;
    DSOUND_Notify notes[VOICE_MAXSEGMENTS];
    segmentnotes(segment, notes);
    result = code(DSOUND_capturenotify(r.capture, notes, uint32_t(r.segments)));
    return result == VOICE_OK ? result : failed(result);
}

// ---- The taunt archive ----

bool readwhole(const std::string& path, std::vector<uint8_t>* bytes) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bytes->clear();
    uint8_t buffer[8192];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        bytes->insert(bytes->end(), buffer, buffer + n);
    // fread answers 0 at the end and on an error alike; ferror tells them apart.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// The archive path with its extension replaced by "off".
std::string offsetname(const std::string& archive) {
    // A dot counts only after the last slash: out/user.big becomes out/user.off, while data.d/user
    // has no extension and becomes data.d/user.off.
    const size_t slash = archive.find_last_of('/');
    const size_t dot = archive.find_last_of('.');
    const bool hasdot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasdot ? archive.substr(0, dot) : archive) + ".off";
}

bool writeoffsets(const std::string& path, const VOICE_OFFSETRECORD records[VOICE_BANKS]) {
    uint8_t bytes[VOICE_OFFSETFILEBYTES];
    for (int i = 0; i < VOICE_BANKS; ++i) {
        gputlsb(bytes + 8 * i, records[i].offset, 4);
        gputlsb(bytes + 8 * i + 4, records[i].size, 4);
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(bytes, 1, sizeof bytes, f) == sizeof bytes;
    // fclose stands first so that the file is closed even after a short write; it can also report
    // a write that failed late.
    return std::fclose(f) == 0 && written;
}

// One recording into a one-element PC bank of Vocalith data.
int32_t convert(const std::string& source, const std::string& bank) {
    GFILE* in = gopen(source.c_str());
    if (!in) return VOICE_EFAIL;
    const int format = SONMOR_identify(in);
    if (format < 0) {
        VOICE_DebugPrint("Source file not recognized by SONMOR.\n");
        gclose(in);
        return VOICE_EFAIL;
    }
    SINSTANCE* reading = nullptr;
    // The bank is to hold one element, so a source with any other count is refused.
    if (SONMOR_open(in, &reading, format) != 1) {
        VOICE_DebugPrint("Source file contains multiple elements, cannot convert.\n");
        if (reading) SONMOR_close(reading);
        gclose(in);
        return VOICE_EFAIL;
    }
    GFILE* out = gwopen(bank.c_str());
    SINSTANCE* writing = nullptr;
    int ok = out && SONMOR_create(out, &writing, 8);
    SINFO* sinfo = nullptr;
    if (ok && SONMOR_info(reading, &sinfo, 0) && sinfo) {
        ok = SONMOR_read(reading, sinfo, 0);
        sinfo->sounds[0].samplerep = SONMOR_VL_BLK;
        ok = ok && SONMOR_write(writing, sinfo, 0);
        freesinfo(sinfo);
    } else {
        ok = 0;
    }
    // Closing comes first in the expression, so it happens even when ok is already 0, and its own
    // failure fails the conversion too. The writer has to go before the file under it is closed.
    if (writing) ok = SONMOR_wclose(writing) && ok;
    SONMOR_close(reading);
    gclose(in);
    if (out) gclose(out);
    if (!ok) VOICE_DebugPrint("%s\n", SONMOR_lasterror());
    return ok ? VOICE_OK : VOICE_EFAIL;
}

}  // namespace

int32_t VOICE_Init(void* window, int32_t, VOICE_NOTIFY* entries, const SYS_Handle* events, int32_t segments) {
    if (segments < VOICE_MINSEGMENTS || segments > VOICE_MAXSEGMENTS || !window || !entries || !events)
        return VOICE_EINVALIDARG;
    freetable(r.waves);
    freetable(r.taunts);
    std::memset(entries, 0, sizeof(VOICE_NOTIFY) * size_t(segments));
    r.entries = entries;
    r.segments = segments;
    // events[0] is for the end of a segment, events[1] for the buffer stopping. Both handles stay
    // the caller's and are not closed here.
    r.segmentevent = events[0];
    r.stopevent = events[1];
    int shared = 0;
    int32_t result = code(DSOUND_join(&r.sound, &shared));
    if (result != VOICE_OK) return failed(result);
    // A device the sound library already plays keeps its format.
    if (!shared && (result = setprimaryformat()) != VOICE_OK) {
        DSOUND_release(r.sound);
        r.sound = nullptr;
        return failed(result);
    }
    r.window = window;
    r.capturesize = r.segmentsize = 0;
    r.writer = nullptr;
    if ((result = capturetest()) != VOICE_OK) {
        // Undoes the join as well, so that a failed start does not keep the device.
        VOICE_Shutdown();
        return failed(result);
    }
    return VOICE_OK;
}

int32_t VOICE_Shutdown() {
    // The helpers set their pointers to null, so this can be called twice or after a start that
    // got halfway. Buffers go before the device they were made on.
    deletereader();
    std::free(r.format);
    r.format = nullptr;
    deletewriter();
    releaseplayback();
    releasecapture();
    if (r.sound) DSOUND_release(r.sound);
    r.sound = nullptr;
    freetable(r.waves);
    freetable(r.taunts);
    return VOICE_OK;
}

int32_t VOICE_OpenWave(const char* folder, const char* name) {
    deletereader();
    r.reader = new WAVEREADER;
    // The new reader is set up but not opened on the file; playing it needs VOICE_LoadWave.
    WAVEFILE_Init(r.reader);
    return WAVE_ShowFormat(joined(folder, name).c_str());
}

int32_t VOICE_LoadWave(const char* folder, const char* name, uint32_t* lengthMs) {
    if (!r.sound) return VOICE_EFAIL;
    deletereader();
    r.reader = new WAVEREADER;
    WAVEFILE_Init(r.reader);
    int32_t result = WAVEREADER_Open(r.reader, joined(folder, name).c_str());
    if (result != 0 || !r.reader->format) {
        msgbox_show("ERROR", "Bad wave file.", MsgButtons::Ok, MSG_OK);
        deletereader();
        return result != 0 ? result : VOICE_EFAIL;
    }
    releaseplayback();
    // The length in the file's own format (64-bit: a long file must not wrap).
    const WAVEFORMAT* f = r.reader->format;
    const uint64_t persecond = uint64_t(f->bitspersample / 8) * f->channels * f->samplespersec;
    // 88,200 bytes at 44,100 a second give 2,000 ms. A format with a zero field gives length 0
    // instead of a division by zero.
    if (lengthMs) *lengthMs = persecond ? uint32_t(uint64_t(riffsize()) * 1000 / persecond) : 0;
    if ((result = createplaybackbuffer()) != VOICE_OK) {
        msgbox_show("ERROR", "Couldn't create sound buffer.", MsgButtons::Ok, MSG_OK);
        releaseplayback();
        deletereader();
    }
    return result;
}

int32_t VOICE_GetPlaybackStatus(uint32_t* status) {
    if (!r.playback) return VOICE_EFAIL;
    return code(DSOUND_status(r.playback, status));
}

int32_t VOICE_GetPlaybackProgress(float* progress) {
    if (!r.playback || !r.reader || riffsize() == 0) return VOICE_EFAIL;
    uint32_t cursor = 0;
    const int32_t result = code(DSOUND_position(r.playback, &cursor, nullptr));
    if (result != VOICE_OK) return failed(result);
    *progress = float(cursor) / float(riffsize());
    return VOICE_OK;
}

int32_t VOICE_StartPlayback(int loop) {
    if (!r.playback) return VOICE_EFAIL;
    int32_t result = restoreplayback(loop);
    // Refills even when nothing was lost, so playback starts at the beginning of the file. loop
    // just decides how the reader is used; DSOUND_play gets 1 in both cases.
    if (result == VOICE_OK) result = fillplaybackall(loop);
    if (result == VOICE_OK) result = code(DSOUND_play(r.playback, 1));
    return result == VOICE_OK ? result : failed(result);
}

int32_t VOICE_StreamPlayback(int loop) {
    if (!r.playback) return VOICE_EFAIL;
    uint32_t cursor = 0;
    int32_t result = code(DSOUND_position(r.playback, &cursor, nullptr));
    if (result != VOICE_OK) return failed(result);
    // How far the cursor moved since the last call, across the wrap if need be: from 130,000 to
    // 1,000 in a buffer of 132,296 is 3,296. A full lap between two calls would go unseen, so
    // calls must come more often than that.
    r.played += cursor >= r.lastcursor ? cursor - r.lastcursor : cursor + r.playbacksize - r.lastcursor;
    r.lastcursor = cursor;
    uint32_t locked = 0;
    if ((result = lockandfill(loop, r.nextwrite, r.segmentsize, &locked)) != VOICE_OK) return result;
    // The end of the file is met while filling, ahead of the sound, so the buffer runs on until
    // enough bytes have been played.
    if (r.ended) {
        const uint32_t riff = riffsize();
        const uint32_t stopat = riff > r.segmentsize ? riff - r.segmentsize : riff;
        if (r.played >= stopat) DSOUND_stop(r.playback);
    }
    r.nextwrite = (r.nextwrite + locked) % r.playbacksize;
    return VOICE_OK;
}

int32_t VOICE_StopPlayback() {
    if (!r.playback) return VOICE_EUNEXPECTED;
    return code(DSOUND_stop(r.playback));
}

int32_t VOICE_PausePlayback(int pause) {
    uint32_t status = 0;
    if (!r.playback || DSOUND_status(r.playback, &status) != DSOUND_OK) return VOICE_EUNEXPECTED;
    const bool running = status & (DSOUND_PLAYING | DSOUND_LOOPING);
    // Pausing needs a running buffer and resuming a stopped one; anything else is
    // VOICE_EUNEXPECTED and changes nothing.
    if (pause ? !running : running) return VOICE_EUNEXPECTED;
    if (pause) {
        DSOUND_position(r.playback, &r.paused, nullptr);
        DSOUND_stop(r.playback);
        VOICE_DebugPrint("pb paused at %u\n", r.paused);
        return VOICE_OK;
    }
    // Resuming puts the cursor back without refilling, so r.played and r.nextwrite go on from
    // where they stood.
    DSOUND_setposition(r.playback, r.paused);
    VOICE_DebugPrint("pb paused at %u\n", r.paused);
    const int32_t result = code(DSOUND_play(r.playback, 1));
    r.paused = 0;
    return result;
}

int VOICE_CreateRecording(const char* folder, const char* name) {
    if (!r.sound || !r.format) return 0;
    deletewriter();
    r.writer = new WAVEWRITER;
    WAVEFILE_Init(r.writer);
    if (WAVEWRITER_Open(r.writer, joined(folder, name).c_str(), r.format) != 0) {
        msgbox_show("Error", "Can't create wave file.", MsgButtons::Ok, MSG_OK);
        deletewriter();
        return 0;
    }
    return createcapturebuffer(*r.format) == VOICE_OK ? 1 : 0;
}

int32_t VOICE_StartRecording() {
    if (!r.capture) return VOICE_EFAIL;
    const int32_t result = code(DSOUND_startcapture(r.capture));
    return result == VOICE_OK ? result : failed(result);
}

int32_t VOICE_StopRecording() {
    if (!r.capture) return VOICE_OK;
    // Capture stops first so that the position stands still for the last save, and the writer goes
    // last because its removal closes the file.
    DSOUND_stopcapture(r.capture);
    VOICE_SaveCaptured();
    deletewriter();
    return VOICE_OK;
}

int32_t VOICE_SaveCaptured() {
    // Answers 1 when there is nothing to write, 0 when data was written and a VOICE code on
    // failure.
    if (!r.capture || !r.writer || r.segmentsize == 0) return 1;
    uint32_t read = 0;
    const int32_t result = code(DSOUND_captureposition(r.capture, &read));
    if (result != VOICE_OK) return failed(result);
    // Bytes recorded since the last save, cut to whole segments. In a buffer of 22,048 with
    // nextcapture 16,536 and the cursor at 5,612 that is 11,124, cut to 11,024. A cursor equal to
    // nextcapture reads as empty, so a save is due before a full lap has passed.
    uint32_t n = read >= r.nextcapture ? read - r.nextcapture : read + r.capturesize - r.nextcapture;
    n -= n % r.segmentsize;
    if (n == 0) return 1;
    VOICE_DebugPrint("Writing %5d bytes to file from capture buffer starting at offset %d\n", int(n),
                     int(r.nextcapture));
    std::vector<uint8_t> bytes(n);
    if (DSOUND_captureread(r.capture, r.nextcapture, bytes.data(), n) != DSOUND_OK)
        return failed(VOICE_EFAIL);
    uint32_t done = 0;
    if (WAVEWRITER_Write(r.writer, n, bytes.data(), &done) != 0 || done != n) return failed(VOICE_EFAIL);
    // Moves on only after the file has taken the bytes; a failed write leaves nextcapture where it
    // was.
    r.nextcapture = (r.nextcapture + n) % r.capturesize;
    return 0;
}

void VOICE_MakeNewSoundName(const char* folder, char* out, size_t size) {
    if (!out || size == 0) return;
    char name[64];
    for (;;) {
        std::snprintf(name, sizeof name, "NewSound%u.wav", newsoundcounter++);
        FILE* taken = std::fopen(joined(folder, name).c_str(), "rb");
        if (!taken) break;
        std::fclose(taken);
    }
    out[0] = '\0';
    // An empty file claims the name on disk at once. The name is handed out last, so out stays an
    // empty string if the file cannot be made.
    FILE* created = std::fopen(joined(folder, name).c_str(), "wb");
    if (!created) return;
    std::fclose(created);
    std::snprintf(out, size, "%s", name);
}

char** VOICE_ListWaves(const char* folder, int32_t* count) {
    freetable(r.waves);
    int32_t found = 0;
    const std::string where = folder && *folder ? folder : ".";
    if (DIR* d = opendir(where.c_str())) {
        while (found < VOICE_TABLENAMES) {
            const dirent* e = readdir(d);
            if (!e) break;
            const size_t length = std::strlen(e->d_name);
            // The length test comes first, since a shorter name would put the comparison before
            // its start. Case does not matter: .WAV counts too.
            if (length >= 4 && strcasecmp(e->d_name + length - 4, ".wav") == 0)
                r.waves[found++] = strdup(e->d_name);
        }
        closedir(d);
    }
    if (count) *count = found;
    return r.waves;
}

char** VOICE_ReadTauntList(const char* folder, const char* file, int32_t* count) {
    freetable(r.taunts);
    if (count) *count = 0;
    FILE* f = std::fopen(joined(folder, file).c_str(), "r");
    if (!f) return nullptr;
    int32_t stored = 0;
    char line[256];
    while (std::fgets(line, 255, f)) {
        // Cuts at either character, so lists with CR LF line ends work as well.
        line[std::strcspn(line, "\r\n")] = '\0';
        struct stat st;
        // A name is kept if it leads to a regular file with something in it. A blank line names
        // just the folder and drops out.
        if (stored < VOICE_TAUNTS && stat(joined(folder, line).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            st.st_size > 0)
            r.taunts[stored++] = strdup(line);
    }
    std::fclose(f);
    if (count) *count = stored;
    return r.taunts;
}

void VOICE_WriteTauntList(const char* folder, const char* file, char** names, int32_t count) {
    if (count <= 0 || !folder || !file || !names) return;
    FILE* f = std::fopen(joined(folder, file).c_str(), "w");
    if (!f) return;
    // Null entries leave no line, so later names move up when the list is read back.
    for (int32_t i = 0; i < count; ++i)
        if (names[i]) std::fprintf(f, "%s\n", names[i]);
    std::fclose(f);
}

int32_t VOICE_BuildTauntBank(const char* sourceFolder, const char* archiveFolder, char** names,
                             int32_t count) {
    // Four banks at most: the archive has four records.
    const int32_t banks = count < 0 ? 0 : (count > VOICE_BANKS ? VOICE_BANKS : count);
    // Recording i goes into banknames[i], next to the sources. One failure ends the run before the
    // archive is opened, so an existing archive stays as it was.
    for (int32_t i = 0; i < banks; ++i)
        if (!names || !names[i] ||
            convert(joined(sourceFolder, names[i]), joined(sourceFolder, banknames[i])) != VOICE_OK)
            return VOICE_EFAIL;
    return VOICE_PackTauntArchive(sourceFolder, banknames, banks, joined(archiveFolder, "user.big").c_str());
}

int32_t VOICE_PackTauntArchive(const char* sourceFolder, const char* const* bankNames, int32_t banks,
                               const char* archivePath) {
    FILE* archive = std::fopen(archivePath, "wb");
    if (!archive) {
        std::printf("Couldn't open %s\n", archivePath);
        return VOICE_EFAIL;
    }
    VOICE_OFFSETRECORD records[VOICE_BANKS] = {};
    uint32_t offset = 0;
    std::vector<uint8_t> bytes;
    for (int32_t i = 0; i < VOICE_BANKS && i < banks; ++i) {
        const std::string path = joined(sourceFolder, bankNames[i]);
        if (!readwhole(path, &bytes)) {
            std::printf("Couldn't open file %s.  Aborting...\n", path.c_str());
            std::fclose(archive);
            return VOICE_EFAIL;
        }
        // Banks of 1,000 and 500 bytes give the records (0, 1,000) and (1,000, 500); banks that
        // are not packed keep zeros.
        records[i] = {offset, uint32_t(bytes.size())};
        offset += uint32_t(bytes.size());
        if (std::fwrite(bytes.data(), 1, bytes.size(), archive) != bytes.size()) {
            std::printf("Out of space or something when adding file %s\n", path.c_str());
            std::fclose(archive);
            return VOICE_EFAIL;
        }
    }
    if (std::fclose(archive) != 0) return VOICE_EFAIL;
    // The offsets are written after the archive has closed without error, so a failed pack does
    // not replace them.
    return writeoffsets(offsetname(archivePath), records) ? VOICE_OK : VOICE_EFAIL;
}

const char* VOICE_ErrorText(int32_t result) {
    // The failure codes listed have their top bit set and are negative as int32_t; as unsigned
    // values they match the constants.
    switch (uint32_t(result)) {
    case 0: return "No error.";
    case 0x80004005u: return "Generic failure.";
    case 0x80004001u: return "Action not supported.";
    case 0x80070057u: return "One or more of the parameters passed to the function are incorrect.";
    case 0x8007000Eu: return "DirectDraw does not have enough memory to perform the operation.";
    default: return "Unrecognized error value.";
    }
}

void VOICE_DebugPrint(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    debug_output(text);
}
