// Processing units between a source and the mix: resampler, high-pass, low-pass.
#include "sound/mixint.h"
#include "sound/sound.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

// Shapes the sound between source and mix by pulling: each unit asks the next one in the chain for
// frames, then works on what it gets. The filters work in place in the output buffer, while the
// resampler gathers its input in scratch and passes the unused remainder on. Each unit keeps its
// history between calls, so slices join without a break, and a result of 0 or less from below is
// passed up at once. The setters only store values, which the next call picks up.
struct Resampler {
    SOUNDUNIT u;
    uint32_t step;  // 16.16
    uint32_t frac;  // 16 fraction bits
    int32_t cubic;
    int32_t primed;  // history holds real input
    float history[4];
};

int32_t historysize(const Resampler* r) { return r->cubic ? 4 : 2; }

// The input buffer holds the history, then the frames pulled for this call;
// for linear, in[0] is the current sample; for cubic, in[1].
int32_t resample(SOUNDUNIT* u, int32_t n, float* out, float* scratch) {
    Resampler* r = reinterpret_cast<Resampler*>(u);
    const int32_t h = historysize(r);
    float* in = scratch;
    std::memcpy(in, r->history, sizeof(float) * static_cast<size_t>(h));
    // The position advances by n steps and its whole part is the input to fetch: step 0x18000
    // (1.5) for 256 outputs takes 384 frames.
    const uint64_t acc = static_cast<uint64_t>(r->step) * static_cast<uint64_t>(n) + r->frac;
    const int32_t m = static_cast<int32_t>(acc >> 16);
    // A fresh resampler starts on its first input frame: only the frame before
    // it is silence.
    const int32_t lead = r->cubic ? 1 : 0;  // frames kept before the current one
    // Linear fetches both of its history frames on the first call; cubic fetches three and leaves
    // in[0] zero.
    const int32_t extra = r->primed ? 0 : h - lead;
    float* into = in + h - extra;
    // At very low steps no new frame may be needed, and the history alone supplies the output.
    if (m + extra > 0) {
        const int32_t got = u->next->process(u->next, m + extra, into, in + h + m);
        if (got <= 0) {
            // After a gap or the end, old samples must not blend into whatever follows, so the
            // next input is treated as a fresh start.
            std::memset(r->history, 0, sizeof r->history);
            r->primed = 0;
            return got;
        }
        r->primed = 1;
    }
    // At unity step with no fraction both interpolators would return the current sample unchanged,
    // so it is copied.
    if (r->step == 0x10000 && r->frac == 0) {
        std::memcpy(out, in + (r->cubic ? 1 : 0), sizeof(float) * static_cast<size_t>(n));
    } else if (r->cubic) {
        SOUND_kernels.cubic(out, in, n, r->frac, r->step);
    } else {
        SOUND_kernels.linear(out, in, n, r->frac, r->step);
    }
    r->frac = static_cast<uint32_t>(acc & 0xFFFF);
    // Keeps the last input frames so that the next call's buffer starts at the new position.
    std::memcpy(r->history, in + m, sizeof(float) * static_cast<size_t>(h));
    return 1;
}

struct Lowpass {
    SOUNDUNIT u;
    float a;
    float y;
};

int32_t lowpass(SOUNDUNIT* u, int32_t n, float* out, float* scratch) {
    Lowpass* f = reinterpret_cast<Lowpass*>(u);
    const int32_t got = u->next->process(u->next, n, out, scratch);
    if (got <= 0) return got;
    const float a = f->a, b = 1.0f - f->a;
    float y = f->y;
    for (int32_t i = 0; i < n; ++i) {
        // One-pole smoothing: a = 1 passes the input through and smaller values follow it more
        // slowly. With a = 0.25, a step from 0 to 100 gives 25, then 43.75.
        y = b * y + a * out[i];
        out[i] = y;
    }
    f->y = y;
    return got;
}

struct Highpass {
    SOUNDUNIT u;
    float target;
    float cutoff;
    float a0, a1, a2, b1, b2;
    float x1, x2, y1, y2;
};

// Second-order Butterworth coefficients, with the cutoff as a fraction of the sample rate.
void retune(Highpass* f) {
    const double k = std::tan(3.14159265358979323846 * f->cutoff);
    const double r2 = std::sqrt(2.0);
    const double a0 = 1.0 / (k * k + r2 * k + 1.0);
    f->a0 = static_cast<float>(a0);
    f->a1 = static_cast<float>(-2.0 * a0);
    f->a2 = static_cast<float>(a0);
    f->b1 = static_cast<float>(2.0 * (k * k - 1.0) * a0);
    f->b2 = static_cast<float>((1.0 - r2 * k + k * k) * a0);
}

int32_t highpass(SOUNDUNIT* u, int32_t n, float* out, float* scratch) {
    Highpass* f = reinterpret_cast<Highpass*>(u);
    const int32_t got = u->next->process(u->next, n, out, scratch);
    if (got <= 0) return got;
    // The cutoff glides by at most 0.1 per call, avoiding a sudden jump: from 0 to 0.25 it passes
    // 0.1 and 0.2. The limit lands exactly on the target, which ends the retuning.
    if (f->cutoff != f->target) {
        if (f->cutoff < f->target)
            f->cutoff = std::fmin(f->cutoff + 0.1f, f->target);
        else
            f->cutoff = std::fmax(f->cutoff - 0.1f, f->target);
        retune(f);
    }
    float x1 = f->x1, x2 = f->x2, y1 = f->y1, y2 = f->y2;
    for (int32_t i = 0; i < n; ++i) {
        const float x = out[i];
        const float y = f->a0 * x + f->a1 * x1 + f->a2 * x2 - f->b1 * y1 - f->b2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        out[i] = y;
    }
    f->x1 = x1;
    f->x2 = x2;
    f->y1 = y1;
    f->y2 = y2;
    return got;
}

template <typename T>
T* make(int32_t kind, SOUND_UnitProcess process) {
    void* memory = SOUND_areaallocaligned(static_cast<int32_t>(sizeof(T)));
    if (!memory) return nullptr;
    T* t = new (memory) T{};
    t->u.kind = kind;
    // The kind doubles as the place in the chain.
    t->u.order = kind;
    t->u.process = process;
    return t;
}

}  // namespace

SOUNDUNIT* SOUND_newresampler(int32_t cubic) {
    Resampler* r = make<Resampler>(SOUND_UNITRESAMPLER, resample);
    if (!r) return nullptr;
    r->step = 0x10000;
    r->cubic = cubic;
    return &r->u;
}

void SOUND_setresamplerstep(SOUNDUNIT* u, uint32_t step) {
    // Capped at 8.0, which bounds the input a slice can demand of scratch: 2,048 frames for 256
    // outputs, plus the history.
    reinterpret_cast<Resampler*>(u)->step = step > 0x80000 ? 0x80000 : step;
}

// A new unit has a zero coefficient and stays silent until SOUND_setlowpasscoef is called.
SOUNDUNIT* SOUND_newlowpass() {
    Lowpass* f = make<Lowpass>(SOUND_UNITLOWPASS, lowpass);
    return f ? &f->u : nullptr;
}

void SOUND_setlowpasscoef(SOUNDUNIT* u, float a) { reinterpret_cast<Lowpass*>(u)->a = a; }

SOUNDUNIT* SOUND_newhighpass() {
    Highpass* f = make<Highpass>(SOUND_UNITHIGHPASS, highpass);
    return f ? &f->u : nullptr;
}

void SOUND_sethighpasstarget(SOUNDUNIT* u, float cutoff) {
    // The tangent in retune grows without limit towards 0.5, so the cutoff stops just short of it.
    reinterpret_cast<Highpass*>(u)->target = cutoff > 0.49f ? 0.49f : cutoff;
}

void SOUND_freeunit(SOUNDUNIT* u) {
    if (!u) return;
    // The stretch unit's buffers go first, while the unit that refers to them still exists.
    if (u->kind == SOUND_UNITSTRETCH) SOUND_freestretchbuffers(u);
    SOUND_areafreealigned(u);
}
