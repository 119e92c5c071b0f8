#pragma once
// Sound streams: long sounds read chunk by chunk through a runtime stream, their
// data blocks played in place from the stream's ring by voices whose streamed
// sources read a block queue.
#include <cstdint>

#include "sound/voice.h"

struct STREAM_Handle;
struct STREAM_Chunk;

enum { SOUND_MAXSTREAMS = 16 };

struct SOUNDSTREAMFORMAT {
    uint16_t rate;
    uint8_t channels;
    uint8_t code;  // the header's sample code (0, 2, 3 interleaved; explicit codes)
};

struct SOUNDSTREAMPARAMS {
    int16_t basepitch;       // always 0
    uint8_t priority;        // 0x06
    uint8_t gain;            // 127
    uint8_t pan;             // 64
    uint8_t send;            // 0x13
    uint8_t bendrange;       // 0x0A
    uint8_t explicitformat;  // 0x80
    int16_t direction[4];    // 0x9C..0x9F
    uint8_t* stretch[4];     // copies in the work area
    uint32_t stretchlength[4];
};

struct SOUNDREQUEST {
    int32_t id;          // runtime request id
    int32_t handle;      // serial + slot
    int32_t firstblock;  // -1 until the first data block
    int32_t latestblock;
    int32_t bytespersecond;  // 0 until the header was read
    int32_t played;
    int32_t total;
    int32_t queued;  // frames queued and not yet played
    int32_t blocks;
    int32_t chunkcount;  // from "SCCl", stored only
    int16_t prebuffer;   // ms; negative holds
};

// One block of the queue: its chunk stays taken from the runtime stream until
// the driving channel has finished it.
struct SOUNDQUEUEBLOCK {
    int32_t serial;
    int32_t frames;
    uint8_t* data[4];
    uint32_t bytes[4];  // readable from each channel's data
    STREAM_Chunk* chunk;
};

struct SOUNDQUEUE {
    int32_t sound;  // handle of the sound playing it, -1 none
    SOUNDSTREAMFORMAT format;
    int32_t capacity;
    SOUNDQUEUEBLOCK* ring;
    int32_t readpos[4];
    int32_t pending[4];  // blocks not yet taken by each channel
    int32_t writepos;
    int32_t oldest;  // first entry not yet given back
    int32_t filled;  // entries not yet given back
    int32_t driving;
    int32_t playing;  // entry the driving channel plays, -1 none
    int32_t queuedframes;
    int32_t takenframes;
    const uint8_t* stretch[4];
    uint32_t stretchlength[4];
    void (*release)(int32_t queue, STREAM_Chunk* chunk);
    void (*consume)(int32_t queue, int32_t frames);
    int32_t owner;  // stream slot
};

struct SOUNDSTREAM {
    SOUNDREQUEST* requests;
    STREAM_Handle* stream;
    int32_t sound;
    int32_t queue;
    int32_t serial;
    uint8_t state;  // 0 idle, 1 playing, 2 format change waiting
    uint8_t maxrequests;
    uint8_t queued;
    uint8_t current;
    uint8_t ownstream;  // 1: the caller's runtime stream
    uint8_t hasgains;
    uint8_t gains[4];
    SOUNDSTREAMFORMAT format, nextformat;
    SOUNDSTREAMPARAMS params, nextparams;
    SOUNDPLAY play;
};

int32_t SOUND_streamheadersize(int32_t requests, int32_t blocks);
int32_t SOUND_streambuffersize(int32_t requests, int32_t blocks);
int32_t SOUND_openstreamex(const SOUNDPLAY* play, int32_t requests, int32_t blocks, void* memory,
                           int32_t size, STREAM_Handle* stream, int usegiven);
int32_t SOUND_openstream(const SOUNDPLAY* play, int32_t requests, int32_t blocks, void* memory, int32_t size);
int32_t SOUND_openstreamon(STREAM_Handle* stream, const SOUNDPLAY* play, int32_t requests, int32_t blocks,
                           void* memory, int32_t size);
// mode 0 file (source = name, argument = offset), 1 memory (source), 2 a runtime
// request id (argument).
int32_t SOUND_queue(int32_t slot, int32_t prebuffer, const void* source, int32_t argument, int32_t mode);
int32_t SOUND_queuefile(int32_t slot, int32_t prebuffer, const char* name, int32_t offset);
int32_t SOUND_queuememory(int32_t slot, int32_t prebuffer, const void* address);
int32_t SOUND_queuerequest(int32_t slot, int32_t prebuffer, int32_t id);
int32_t SOUND_stopstream(int32_t slot);
int32_t SOUND_closestream(int32_t slot);
int32_t SOUND_closeallstreams();
int32_t SOUND_setstreamvolume(int32_t slot, int32_t volume);
int32_t SOUND_fadestream(int32_t slot, int32_t ms, int32_t volume);
int32_t SOUND_getstreamlevel(int32_t slot);
int32_t SOUND_getstreaminfo(int32_t slot, int32_t out[3]);
int32_t SOUND_getrequeststatus(int32_t handle, int32_t out[4]);
int32_t SOUND_setstreamgreedy(int32_t slot, int32_t bytes);
const SOUNDSTREAM* SOUND_streamrecord(int32_t slot);  // null when not open

// One pass over the open streams (a library service).
void SOUND_streamservice();

// Splits a stream block in place into planes; answers the plane size, 0 when
// nothing was split.
int32_t SOUND_deinterleave(uint8_t* data, int32_t frames, int32_t channels, int32_t code);
int32_t SOUND_startqueue(int32_t queue, const SOUNDSTREAMFORMAT* format, const SOUNDSTREAMPARAMS* params,
                         const SOUNDPLAY* play);

// Block queue operations of the streamed sources.
const uint8_t* SOUND_queuenext(int32_t queue, int32_t channel, int32_t* frames, uint32_t* bytes);
void SOUND_queueconsumed(int32_t queue, int32_t channel, int32_t frames);
int32_t SOUND_queuedframes(int32_t queue);
