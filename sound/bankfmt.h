#pragma once
// Reading sound bank images and stream chunks within their bounds: the bank
// header, patch tag lists, sample sections, the in-place split of interleaved
// channel data and the chunk payloads of a sound stream.
#include <cstdint>

enum : uint8_t {
    SOUND_TAGFILL = 0xFC,
    SOUND_TAGSECTION = 0xFD,
    SOUND_TAGLAYEREND = 0xFE,
    SOUND_TAGEND = 0xFF,
};

// Reads the next tag of a list, skipping filler. Answers the tag number, or
// SOUND_TAGEND at the end of the list or where the list runs out of its bounds.
// For a value of 4 bytes or fewer *value receives it sign-extended; a longer
// value leaves *value alone. *where receives the address of the value, *length
// its length.
int32_t SOUND_nexttag(const uint8_t** cursor, const uint8_t* end, int32_t* value, const uint8_t** where,
                      uint32_t* length);

// Bank header.
int32_t SOUND_bankpatchcount(const uint8_t* image, uint32_t size);
uint32_t SOUND_bankheaderbytes(const uint8_t* image, uint32_t size);
// The tag list of patch index, or null for no patch or a patch outside the image.
const uint8_t* SOUND_bankpatch(const uint8_t* image, uint32_t size, int32_t index);

// A sample section (the tags between 0xFD and 0xFE), with its defaults.
struct SOUNDSECTION {
    int32_t explicitformat;  // 0x80
    int32_t bits;            // 0x81
    int32_t channels;        // 0x82
    int32_t compression;     // 0x83
    int32_t rate;            // 0x84
    int32_t count;           // 0x85
    int32_t loopstart;       // 0x86
    int32_t loopend;         // 0x87
    int32_t offsets[4];      // 0x88, 0x89, 0x94, 0x95
    uint8_t hasoffset[4];
    int32_t hwstate;            // 0x92
    uint8_t* hwstatebyte;       // first byte of the 0x92 value, written at registration
    uint8_t* hwnumber;          // the 4-byte value of 0x93
    const uint8_t* stretch[4];  // 0x98..0x9B
    uint32_t stretchlength[4];
    int32_t direction[4];  // 0x9C..0x9F
    int32_t code;          // 0xA0
    // Stream header extras.
    int32_t send;       // 0x13
    int32_t bendrange;  // 0x0A
};

// Reads a section from just after 0xFD up to its 0xFE or 0xFF; the cursor is
// left after the closing tag. Sections of a stream header (no 0xFD) read the
// same way up to 0xFF.
void SOUND_readsection(const uint8_t** cursor, const uint8_t* end, SOUNDSECTION* section);

// The engine's code for a section (8 16-bit, 9 8-bit, 10 4-bit blocks, 4
// Vocalith, 64 vocoder, others kept) and the bytes one channel's data spans.
int32_t SOUND_sectioncode(const SOUNDSECTION* section);
uint32_t SOUND_channelbytes(int32_t code, int32_t frames);
// Channel k's data in a bank image, or null when it does not lie wholly inside.
uint8_t* SOUND_sectiondata(uint8_t* image, uint32_t size, const SOUNDSECTION* section, int k);

// Splits interleaved two-channel data in place into a left plane followed by a
// right plane. Codes 0/8 16-bit, 2/9 8-bit, 3/10 4-bit groups (30 bytes a 28 frames).
void SOUND_splitstereo(uint8_t* data, int32_t frames, int32_t code);
uint32_t SOUND_stereobytes(int32_t code, int32_t frames);

// Prepares a bank image for playing: for every sample section that lies wholly
// inside the image, offers mono sections marked for a hardware copy (tag 0x92 = 2)
// to hwcopy (which answers the copy's number, 0 for none) and records the copy,
// and splits interleaved stereo data in place, once per distinct data offset.
// Sections outside the image are skipped. Answers the number of patches present.
using SOUND_HwCopy = int32_t (*)(const SOUNDSECTION* section, const uint8_t* data);
int32_t SOUND_preparebank(uint8_t* image, uint32_t size, SOUND_HwCopy hwcopy);

// The layer record: word n set by layer tag n.
enum { SOUND_LAYERWORDS = 38 };
struct SOUNDLAYER {
    int32_t w[SOUND_LAYERWORDS];
    const uint8_t* where[SOUND_LAYERWORDS];  // value address of each table tag
};
void SOUND_layerdefaults(SOUNDLAYER* layer);
// A table of a layer (tags 18, 23, 25, 29, 32): the value address plus the
// offset, when bytes of it lie inside the image; null otherwise.
const uint8_t* SOUND_layertable(const uint8_t* image, uint32_t size, const SOUNDLAYER* layer, int tag,
                                uint32_t bytes);
// Envelope segment i: duration (0 reads as 1, negative = held) and target.
void SOUND_envelopesegment(const uint8_t* table, int32_t i, int32_t* duration, int32_t* target);
extern const uint8_t SOUND_defaultenvelope[8];

// Stream chunks.
struct SOUNDCHUNK {
    uint32_t tag;   // first four bytes, read little-endian
    uint32_t size;  // whole chunk
};
constexpr uint32_t SOUND_chunktag(const char (&t)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(t[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(t[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(t[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(t[3])) << 24;
}
// Reads a chunk header; false when the chunk does not fit in avail bytes.
bool SOUND_readchunk(const uint8_t* data, uint32_t avail, SOUNDCHUNK* chunk);
// "SCHl": the stream format.
bool SOUND_readstreamheader(const uint8_t* chunk, uint32_t size, SOUNDSECTION* format);
// "SCDl": the block's frame count and one data pointer per channel. Interleaved
// data is split in place (the 4-bit code keeps each plane's 4-byte history in
// front). False when the data does not fit in the chunk.
bool SOUND_streamblock(uint8_t* chunk, uint32_t size, const SOUNDSECTION* format, int32_t* frames,
                       uint8_t* planes[4]);
