#pragma once
// Asynchronous loads: whole files into new blocks, whole files into given memory, and
// pieces of one open segment file, each a chain of file operations on the device
// threads. A request either names a routine, called later from the sync tasks on the
// thread that runs them, or is polled by its id.
#include <atomic>
#include <cstdint>

constexpr int32_t ASYNC_MAXREQUESTS = 256;
constexpr int ASYNC_FIRSTPRIORITY = 100;  // the first operation of a request
constexpr int ASYNC_CHAINPRIORITY = 99;   // every operation after it

using ASYNC_Routine = void (*)(int32_t id);

enum : int32_t { ASYNC_CANCELNONE = 0, ASYNC_CANCELASKED = 1, ASYNC_CANCELRECYCLED = 2 };
enum : int32_t { ASYNC_WHOLE = 0, ASYNC_AT = 1, ASYNC_SEGMENT = 2, ASYNC_READ = 3 };

struct ASYNC_Request {
    int32_t id;           // serial above the table position in the low byte; the position alone when free
    ASYNC_Request* next;  // free or done queue
    int32_t loaded;
    int32_t cancel;
    uintptr_t data;  // whole-file loads: 1 until the block is allocated, then the block
    ASYNC_Routine routine;
    std::atomic<int32_t> opid;  // 0 when no operation is in flight
    int32_t file;
    int32_t position;  // of the next read
    uint32_t flags;    // allocation flags of a whole-file load
    int32_t left;      // bytes still to read
    uint8_t* address;  // destination of the next read
    int32_t kind;
    int32_t asked;  // bytes of the read in flight
    int priority;   // of the next operation
};

int initasync(int32_t count, int32_t readsize, uint32_t flags);
int32_t asyncloadfile(const char* name, uint32_t flags, ASYNC_Routine routine);
int32_t asyncloadfilepoll(const char* name, uint32_t flags);
int32_t asyncloadfileat(const char* name, void* address, ASYNC_Routine routine);
int32_t asyncloadfileatpoll(const char* name, void* address);
int asyncsetfile(const char* name);
int32_t asyncloadsegment(int32_t position, void* address, int32_t count, ASYNC_Routine routine);
int32_t asyncloadsegmentpoll(int32_t position, void* address, int32_t count);
int32_t asyncread(void* address, int32_t count, ASYNC_Routine routine);
int32_t asyncreadpoll(void* address, int32_t count);
void asynccancel(int32_t id);
int32_t asyncstatus(int32_t id);
void* asyncgetdata(int32_t id);
ASYNC_Request* asyncrequest(int32_t id);
// The sync task that calls the routines of finished requests.
int32_t ASYNC_poll(int32_t argument, int32_t late);
void ASYNC_shutdown();
