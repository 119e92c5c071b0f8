/*
 * Writes a small tree of sound files for tests: effect banks, one music stream and two speech
 * archives, filled with constant-level samples. writeall makes the folders and saves what
 * tonebank, tonestream and speecharchive build in memory. crowdlayers builds ambience data that
 * writeall does not save.
 */
#include "tests/support/sfxfiles.h"

#include <algorithm>
#include <fstream>
#include <sys/stat.h>

namespace sfxfiles {

using soundfix::Bytes;

namespace {

soundfix::Section toneformat(int32_t frames) {
    soundfix::Section s;
    s.bits = 16;
    s.channels = 1;
    s.rate = 22050;
    s.count = frames;
    return s;
}

bool save(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

void makedirs(const std::string& path) {
    // The search starts at 1 to pass a leading slash: /a/b/c makes /a, then /a/b, and the last
    // call adds /a/b/c. Results are ignored because a folder may already exist; a real failure
    // shows when save cannot open its file.
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        mkdir(path.substr(0, at).c_str(), 0755);
    mkdir(path.c_str(), 0755);
}

}  // namespace

Bytes tonebank(int patches) {
    std::vector<soundfix::Patch> list;
    for (int i = 0; i < patches; ++i) {
        soundfix::Layer l;
        l.section = toneformat(64);
        l.section.data = {soundfix::pcm16(std::vector<int16_t>(64, TONE))};
        list.push_back(soundfix::Patch{{l}});
    }
    // With no patches asked for, the bank still gets one entry, marked empty.
    if (list.empty()) {
        soundfix::Patch none;
        none.empty = true;
        list.push_back(none);
    }
    return soundfix::writebank(list);
}

Bytes tonestream(int32_t frames, int16_t level) {
    std::vector<soundfix::Block> blocks;
    // Blocks hold at most 1024 frames: 2500 frames become 1024, 1024 and 452. Zero frames give a
    // stream without blocks.
    for (int32_t done = 0; done < frames;) {
        const int32_t n = std::min<int32_t>(1024, frames - done);
        blocks.push_back({n, soundfix::pcm16(std::vector<int16_t>(static_cast<size_t>(n), level))});
        done += n;
    }
    return soundfix::writestream(toneformat(frames), blocks);
}

Bytes speecharchive(const std::vector<SpeechItem>& items) {
    Bytes out;
    for (const SpeechItem& item : items) {
        // The gap up to the offset is filled with zeros, and the second resize cuts an earlier
        // stream that runs past it, so the item starts exactly there. Items must therefore come in
        // rising order of offset.
        if (out.size() < item.offset) out.resize(item.offset, 0);
        const Bytes stream = tonestream(item.frames);
        out.resize(item.offset);
        out.insert(out.end(), stream.begin(), stream.end());
    }
    return out;
}

Bytes crowdlayers() {
    soundfix::Ambience a;
    a.weight = 50;
    a.low = 60, a.lowspread = 20;
    a.high = 300, a.highspread = 60;
    a.fall = 200, a.fallspread = 40;
    a.rise = 150, a.risespread = 40;
    for (int layer = 0; layer < 3; ++layer) {
        a.samples[layer] = static_cast<int8_t>(layer);
        // Layer k joins as the crowd grows: silent below k x 128, then rising to full.
        Bytes volume(512), bend(512);
        for (int i = 0; i < 512; ++i) {
            // For layer 1, step 128 is still silent, step 200 gives 72 / 2 = 36, and the cap of
            // 127 is reached at step 382.
            const int over = i - layer * 128;
            volume[size_t(i)] = static_cast<uint8_t>(over <= 0 ? 0 : std::min(127, over / 2));
            bend[size_t(i)] = static_cast<uint8_t>(i / 64);
        }
        a.volumecurves.push_back(volume);
        a.bendcurves.push_back(bend);
    }
    for (int p = 0; p < 9; ++p) {
        soundfix::AmbiencePreset preset;
        preset.sample = p >= 7 ? 1 : -1;
        preset.swell = static_cast<int16_t>(40 * p);
        // The cap keeps the value within the 512 steps of the curves: preset 7 gives 480, and
        // preset 8 would give 520 but stays at 511.
        preset.ceiling = static_cast<int16_t>(std::min(511, 200 + 40 * p));
        preset.rise = (1 + p / 2) << 16;
        preset.decay = static_cast<uint32_t>(2000 - 150 * p);
        a.presets.push_back(preset);
    }
    return soundfix::writeambience(a);
}

bool writeall(const std::string& root) {
    const std::string sfx = root + "/Audio/Sfx", music = root + "/Audio/Music",
                      speech = root + "/Audio/Speech";
    makedirs(sfx);
    makedirs(music);
    makedirs(speech);
    struct File {
        const char* name;
        int patches;
    };
    // The match banks hold every effect sample the match plays, up to the ball whistle (106).
    const File banks[] = {{"ZSNDBANK.GEN", 107}, {"hsndBANK.GEN", 107}, {"ZSNDFRNT.GEN", 30},
                          {"consttrg.gen", 20},  {"castltrg.gen", 17},  {"livrmtrg.gen", 16},
                          {"dunetrg.gen", 4},    {"ANIM_SFX.GEN", 50},  {"ZSNDCRWD.GEN", 8},
                          {"HSNDCRWD.GEN", 8}};
    bool ok = true;
    // save stands before ok so that it runs even after a failure; the remaining files are still
    // written and the result reports whether any save failed.
    for (const File& f : banks) ok = save(sfx + "/" + f.name, tonebank(f.patches)) && ok;
    ok = save(music + "/ZXMENU2.ASF", tonestream(MENUFRAMES)) && ok;
    ok = save(speech + "/ZYZZPBYP.BIG", speecharchive({{0, FIRSTARCHIVE[0]}, {4096, FIRSTARCHIVE[1]}})) && ok;
    ok = save(speech + "/ZZZZPBYP.BIG", speecharchive({{0, SECONDARCHIVE[0]}, {4096, SECONDARCHIVE[1]}})) &&
         ok;
    return ok;
}

}  // namespace sfxfiles
