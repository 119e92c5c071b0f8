/*
 * Slips a service table between the timer and the platform's virtual clock. Clock calls are passed
 * on, while arm, isavailable and beginperiod consult switches that a test can flip, and arm also
 * logs its requests. install() comes first in a test, as it resets the clock, the log and the
 * switches.
 */
#include "tests/support/virtualtimer.h"

#include <mutex>

#include "platform/winmm/mmtimer.h"
#include "platform/winmm/vclock.h"
#include "tolm/pc/inittmr.h"

namespace virtualtimer {
namespace {

// The platform's virtual clock with the failure switches and the log of arms on top.
std::mutex lock;
std::vector<Arm> log;
bool available = true, beginok = true, armok = true;
int ends;

const MMTIMER_Service& clock() { return *MMTIMER_virtual(); }

int isavailable() { return available ? 1 : 0; }
int beginperiod(uint32_t) { return beginok ? 1 : 0; }
void endperiod(uint32_t) { ++ends; }

uint32_t arm(uint32_t delay, uint32_t resolution, MMTIMER_Callback callback) {
    {
        // A refused request is logged too, since the entry goes in before armok is tested. The
        // lock is let go before the platform clock is called.
        std::lock_guard<std::mutex> hold(lock);
        log.push_back({MMTIMER_virtualnow(), delay});
        if (!armok) return 0;
    }
    return clock().arm(delay, resolution, callback);
}

uint32_t tickcount() { return clock().tickcount(); }
void disarm(uint32_t id) { clock().disarm(id); }
void sleep(uint32_t milliseconds) { clock().sleep(milliseconds); }
void idle() { clock().idle(); }

const MMTIMER_Service service = {tickcount, isavailable, beginperiod, endperiod, arm, disarm, sleep, idle};

}  // namespace

void install(uint32_t start) {
    // The running timer has to stop before its clock is reset, and the service goes in last, when
    // the log and switches are fresh.
    TIMER_shutdown();
    MMTIMER_virtualreset(start);
    {
        std::lock_guard<std::mutex> hold(lock);
        log.clear();
        available = beginok = armok = true;
        ends = 0;
    }
    TIMER_setservice(&service);
}

void uninstall() {
    TIMER_shutdown();
    TIMER_setservice(nullptr);
}

uint32_t now() { return MMTIMER_virtualnow(); }
void advance(uint32_t milliseconds) { MMTIMER_advance(milliseconds); }
void stall(uint32_t milliseconds) { MMTIMER_stall(milliseconds); }
bool nexttick() { return MMTIMER_advancetonext(); }

std::vector<Arm> arms() {
    // The copy is made under the lock, so a test can read it while arm() adds more entries.
    std::lock_guard<std::mutex> hold(lock);
    return log;
}

void clearlog() {
    std::lock_guard<std::mutex> hold(lock);
    log.clear();
}

void setavailable(bool a) { available = a; }
void setbeginperiod(bool ok) { beginok = ok; }
void setarm(bool ok) { armok = ok; }
int endperiods() { return ends; }

}  // namespace virtualtimer
