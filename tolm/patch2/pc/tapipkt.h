#pragma once
// Modems through the telephony line calls: the list of data modems, a message thread
// that dials or answers on the chosen one and receives the telephony callbacks, and the
// telephony device of the connection layer, which hands a connected call's line to the
// serial port module.
#include <cstdint>

#include "tolm/patch2/cmn/conn.h"

constexpr int32_t TAPI_MAXMODEMS = 20;
constexpr uint32_t TAPI_ENDCALL = 1224;  // the message that ends the message thread's call

struct TAPI_MODEM {
    uint32_t device;
    int32_t inuse;
    char name[64];
};

// Status words.
enum : int32_t {
    TAPI_STARTING = 0,
    TAPI_NOTHREAD = 1,
    TAPI_SETTINGUP = 2,
    TAPI_NODEVICES = 7,
    TAPI_CONNECTED = 9,
    TAPI_SETUPFAILED = 10,
    TAPI_DISCONNECTED = 11,
    TAPI_BUSY = 12,
    TAPI_NOANSWER = 13,
    TAPI_PICKEDUP = 14,
    TAPI_REQUESTFAILED = 15,
    TAPI_BADMODEM = int32_t(0x80000002),
};

// The list entry, built on first use; null beyond the list.
const TAPI_MODEM* TAPI_getmodem(int32_t n);
int32_t TAPI_modemcount();
// An index beyond the list stops the program.
void TAPI_selectmodem(int32_t n);
// Forgets the list and the selection, so that the next use asks the lines again.
void TAPI_forgetmodems();

int32_t TAPI_status();
// The last telephony message or failure as text.
void TAPI_resulttext(char* out, int32_t size);

extern const CONN_DEVICE TAPI_device;

int32_t CONN_opentapi(CONN* connection, int32_t maxpayload, int32_t windowbits);
