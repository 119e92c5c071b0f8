#pragma once
// Chunked streams: a queue of files, parts of files and memory blocks made of tagged
// chunks is read ahead into a ring the caller supplies, on the file system's device
// threads, and every complete chunk is handed to the tap its tag is routed to.
// Consumers take chunks in place and release them; released space is reused.
#include <atomic>
#include <bit>
#include <cstdint>

struct LOCK_Record;

static_assert(std::endian::native == std::endian::little, "chunk headers are read in place");

constexpr int32_t STREAM_MINREQUESTS = 2;
constexpr int32_t STREAM_MAXREQUESTS = 256;
constexpr int32_t STREAM_MAXFILTERS = 16;
constexpr int32_t STREAM_READSIZE = 8192;
constexpr int32_t STREAM_MINRING = 24576;       // bytes beyond STREAM_memsize
constexpr uint32_t STREAM_MAXCHUNK = 1u << 24;  // sizes must stay below this
constexpr int STREAM_NAMESIZE = 260;
constexpr int STREAM_NORMALPRIORITY = 150;
constexpr int STREAM_GREEDYPRIORITY = 50;

// Tags the ring uses for its own marks.
constexpr uint32_t STREAM_TAGWRAP = 0xFFFFFFFFu;      // data goes on at the ring start
constexpr uint32_t STREAM_TAGRELEASED = 0xFFFFFFFEu;  // released or dropped; the size stays

// Taps a filter row may name besides 1..taps.
constexpr int32_t STREAM_TAPDROP = -1;
constexpr int32_t STREAM_TAPABORT = -2;  // a chunk routed here is reported

enum : int32_t { STREAM_IDLE = 0, STREAM_READING = 1, STREAM_STALLED = 2 };
enum : int32_t {
    STREAM_REQFREE = 0,
    STREAM_REQQUEUED = 1,
    STREAM_REQACTIVE = 2,
    STREAM_REQFINISHED = 3,
    STREAM_REQCANCELLED = 4,
};
enum : int32_t { STREAM_KINDFILE = 0, STREAM_KINDMEMORY = 1 };

// A chunk header, in the file and in the ring. Chunks lie at any byte offset of the
// ring, so the header is declared byte-aligned.
struct __attribute__((packed)) STREAM_Chunk {
    uint32_t tag;   // four characters in file order
    uint32_t size;  // the whole chunk with this header
};
static_assert(sizeof(STREAM_Chunk) == 8);

// The tag of four characters as it reads from a file.
constexpr uint32_t STREAM_tag(const char (&text)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24;
}

struct STREAM_Control;

// A tap record; a pointer to any tap of a stream is a handle of that stream.
struct STREAM_Handle {
    STREAM_Control* control;
    int32_t tap;
    int32_t waiting;     // bytes of routed chunks not yet taken
    STREAM_Chunk* next;  // the next chunk to take, null when none waits
};

struct STREAM_Filter {
    uint32_t mask;
    uint32_t value;
    int32_t tap;
};

struct STREAM_Request {
    int32_t id;  // serial above the table position in the low byte
    int32_t state;
    STREAM_Request* prev;
    STREAM_Request* next;
    int32_t kind;
    char name[STREAM_NAMESIZE];
    const uint8_t* address;  // memory requests
    int32_t offset;          // file: where to start; memory: total size
    uint32_t endtag;
    int32_t ringstart;  // ring offset where the request's data starts
};

// Sits at the start of the caller's memory, before the tables and the ring.
struct STREAM_Control {
    char magic[4];  // "STRM"
    LOCK_Record* lock;
    STREAM_Request* requests;
    int32_t requestcount;
    STREAM_Filter* filters;
    int32_t filtercount;
    STREAM_Handle* taps;
    int32_t tapcount;
    uint8_t* ring;
    uint8_t* ringend;
    std::atomic<int32_t> state;
    int32_t normalpriority;
    int32_t greedypriority;
    int32_t greedylevel;
    int32_t greedystate;
    int32_t usage;  // bytes in routed chunks not yet released
    // Ring offsets: the oldest live byte, the first chunk not yet routed, the end of the data.
    int32_t readpos;
    int32_t parsepos;
    int32_t writepos;
    int32_t wrapat;  // offset of the live wrap mark, -1 when none
    STREAM_Request* head;
    STREAM_Request* current;
    STREAM_Request* tail;
    STREAM_Request* freelist;
    char name[STREAM_NAMESIZE];  // the file now open
    int32_t file;
    int32_t position;           // of the next read, in the file or the memory block
    std::atomic<int32_t> opid;  // file operation in flight, 0 when none
    int32_t readsize;
};

int32_t STREAM_memsize(int32_t requests, int32_t filters, int32_t taps);
STREAM_Handle* STREAM_create(int32_t requests, int32_t filters, int32_t taps, void* memory, int32_t size);
void STREAM_destroy(STREAM_Handle* handle);
void STREAM_setfilter(STREAM_Handle* handle, int32_t row, uint32_t mask, uint32_t value, int32_t tap);
void STREAM_setpriority(STREAM_Handle* handle, int32_t normal, int32_t greedy);
void STREAM_setgreedylevel(STREAM_Handle* handle, int32_t bytes);
void STREAM_setgreedystate(STREAM_Handle* handle, int32_t on);
STREAM_Handle* STREAM_taphandle(STREAM_Handle* handle, int32_t n);
int32_t STREAM_tapnum(STREAM_Handle* taphandle);
// Request ids, 0 when no request is free (or the name does not fit its buffer).
int32_t STREAM_queuefile(STREAM_Handle* handle, const char* name, int32_t offset, uint32_t endtag);
// Size 0: the chunks from `address` up to and including the first carrying the end tag.
int32_t STREAM_queuemem(STREAM_Handle* handle, const void* address, int32_t size, uint32_t endtag);
void STREAM_cancelrequest(STREAM_Handle* handle, int32_t id);
void STREAM_kill(STREAM_Handle* handle);
STREAM_Chunk* STREAM_get(STREAM_Handle* taphandle);
void STREAM_release(STREAM_Handle* handle, STREAM_Chunk* chunk);
int32_t STREAM_gettable(STREAM_Handle* taphandle);
int32_t STREAM_state(STREAM_Handle* handle);
int32_t STREAM_isendofstream(STREAM_Handle* taphandle);
int32_t STREAM_buffersize(STREAM_Handle* handle);
int32_t STREAM_bufferusage(STREAM_Handle* handle);
int32_t STREAM_taprequestid(STREAM_Handle* taphandle);
int32_t STREAM_requeststate(STREAM_Handle* handle, int32_t id);
