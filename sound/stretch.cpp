// Time stretch: lengthens or shortens the stretchable region of a sample by
// whole corrections per pitch period, crossfading across each splice.
#include "sound/mixint.h"
#include "sound/sound.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

struct Stretch {
    // Must stay the first member: process and SOUND_freestretchbuffers cast the SOUNDUNIT pointer
    // straight to Stretch.
    SOUNDUNIT u;
    const uint8_t* table;  // correction bytes
    int32_t entries;
    int32_t w;       // window: two periods
    int32_t region;  // stretchable frames
    float factor;
    int32_t mode;
    int32_t queue;
    // decision state
    float error;
    int32_t index;
    int32_t regionpos;  // input frames of the region consumed
    // buffers
    float* in;  // 2 W
    int32_t inhave;
    float* out;  // 3 W
    // Frames outpos up to outhave of out are still to be delivered; once they are equal the next
    // decision is due.
    int32_t outhave;
    int32_t outpos;
};

struct Decision {
    int32_t d;       // > 0 insert, < 0 drop, 0 copy
    int32_t input;   // frames of input it takes
    int32_t output;  // frames it produces
};

// One decision from (error, index); both are advanced.
Decision decide(const Stretch* s, float* error, int32_t* index, int32_t remaining) {
    const int32_t w = s->w;
    const float wf = static_cast<float>(w);
    // The byte is a signed nudge around half a window and counts as 0 past the last entry. With w
    // = 200 and a byte of 5, c is 105 frames.
    const int32_t t = *index < s->entries ? static_cast<int8_t>(s->table[*index]) : 0;
    int32_t c = w / 2 + t;
    c = c < 0 ? 0 : (c > w ? w : c);
    const float e = *error;
    // r is the error a plain copy would leave, r1 and r2 the error a splice would leave: frames
    // made less frames wanted. For w = 200, factor 1.25, e = 0 and c = 100, copying gives -50 and
    // inserting +50, and the tie inserts. The next round starts at 50, where copying gives 0, so
    // 400 frames become 500.
    const float r = wf + e - wf * s->factor;
    if (s->factor >= 1.0f) {
        const float r1 = (wf + static_cast<float>(c)) + e - wf * s->factor;
        *index += 1;
        if (std::fabs(r) >= std::fabs(r1)) {
            *error = r1;
            return {c, w, w + c};
        }
        *error = r;
        return {0, w, w};
    }
    // A drop takes two windows, so with less than that left the window is copied, and error and
    // index stay as they were.
    if (remaining < 2 * w) return {0, w, w};
    // Dropping turns 2w frames into 2w - c: at factor 0.75, w = 200 and c = 100 that is 400 into
    // 300, an error of 0 against 50 for a copy.
    const float r2 = (2.0f * wf - static_cast<float>(c)) + e - 2.0f * wf * s->factor;
    if (std::fabs(r) >= std::fabs(r2)) {
        *error = r2;
        *index += 2;
        return {-c, 2 * w, 2 * w - c};
    }
    *error = r;
    *index += 1;
    return {0, w, w};
}

void apply(Stretch* s, const Decision& dec) {
    const int32_t w = s->w;
    const float* a = s->in;
    const float* b = s->in + w;
    float* o = s->out;
    const float step = 1.0f / static_cast<float>(w);
    if (dec.d == 0) {
        std::memcpy(o, a, sizeof(float) * static_cast<size_t>(w));
    } else {
        const int32_t k = dec.d > 0 ? dec.d : -dec.d;
        float* x = o;
        if (dec.d > 0) {
            // An insertion first plays k frames as they are, so that the crossfade can set in at
            // a[k], right where this copy ends.
            std::memcpy(x, a, sizeof(float) * static_cast<size_t>(k));
            x += k;
        }
        float wt = dec.d > 0 ? 1.0f : 0.0f;
        const float dw = dec.d > 0 ? -step : step;
        for (int32_t i = 0; i < w - k; ++i, wt += dw) x[i] = (1.0f - wt) * a[i] + wt * a[i + k];
        for (int32_t i = 0; i < k; ++i, wt += dw) x[w - k + i] = (1.0f - wt) * a[w - k + i] + wt * b[i];
        // A drop fades from a[i] to a[i + k] over one window and so ends at b[k - 1]; the rest of
        // b carries on from there. With w = 200 and k = 100 that makes 200 + 100 = 300 frames.
        if (dec.d < 0) std::memcpy(x + w, b + k, sizeof(float) * static_cast<size_t>(w - k));
    }
    s->outhave = dec.output;
    s->outpos = 0;
}

// Pulls input until `want` frames are buffered; answers the next unit's result.
int32_t fill(Stretch* s, int32_t want, float* scratch) {
    if (s->inhave >= want) return 1;
    const int32_t got = s->u.next->process(s->u.next, want - s->inhave, s->in + s->inhave, scratch);
    if (got <= 0) return got;
    // A positive answer is taken to mean that the whole request was delivered. On 0 or less inhave
    // stays put, so the same request can be made again.
    s->inhave = want;
    return got;
}

void consume(Stretch* s, int32_t n) {
    // The kept frames can overlap their new place, which memcpy does not allow.
    std::memmove(s->in, s->in + n, sizeof(float) * static_cast<size_t>(s->inhave - n));
    s->inhave -= n;
}

// Input frames n output frames need from the current state.
int32_t inputneeded(const Stretch* s, int32_t n) {
    // Runs the decisions ahead on copies of the state, so asking changes nothing.
    float error = s->error;
    int32_t index = s->index, pos = s->regionpos;
    int32_t produced = s->outhave - s->outpos, input = 0;
    while (produced < n) {
        const int32_t remaining = s->region - pos;
        if (remaining < s->w) return input + (n - produced);
        const Decision d = decide(s, &error, &index, remaining);
        input += d.input;
        pos += d.input;
        produced += d.output;
    }
    return input;
}

int32_t process(SOUNDUNIT* u, int32_t n, float* out, float* scratch) {
    Stretch* s = reinterpret_cast<Stretch*>(u);
    if (s->mode == 0) {
        const SOUNDQUEUEOPS* ops = SOUND_queueops();
        // In mode 0 a queue that is too short is found out before any state changes, so the caller
        // can simply try again later.
        const int32_t need = inputneeded(s, n) - s->inhave;
        if (need > 0 && ops && ops->queuedframes && ops->queuedframes(s->queue) < need) return 0;
    }
    int32_t done = 0;
    while (done < n) {
        if (s->outpos < s->outhave) {
            int32_t k = s->outhave - s->outpos;
            if (k > n - done) k = n - done;
            std::memcpy(out + done, s->out + s->outpos, sizeof(float) * static_cast<size_t>(k));
            s->outpos += k;
            done += k;
            continue;
        }
        const int32_t remaining = s->region - s->regionpos;
        if (remaining >= s->w) {
            // The advanced error and index are stored once fill has delivered; after a failed fill
            // the next call reaches the same decision again.
            float error = s->error;
            int32_t index = s->index;
            const Decision d = decide(s, &error, &index, remaining);
            const int32_t got = fill(s, d.input, scratch);
            if (got <= 0) {
                if (done == 0) return got;
                break;
            }
            s->error = error;
            s->index = index;
            apply(s, d);
            consume(s, d.input);
            s->regionpos += d.input;
            continue;
        }
        // Past the region: buffered input first, then straight through.
        if (s->inhave > 0) {
            int32_t k = s->inhave < n - done ? s->inhave : n - done;
            std::memcpy(out + done, s->in, sizeof(float) * static_cast<size_t>(k));
            consume(s, k);
            done += k;
            continue;
        }
        const int32_t got = u->next->process(u->next, n - done, out + done, scratch);
        if (got <= 0) {
            if (done == 0) return got;
            break;
        }
        done = n;
    }
    if (done < n) std::memset(out + done, 0, sizeof(float) * static_cast<size_t>(n - done));
    return 1;
}

}  // namespace

SOUNDUNIT* SOUND_newstretch(const uint8_t* table, uint32_t length, int32_t factor, int32_t mode,
                            int32_t queue) {
    if (!table || length < 6) return nullptr;
    // The header has a 16-bit period at byte 2 and the entry count at byte 4, low byte first, with
    // the correction bytes from byte 6. The count is cut to the bytes that length leaves.
    const int32_t period = table[2] | table[3] << 8;
    int32_t entries = table[4] | table[5] << 8;
    if (period <= 0) return nullptr;
    if (static_cast<uint32_t>(entries) > length - 6) entries = static_cast<int32_t>(length - 6);
    const int32_t w = 2 * period;
    void* memory = SOUND_areaallocaligned(static_cast<int32_t>(sizeof(Stretch)));
    if (!memory) return nullptr;
    Stretch* s = new (memory) Stretch{};
    s->in = static_cast<float*>(SOUND_areaallocaligned(2 * w * 4));
    s->out = static_cast<float*>(SOUND_areaallocaligned(3 * w * 4));
    if (!s->in || !s->out) {
        if (s->in) SOUND_areafreealigned(s->in);
        if (s->out) SOUND_areafreealigned(s->out);
        SOUND_areafreealigned(s);
        return nullptr;
    }
    s->u.kind = SOUND_UNITSTRETCH;
    s->u.order = SOUND_UNITSTRETCH;
    s->u.process = process;
    // The table is not copied, so it must outlive the unit.
    s->table = table + 6;
    s->entries = entries;
    s->w = w;
    s->region = entries * period;
    float f = static_cast<float>(factor) / 4096.0f;
    s->factor = f < 0.5f ? 0.5f : (f > 2.0f ? 2.0f : f);
    s->mode = mode;
    s->queue = queue;
    return &s->u;
}

void SOUND_freestretchbuffers(SOUNDUNIT* u) {
    Stretch* s = reinterpret_cast<Stretch*>(u);
    if (s->in) SOUND_areafreealigned(s->in);
    if (s->out) SOUND_areafreealigned(s->out);
    // Null pointers make a second call do nothing. The Stretch itself is not freed here.
    s->in = s->out = nullptr;
}
