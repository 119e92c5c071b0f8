#pragma once
// Sonmor's 4-bit ADPCM codecs on memory: QZ-XA blocks (one channel and interleaved
// stereo), CD-XA sound units, VAG blocks and IMA/DVI codes. Every block form holds 28
// samples. Callers keep the per-channel states between calls; the decoders read exactly
// ceil(count / 28) blocks from the source and write as many whole blocks of samples.
#include <cstdint>

enum {
    SONMOR_ADPCMSAMPLES = 28,  // samples of one block or unit
    SONMOR_QZXABYTES = 15,
    SONMOR_QZXASTEREOBYTES = 30,
    SONMOR_XAUNITBYTES = 16,
    SONMOR_VAGBYTES = 16,
};

// The block forms of the one block encoder.
enum class SonmorAdpcmForm { qzxa, cdxa, vag };

int SONMOR_decodeqzxablocks(int32_t count, int32_t* newest, int32_t* older, const uint8_t* source,
                            int16_t* destination);
int SONMOR_decodeqzxastereo(int32_t frames, int32_t* leftnewest, int32_t* leftolder, int32_t* rightnewest,
                            int32_t* rightolder, const uint8_t* source, int16_t* left, int16_t* right);
int SONMOR_decodexaunit(int32_t* older, int32_t* newest, const uint8_t* unit, int16_t* destination);

// The VAG predictor pair of a header's filter index in 1/65536 units.
void SONMOR_vagfilter(int filter, int32_t* c0, int32_t* c1);
int SONMOR_decodevagblock(int32_t* older, int32_t* newest, const uint8_t* block, int16_t* destination);
// Loop start is the first sample of the last block flagged 6, loop end one past the last
// block flagged 3; -1 when there is none.
int SONMOR_decodevagblocks(int32_t count, int32_t* newest, int32_t* older, const uint8_t* source,
                           int16_t* destination, int32_t* loopstart, int32_t* loopend);

struct SONMOR_DVISTATE {
    int32_t predicted;  // -32768..32767
    int32_t index;      // into the step table, 0..88
};
int SONMOR_dviquantize(int32_t step, int32_t difference);
int32_t SONMOR_dvidelta(int32_t step, int code);
int SONMOR_dviencodesample(int32_t sample, SONMOR_DVISTATE* state);
int32_t SONMOR_dvidecodesample(int code, SONMOR_DVISTATE* state);

// Encoder state: the last two input samples and the two quantisation errors fed back.
// `mask` enables filters 0..4 by bit; a mask enabling none codes with filter 0.
int SONMOR_encodeadpcmblock(SonmorAdpcmForm form, const int16_t* source, uint8_t* destination,
                            int32_t* newest, int32_t* older, double* error1, double* error2, int mask);
int SONMOR_encodeadpcmblocks(SonmorAdpcmForm form, const int16_t* source, uint8_t* destination, int32_t count,
                             int32_t* newest, int32_t* older, double* error1, double* error2, int mask);
int SONMOR_encodeqzxa(const int16_t* source, uint8_t* destination, int32_t count, int32_t* newest,
                      int32_t* older, double* error1, double* error2, int mask);
int SONMOR_encodecdxa(const int16_t* source, uint8_t* destination, int32_t count, int32_t* newest,
                      int32_t* older, double* error1, double* error2, int mask);
int SONMOR_encodevag(const int16_t* source, uint8_t* destination, int32_t count, int32_t* newest,
                     int32_t* older, double* error1, double* error2, int mask);
