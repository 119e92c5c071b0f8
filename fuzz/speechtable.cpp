// Arbitrary clip offset tables, loaded as the engine loads them at match start, and
// arbitrary commentary calls on them: clip numbers of any value, priorities, closes and
// frame updates on a stream that is busy or free as the input says. Every entry read
// stays inside the table and the queue never overflows.
#include "fuzz/driver/seeds.h"
#include "game/broadcast/speech.h"
#include "game/match/matchstate.h"
#include "game/shell/datadirs.h"
#include "tests/support/settingswriter.h"
#include "tests/support/speechfiles.h"
#include "tests/support/tempdir.h"
#include "tests/tolm/cmn/testheap.h"
#include "tolm/patch2/pc/nfile.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

int streamFree = 1;
void nothing() {}
void nothingWith(int32_t) {}
void nothingWith2(int32_t, int32_t) {}
int isFree() { return streamFree; }
const SpeechStream quietStream = {nothing, nothing,     nothing,      nothingWith,
                                  nothing, nothingWith, nothingWith2, isFree};

struct Install {
    TempDir dir;
    ScopedCwd cwd{dir.path()};
    ScopedSettingsFile settings{dir.file("ballyard.ini")};
    Install() {
        test_heap_up();
        if (!write_settings_file(dir.file("ballyard.ini"),
                                 {{"Install Dir", dir.file("inst")}, {"CD Drive", dir.file("inst")}}))
            std::abort();
        if (!speechfiles::writeoffsettable(dir.file("inst"), {0}) || APP_InitDataDirs() != 1 ||
            FILESYS_init(0, 0, 0) != 1)
            std::abort();
        SPEECH_SetStreamForTest(&quietStream);
        APP_SetSpeechEnabledForTest(1);
    }
};

Install& install() {
    static Install* i = new Install;  // kept to the end: the file system still refers to it
    return *i;
}

}  // namespace

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    std::vector<uint8_t> input = {6};
    const std::vector<uint8_t> table =
        speechfiles::offsettable({speechfiles::entry(1, 0), 0, speechfiles::entry(0, 512),
                                  speechfiles::entry(1, 4096), 0, speechfiles::entry(0, 256)});
    input.insert(input.end(), table.begin(), table.end());
    // Priority 20, clips 1..5, close, update free; priority 2, a long line, update busy.
    const uint8_t calls[] = {0, 20, 0, 1, 1, 0, 1, 2, 0, 1, 3, 0, 1, 4, 0, 1, 5, 0, 2, 0,    0,
                             3, 1,  0, 0, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 3, 0x20, 0x3};
    input.insert(input.end(), calls, calls + sizeof calls);
    out.push_back(input);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    Install& in = install();
    // The first byte counts the table's entries; the rest are calls of three bytes.
    const size_t tableBytes = std::min<size_t>(size - 1, static_cast<size_t>(data[0]) * 3 + data[0] % 3);
    std::vector<uint8_t> table(data + 1, data + 1 + tableBytes);
    if (table.empty()) table.push_back(0);
    if (!speechfiles::writeoffsettable(in.dir.file("inst"), table)) std::abort();
    MATCH_state.tickCounter = 0;
    SPEECH_Open();
    for (size_t at = 1 + tableBytes; at + 3 <= size; at += 3) {
        const int32_t value = static_cast<int16_t>(data[at + 1] | data[at + 2] << 8);
        switch (data[at] % 5) {
        case 0: SPEECH_SetPriority(value % 40 - 2); break;
        case 1: SPEECH_QueueClip(value); break;
        case 2: SPEECH_EndUtterance(); break;
        case 3:
            streamFree = value & 1;
            MATCH_state.tickCounter += value & 0x3FF;
            SPEECH_Update(value & 0x7FF);
            break;
        default:
            if (value & 1)
                SPEECH_HoldQueue();
            else
                SPEECH_ReleaseQueue();
            if (value & 2) SPEECH_StopAll();
            break;
        }
        const SpeechQueue& q = SPEECH_Queue();
        if (q.used < 0 || q.used > SPEECH_QUEUE_SIZE) std::abort();
    }
    SPEECH_Close();
    return 0;
}
