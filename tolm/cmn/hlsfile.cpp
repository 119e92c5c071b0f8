// Whole-file loads and saves over the asynchronous file system. Each call is one
// atomic section at FILE_DEFAULTPRIORITY: the open goes at that priority and every
// later step one below, so a load in progress overtakes another caller's open.
#include "tolm/cmn/hlsfile.h"

#include <cstring>

#include "tolm/cmn/abort.h"
#include "tolm/cmn/locatbig.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/pc/nfile.h"

namespace {

// The inputs and outputs of one section.
struct LoadCall {
    const char* name;
    uint32_t flags;
    // Destination for FILE_loadat, source for FILE_save; the other calls pass null.
    void* address;
    int32_t amount;  // maximum (loadat) or size (save)
    int report;
    void* block;  // the loaded block, for the calls that make one
};

// Sets the place of the failure before the hook runs; a null name becomes an empty string because
// the formats hold a %s.
void hls_report(int line, const char* format, const char* name) {
    SYS_abortfile = "tolm/cmn/hlsfile";
    SYS_abortline = line;
    SYS_aborthook(format, name ? name : "");
}

// A macro, so that __LINE__ is taken at the place of use.
#define HLS_FAIL(call, format)                                          \
    do {                                                                \
        if ((call)->report) hls_report(__LINE__, format, (call)->name); \
    } while (0)

// Answers 0 when the open fails, so the callers treat a handle of 0 as no file.
int32_t open_read(LoadCall* call, int32_t priority) {
    int32_t file = 0;
    if (!FILE_opensync(call->name, FILE_MODEREAD, priority, &file)) return 0;
    return file;
}

// The LoadCall sits on the caller's stack and its results are read as soon as this returns, so the
// section must be finished by then.
int32_t run(FILE_AtomicRoutine routine, LoadCall* call) {
    return FILESYS_atomic(routine, FILE_deviceofpath(call->name), FILE_DEFAULTPRIORITY, call);
}

// A failed open answers 0, so the result alone does not tell it from an empty file.
int32_t FILE_size(int32_t priority, void* argument) {
    auto* call = static_cast<LoadCall*>(argument);
    const int32_t file = open_read(call, priority);
    if (!file) {
        HLS_FAIL(call, "FILE_size - unable to open file %s\n");
        return 0;
    }
    const int32_t size = FILE_sizesync(file, priority - 1);
    FILE_closesync(file, priority - 1);
    return size;
}

// Opens, sizes, allocates, reads and closes, then offers the block to the hook. On success the
// block goes to the caller through call->block; each failure after the allocation frees it and
// leaves call->block null.
int32_t FILE_load(int32_t priority, void* argument) {
    auto* call = static_cast<LoadCall*>(argument);
    call->block = nullptr;
    const int32_t file = open_read(call, priority);
    if (!file) {
        HLS_FAIL(call, "FILE_load - unable to open file %s\n");
        return 0;
    }
    const int32_t size = FILE_sizesync(file, priority - 1);
    // A negative size is treated like a failed allocation: the file is closed and nothing is read.
    void* block = size >= 0 ? MEM_alloc(call->name, size, call->flags) : nullptr;
    if (!block) {
        FILE_closesync(file, priority - 1);
        HLS_FAIL(call, "FILE_load - unable to reserve memory for file %s\n");
        return 0;
    }
    // An empty file skips the read and still passes the check below, with count and size both 0.
    const int32_t count = size ? FILE_readsync(file, 0, block, size, priority - 1) : 0;
    FILE_closesync(file, priority - 1);
    // A read that stops early would hand back a block with an unset tail.
    if (count != size) {
        MEM_free(block);
        HLS_FAIL(call, "FILE_load - unable to read file %s\n");
        return 0;
    }
    // The hook may answer with another block, which replaces this one without freeing it here.
    // Null rejects the load without a report; the original block is then freed here, so the hook
    // must not have freed it.
    if (FILE_afterloadhook) {
        void* kept = FILE_afterloadhook(block, call->name, call->flags);
        if (!kept) {
            MEM_free(block);
            return 0;
        }
        block = kept;
    }
    call->block = block;
    return 1;
}

// Reads into the caller's memory and answers the number of bytes read; an empty file gives 0
// without a report.
int32_t FILE_loadat(int32_t priority, void* argument) {
    auto* call = static_cast<LoadCall*>(argument);
    const int32_t file = open_read(call, priority);
    if (!file) {
        HLS_FAIL(call, "FILE_loadat - unable to open file %s\n");
        return 0;
    }
    const int32_t size = FILE_sizesync(file, priority - 1);
    // A maximum of 0 or less means the whole file. With a file of 4000 bytes, a maximum of 100
    // reads 100 and one of 5000 reads 4000.
    const int32_t want = call->amount > 0 && call->amount < size ? call->amount : size;
    const int32_t count = want > 0 ? FILE_readsync(file, 0, call->address, want, priority - 1) : 0;
    FILE_closesync(file, priority - 1);
    if (count != want) {
        HLS_FAIL(call, "FILE_loadat - unable to read file %s\n");
        return 0;
    }
    return count;
}

// Loads only the header of a big file: one read of fixed length, then a second for the remainder
// if the size found in the first part is larger.
int32_t FILE_loadbigheader(int32_t priority, void* argument) {
    auto* call = static_cast<LoadCall*>(argument);
    call->block = nullptr;
    const int32_t file = open_read(call, priority);
    if (!file) {
        HLS_FAIL(call, "FILE_loadbigheader - unable to open file %s\n");
        return 0;
    }
    // Common exit for failures after the open: frees the block if there is one, closes the file,
    // reports, and answers 0 for the routine to return.
    auto fail = [&](void* block, const char* format) {
        if (block) MEM_free(block);
        FILE_closesync(file, priority - 1);
        HLS_FAIL(call, format);
        return 0;
    };
    auto* block = static_cast<uint8_t*>(MEM_alloc(call->name, FILE_BIGHEADERFIRST, call->flags));
    if (!block) return fail(nullptr, "FILE_loadbigheader - unable to reserve memory for file %s\n");
    const int32_t length = FILE_sizesync(file, priority - 1);
    const int32_t first = FILE_readsync(file, 0, block, FILE_BIGHEADERFIRST, priority - 1);
    // A file shorter than the first part gives a short read, so the count is compared with the
    // smaller length; any other count leaves size 0, which is rejected below.
    const int32_t expect = length < FILE_BIGHEADERFIRST ? length : FILE_BIGHEADERFIRST;
    const int32_t size = first == expect && first > 0 ? BIG_headersizein(block, size_t(first)) : 0;
    // A directory that claims more than the file holds cannot be read whole.
    if (!BIG_headertypein(block, size_t(first > 0 ? first : 0)) || size <= 0 || size > length)
        return fail(block, "FILE_loadbigheader - invalid big file header in file %s\n");
    // A header that fits stays in the first block, which keeps its FILE_BIGHEADERFIRST length.
    // Otherwise the bytes already read are copied and only the rest is read.
    if (size > FILE_BIGHEADERFIRST) {
        auto* whole = static_cast<uint8_t*>(MEM_alloc(call->name, size, call->flags));
        if (!whole) return fail(block, "FILE_loadbigheader - unable to reserve memory for file %s\n");
        std::memcpy(whole, block, FILE_BIGHEADERFIRST);
        MEM_free(block);
        block = whole;
        const int32_t rest = size - FILE_BIGHEADERFIRST;
        if (FILE_readsync(file, FILE_BIGHEADERFIRST, block + FILE_BIGHEADERFIRST, rest, priority - 1) != rest)
            return fail(block, "FILE_loadbigheader - unable to read file %s\n");
    }
    FILE_closesync(file, priority - 1);
    call->block = block;
    return 1;
}

// A size of 0 writes nothing and succeeds, leaving the file as the open made it. After a failed
// write the file is closed but not deleted.
int32_t FILE_save(int32_t priority, void* argument) {
    auto* call = static_cast<LoadCall*>(argument);
    int32_t file = 0;
    if (!FILE_opensync(call->name, FILE_MODECREATE | FILE_MODETRUNCATE, priority, &file) || !file) {
        HLS_FAIL(call, "FILE_save - unable to open file %s\n");
        return 0;
    }
    const int32_t size = call->amount;
    const int32_t count = size > 0 ? FILE_writesync(file, 0, call->address, size, priority - 1) : 0;
    FILE_closesync(file, priority - 1);
    if (count != size) {
        HLS_FAIL(call, "FILE_save - failure writing to file %s\n");
        return 0;
    }
    return 1;
}

int32_t size_call(const char* name, int report) {
    LoadCall call{name, 0, nullptr, 0, report, nullptr};
    return run(FILE_size, &call);
}

void* load_call(FILE_AtomicRoutine routine, const char* name, uint32_t flags, int report) {
    LoadCall call{name, flags, nullptr, 0, report, nullptr};
    return run(routine, &call) ? call.block : nullptr;
}

int32_t loadat_call(const char* name, void* address, int32_t maximum, int report) {
    LoadCall call{name, 0, address, maximum, report, nullptr};
    return run(FILE_loadat, &call);
}

int save_call(const char* name, const void* address, int32_t size, int report) {
    // The cast only fits the struct shared with the loads; FILE_save uses the address as the
    // source of its write.
    LoadCall call{name, 0, const_cast<void*>(address), size, report, nullptr};
    return run(FILE_save, &call);
}

// Each file loads in its own section on its own device; the answer is 0 when any failed.
struct ScatterCall {
    int32_t count;
    const char* const* names;
    // One entry per name, set to null where the load failed.
    void** results;
    uint32_t flags;
    int report;
};

// Goes on after a failure, so the blocks that did load stay in results and are the caller's to
// free even when the answer is 0. The priority is unused, since each FILE_load_quiet starts its
// own section at FILE_DEFAULTPRIORITY.
int32_t FILE_scatterload(int32_t, void* argument) {
    auto* call = static_cast<ScatterCall*>(argument);
    int32_t all = 1;
    for (int32_t i = 0; i < call->count; ++i) {
        call->results[i] = FILE_load_quiet(call->names[i], call->flags);
        if (!call->results[i]) {
            all = 0;
            if (call->report)
                hls_report(__LINE__, "FILE_scatterload - unable to load file %s\n", call->names[i]);
        }
    }
    return all;
}

// A count below 1 or a null array answers 0 without a report. The outer section runs on the device
// of the first name, whatever devices the others are on.
int scatter_call(int32_t count, const char* const* names, void** results, uint32_t flags, int report) {
    if (count < 1 || !names || !results) return 0;
    ScatterCall call{count, names, results, flags, report};
    return FILESYS_atomic(FILE_scatterload, FILE_deviceofpath(names[0]), FILE_DEFAULTPRIORITY, &call);
}

}  // namespace

// The _report and _quiet forms differ only in the flag that lets failures reach hls_report.
int32_t FILE_size_report(const char* name) { return size_call(name, 1); }
int32_t FILE_size_quiet(const char* name) { return size_call(name, 0); }
void* FILE_load_report(const char* name, uint32_t flags) { return load_call(FILE_load, name, flags, 1); }
void* FILE_load_quiet(const char* name, uint32_t flags) { return load_call(FILE_load, name, flags, 0); }
int32_t FILE_loadat_report(const char* name, void* address, int32_t maximum) {
    return loadat_call(name, address, maximum, 1);
}
int32_t FILE_loadat_quiet(const char* name, void* address, int32_t maximum) {
    return loadat_call(name, address, maximum, 0);
}
int FILE_scatterload_report(int32_t count, const char* const* names, void** results, uint32_t flags) {
    return scatter_call(count, names, results, flags, 1);
}
int FILE_scatterload_quiet(int32_t count, const char* const* names, void** results, uint32_t flags) {
    return scatter_call(count, names, results, flags, 0);
}
void* FILE_loadbigheader_report(const char* name, uint32_t flags) {
    return load_call(FILE_loadbigheader, name, flags, 1);
}
void* FILE_loadbigheader_quiet(const char* name, uint32_t flags) {
    return load_call(FILE_loadbigheader, name, flags, 0);
}
int FILE_save_report(const char* name, const void* address, int32_t size) {
    return save_call(name, address, size, 1);
}
int FILE_save_quiet(const char* name, const void* address, int32_t size) {
    return save_call(name, address, size, 0);
}

// Asks directly, without a section through run.
int FILE_exists(const char* name) { return FILE_existssync(name, FILE_DEFAULTPRIORITY); }
int FILE_testexists(const char* name) { return FILE_exists(name); }
int32_t FILE_getsize(const char* name) { return FILE_size_report(name); }
int32_t FILE_getsizequiet(const char* name) { return FILE_size_quiet(name); }
void* FILE_loadfile(const char* name, uint32_t flags) { return FILE_load_report(name, flags); }
void* FILE_loadfilequiet(const char* name, uint32_t flags) { return FILE_load_quiet(name, flags); }
// Maximum 0 loads the whole file, so address needs room for all of it.
void* FILE_loadfileat(const char* name, void* address) {
    return FILE_loadat_report(name, address, 0) ? address : nullptr;
}
void* FILE_loadfileatquiet(const char* name, void* address) {
    return FILE_loadat_quiet(name, address, 0) ? address : nullptr;
}
int FILE_savefile(const char* name, const void* address, int32_t size) {
    return FILE_save_report(name, address, size);
}
int FILE_savefilequiet(const char* name, const void* address, int32_t size) {
    return FILE_save_quiet(name, address, size);
}
void* FILE_loadbig(const char* name, uint32_t flags) { return FILE_loadbigheader_report(name, flags); }
int FILE_loadscatter(int32_t count, const char* const* names, void** results, uint32_t flags) {
    return FILE_scatterload_report(count, names, results, flags);
}
int FILE_loadscatterquiet(int32_t count, const char* const* names, void** results, uint32_t flags) {
    return FILE_scatterload_quiet(count, names, results, flags);
}
