/*
 * Sends debug text from numbered channels to a set of output devices. A message is formatted only
 * if its channel is on, and the result goes to each device that is on and has an output function.
 * Both tables are shared by the whole program and are built on first use. Changing a switch, a
 * name or a device applies the matching environment list again, so the environment has the last
 * word over the program.
 */
#include "tolm/cmn/print.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/system/msgbox.h"

namespace {

bool g_initialised = false;
std::array<PRINT_Channel, PRINT_MAXCHANNELS> g_channels;
std::array<PRINT_Device, PRINT_MAXDEVICES> g_devices;

constexpr std::array<const char*, 16> kChannelNames = {
    "all",   "tolm",   "alert", "general", "memory", "connection", "graphics", "file",
    "input", "system", "3d",    "font",    "codec",  "math",       "qzgl",     "capture",
};

void ensure_init() {
    if (!g_initialised) PRINT_init();
}

void switch_channel(int channel, int on) {
    auto apply = [on](PRINT_Channel& c) {
        if (on)
            c.flags |= PRINT_ON;
        else
            c.flags &= ~PRINT_ON;
    };
    // PRINT_ALL reaches all 64 rows, named or not, while PRINT_TOLM reaches those carrying
    // PRINT_DEFAULTSET, which PRINT_init gives to the first 16.
    if (channel == PRINT_ALL) {
        for (auto& c : g_channels) apply(c);
    } else if (channel == PRINT_TOLM) {
        for (auto& c : g_channels)
            if (c.flags & PRINT_DEFAULTSET) apply(c);
    } else {
        apply(g_channels[channel]);
    }
}

void switch_device(int device, int on) {
    if (on)
        g_devices[device].flags |= PRINT_ON;
    else
        g_devices[device].flags &= ~PRINT_ON;
}

// Length of the common prefix of a word and a name, without regard to case.
int common_prefix(const char* word, const char* name) {
    // Only the name is folded to lower case here; apply_list has already folded the word.
    int n = 0;
    while (word[n] && name[n]) {
        char a = word[n], b = name[n];
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) break;
        n++;
    }
    return n;
}

// Applies an environment list such as "-all, alert": each word switches the row whose
// name shares the longest prefix with it (the lower number on a tie).
template <typename Row>
void apply_list(const char* variable, Row* rows, int count, void (*switcher)(int, int)) {
    const char* value = std::getenv(variable);
    if (!value) return;
    char buffer[256];
    int len = 0;
    for (; value[len] && len < 255; len++) {
        char c = value[len];
        buffer[len] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    buffer[len] = '\0';
    for (int i = 0; i < len;) {
        while (i < len && (buffer[i] == ' ' || buffer[i] == ',')) i++;
        int startw = i;
        while (i < len && buffer[i] != ' ' && buffer[i] != ',') i++;
        if (i == startw) continue;
        buffer[i] = '\0';
        const char* word = buffer + startw;
        int on = 1;
        if (*word == '-') {
            on = 0;
            word++;
        }
        // For "al" both "all" and "alert" share two letters, and the lower number, "all", wins;
        // "ale" picks "alert" with three. A word that shares not even its first letter with a name
        // is ignored. Words apply from left to right, so "-all, alert" leaves just alert on.
        int best = -1, bestlen = 0;
        for (int r = 0; r < count; r++) {
            if (!rows[r].name) continue;
            int l = common_prefix(word, rows[r].name);
            if (l > bestlen) {
                best = r;
                bestlen = l;
            }
        }
        if (best >= 0) switcher(best, on);
        i++;
    }
}

void apply_channel_list() {
    apply_list("PRINT_CHANNEL", g_channels.data(), PRINT_MAXCHANNELS, switch_channel);
}
void apply_device_list() { apply_list("PRINT_DEVICE", g_devices.data(), PRINT_MAXDEVICES, switch_device); }

void deliver(int channel, const char* text) {
    for (auto& d : g_devices)
        if ((d.flags & PRINT_ON) && d.output) d.output(channel, text);
}

}  // namespace

void PRINT_init() {
    // Set first, because PRINT_setchannel and PRINT_setdevice below call ensure_init and would
    // otherwise start this function again without end.
    g_initialised = true;
    for (auto& d : g_devices) d.flags &= ~PRINT_ON;
    for (auto& c : g_channels) c.flags &= ~PRINT_ON;
    g_devices[PRINT_DEVMONO] = {"mono", PRINT_mono, 0};
    g_devices[PRINT_DEVCONSOLE] = {"console", PRINT_console, 0};
    g_devices[PRINT_DEVDEBUGGER] = {"debugger", PRINT_debugger, 0};
    for (int d = 3; d < PRINT_MAXDEVICES; d++) g_devices[d] = {nullptr, nullptr, 0};
    for (int c = 0; c < 16; c++) g_channels[c] = {kChannelNames[c], PRINT_DEFAULTSET};
    for (int c = 16; c < PRINT_MAXCHANNELS; c++) g_channels[c] = {nullptr, 0};
    PRINT_setchannel(PRINT_ALERT, 1);
    PRINT_setdevice(PRINT_DEVCONSOLE, 1);
}

// The tables stay as they are, but the next call that finds the flag clear rebuilds them and drops
// names and devices added before.
void PRINT_shutdown() { g_initialised = false; }

namespace {

// Formats into a buffer of the given size (longer text is cut) and delivers it.
template <size_t N>
void vprint(int channel, const char* format, va_list args) {
    ensure_init();
    // Tested before formatting, so a channel that is off costs little. The channel indexes the
    // table directly and must be 0 to 63.
    if (!(g_channels[channel].flags & PRINT_ON)) return;
    char text[N];
    std::vsnprintf(text, sizeof text, format, args);
    deliver(channel, text);
}

}  // namespace

void PRINT_printf(int channel, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vprint<256>(channel, format, args);
    va_end(args);
}

void PRINT_alertf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vprint<512>(PRINT_ALERT, format, args);
    va_end(args);
}

void PRINT_setchannel(int channel, int on) {
    ensure_init();
    switch_channel(channel, on);
    // Applied after the switch, so with PRINT_CHANNEL set to "-file" a call that turns the file
    // channel on leaves it off.
    apply_channel_list();
}

int PRINT_ischannelon(int channel) {
    ensure_init();
    return (g_channels[channel].flags & PRINT_ON) ? 1 : 0;
}

void PRINT_namechannel(int channel, const char* name) {
    ensure_init();
    // The pointer itself is stored, so the text must outlive its use in the table. The list is
    // applied again because its words may now match this name.
    g_channels[channel].name = name;
    apply_channel_list();
}

void PRINT_setdevice(int device, int on) {
    ensure_init();
    switch_device(device, on);
    apply_device_list();
}

int PRINT_isdeviceon(int device) {
    ensure_init();
    return (g_devices[device].flags & PRINT_ON) ? 1 : 0;
}

void PRINT_definedevice(int device, const char* name, PRINT_Output output) {
    ensure_init();
    g_devices[device].name = name;
    g_devices[device].output = output;
    apply_device_list();
}

void PRINT_devicecall(int device, int channel, const char* text) {
    ensure_init();
    // Goes to the device even when it is switched off.
    if (g_devices[device].output) g_devices[device].output(channel, text);
}

// Passed through "%s" so that percent signs in the finished text are not read as formats again.
void PRINT_mono(int, const char* text) { MONO_printf("%s", text); }

void PRINT_console(int, const char* text) {
    std::fputs(text, stdout);
    // Flushed each time so that the text is not left in the stdio buffer if the program stops
    // abruptly.
    std::fflush(stdout);
}

void PRINT_debugger(int, const char* text) { debug_output(text); }
