#pragma once
// A telephony provider for tests: a few lines, each a data modem or not and openable or
// not, whose calls connect (handing out a line handle the test chooses), meet a busy line
// or ring on unanswered. Installed into the telephony layer until uninstalled.
#include <cstdint>
#include <string>
#include <vector>

namespace tapiprovider {

enum class Outcome { connect, busy, unanswered };

struct Line {
    std::string name;
    bool datamodem = true;
    bool openable = true;
};

struct Script {
    std::vector<Line> lines = {{"Synthetic Data Modem"}};
    Outcome outcome = Outcome::connect;
    int (*handle)() = nullptr;  // the connected call's line, -1 when null
};

struct Seen {
    std::vector<std::string> dialled;
    std::vector<uint32_t> privileges;  // of every line opening, in order
    int makecalls = 0;
    int drops = 0;
    int answers = 0;
    int shutdowns = 0;
    int configs = 0;
    uint8_t options = 0xFF;  // the first option byte last written back
    uint32_t paramflags = 0, bearer = 0, dialtonewait = 0;
};

void install(const Script& script);
void uninstall();
Seen seen();
// An incoming call is offered on the line.
void ringin();

}  // namespace tapiprovider
