#pragma once
// The maker's bank, patch and stream formats: the tag list shared by all of them (its
// reader and writers) and the format-table rows of the banks, patches and streams.
#include <cstdint>
#include <vector>

#include "sonmor/sonmor.h"

enum {
    SONMOR_TIMBRETAGS = 161,  // tags 0..160; larger ones are ignored on import
    SONMOR_BANKELEMENTS = 512,
};

// A tag-list image being built; `base` is the file position of its first byte, so the
// fillers that align a value can count in file positions.
struct SONMOR_TAGS {
    std::vector<uint8_t> bytes;
    int32_t base = 0;
    int32_t position() const { return base + int32_t(bytes.size()); }
};

// Passed as the default of writetagfixed: the tag is written whatever its value.
constexpr int64_t SONMOR_ALWAYS = INT64_MAX;

void writetagbyte(SONMOR_TAGS* out, int tag);
void writetag(SONMOR_TAGS* out, int tag, int32_t fallback, int32_t value);
void writetagfixed(SONMOR_TAGS* out, int tag, int64_t fallback, int32_t value, int length);
void writetagdata(SONMOR_TAGS* out, int tag, const uint8_t* bytes, uint32_t length);
// Filler tags until the position is `remainder` modulo `modulus`.
void fillertags(SONMOR_TAGS* out, int modulus, int remainder);

// Timbre defaults of a platform (0 PC, 1 PSX, 2 N64); 0 for any other.
int resettimbre(int32_t timbre[SONMOR_TIMBRETAGS], int platform);

// Where each sound's channel data lies (tags 0x88, 0x89, 0x94, 0x95) as a patch is parsed.
struct SONMOR_DATAPOSITIONS {
    int32_t at[SONMOR_MAXSOUNDS][SONMOR_MAXCHANNELS];
};

// Parses the tag list at `start` into `sinfo` (already initialised). Every table and
// envelope position must lie inside the file, and at most 32 sounds are taken.
int parsepatch(GFILE* file, int32_t start, int format, bool bigendian, int platform, SINFO* sinfo,
               SONMOR_DATAPOSITIONS* positions);

// A new instance of `elements` elements (the count is the result, 0 on failure), and
// its release with any writer state it holds.
int sonmornewinstance(GFILE* file, SINSTANCE** instance, int elements);
int sonmorcloseinstance(SINSTANCE* instance);

extern const SONMOR_FORMAT SONMOR_pcbankformat, SONMOR_pcpatchformat, SONMOR_psxbankformat,
    SONMOR_psxpatchformat, SONMOR_n64bankformat, SONMOR_n64patchformat, SONMOR_macbankformat,
    SONMOR_macpatchformat;
extern const SONMOR_FORMAT SONMOR_pcstreamformat, SONMOR_psxstreamformat, SONMOR_tuvovagstreamformat,
    SONMOR_hpxpsstreamformat;
