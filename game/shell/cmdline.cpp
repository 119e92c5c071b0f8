/*
 * Turns the launch arguments into three globals and the lobby settings kept by the ONLINE
 * functions. Each argument is first compared with the bare launch words, then reduced to a token
 * without its switch mark, and finally matched by whole word or by first letter. Options are
 * applied in the order given, so a later one can override an earlier one.
 */
#include "game/shell/cmdline.h"

#include <cctype>
#include <string>
#include <strings.h>

#include "game/netplay/online.h"

int32_t APP_FullScreenSetting = 1;
int32_t APP_DirectPlayKind = 0;
int32_t APP_LaunchWord = 0;

namespace {

bool is_switch(const char* arg) { return arg[0] == '-' || arg[0] == '/' || arg[0] == '\\'; }

// A switch gives what follows its mark; a bare f..., w... or g... is taken whole.
std::string token_of(const char* arg) {
    // "-w" and "w" both give "w". A bare capital "W" or a lone "-" gives an empty token, which the
    // parser skips.
    if (is_switch(arg)) return arg + 1;
    if (arg[0] == 'f' || arg[0] == 'w' || arg[0] == 'g') return arg;
    return {};
}

bool same(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// The value after the switch letter, past one optional ':'.
const char* value_of(const std::string& token) {
    // Both "gS" and "g:S" give "S". The token must not be empty.
    const char* v = token.c_str() + 1;
    return *v == ':' ? v + 1 : v;
}

void direct_play(const char* v) {
    switch (std::toupper(static_cast<unsigned char>(*v))) {
    case 'S': APP_DirectPlayKind = 1; break;
    case 'H': APP_DirectPlayKind = 2; break;
    case 'T': APP_DirectPlayKind = 3; break;
    // An unknown letter keeps the kind already set, which is still passed on below.
    default: break;
    }
    ONLINE_SetMatchKind(APP_DirectPlayKind);
}

void lobby_role(const char* v) {
    // The letters are consumed in turn, then an optional "tcp", and the rest is the host address:
    // "oJtcpname" sets role 2 and the address "name".
    if (std::toupper(static_cast<unsigned char>(*v)) == 'H') {
        ONLINE_SetRole(1);
        ++v;
    }
    if (std::toupper(static_cast<unsigned char>(*v)) == 'J') {
        ONLINE_SetRole(2);
        ++v;
    }
    // The role may come from an earlier option; without one the address is ignored.
    if (ONLINE_GetRole() == 0) return;
    if (strncasecmp(v, "tcp", 3) == 0) v += 3;
    if (*v != '\0') ONLINE_SetHostAddress(v);
}

}  // namespace

int APP_ParseCommandLine(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i] ? argv[i] : "";
        // The two launch words are given bare as well as switches.
        if (strcasecmp(arg, "QZSN") == 0 || strcasecmp(arg, "KILL") == 0) {
            APP_LaunchWord = strcasecmp(arg, "QZSN") == 0 ? 1 : 2;
            continue;
        }
        const std::string token = token_of(arg);
        if (token.empty()) continue;
        const bool hasNext = i + 1 < argc && argv[i + 1] != nullptr;
        const char first = static_cast<char>(std::tolower(static_cast<unsigned char>(token[0])));
        // Compared as a whole word, so "-window" does not clear full screen.
        if (same(token, "w")) {
            APP_FullScreenSetting = 0;
        } else if (same(token, "QZSN")) {
            APP_LaunchWord = 1;
        } else if (same(token, "KILL")) {
            APP_LaunchWord = 2;
        } else if (first == 'g') {
            direct_play(value_of(token));
        } else if (first == 'o') {
            lobby_role(value_of(token));
        } else if (first == 'r') {
            ONLINE_SetResultServer(value_of(token));
            if (hasNext) {
                // A following switch is left for the next round and the port becomes "0"; any
                // other argument is taken as the port and skipped. With nothing following, the
                // port is unchanged.
                if (is_switch(argv[i + 1])) {
                    ONLINE_SetResultPort("0");
                } else {
                    ONLINE_SetResultPort(argv[i + 1]);
                    ++i;
                }
            }
        } else if (first == 's') {
            ONLINE_SetMatchTag(value_of(token));
        } else if (first == 'n') {
            const char* name = value_of(token);
            if (*name != '\0') ONLINE_SetPlayerName(name);
            // The next argument is taken only while no name is known, whether from this option or
            // from before.
            if (ONLINE_GetPlayerName()[0] == '\0' && hasNext && !is_switch(argv[i + 1])) {
                ONLINE_SetPlayerName(argv[i + 1]);
                ++i;
            }
        }
    }
    return 1;
}
