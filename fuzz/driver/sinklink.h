#pragma once
// The program's own session with slot 0 on a link that takes every frame and delivers
// nothing, for targets that feed the session's receive callback themselves.
#include <cstring>

#include "game/netplay/netarea.h"

namespace sinklink {

inline int noopen(CONN*, const CONN_DEVICE*, int32_t, int32_t) { return 0; }
inline int accept(CONN*, const void*, uint32_t lengthword) { return int(lengthword & CONN_LENGTHMASK); }
inline int noclose(CONN*) { return 1; }
inline const CONN_PROTOCOL protocol = {0, noopen, accept, nullptr, nullptr, noclose};

inline CONN& open(int32_t kind) {
    NETPLAY_Init();
    NETPLAY_SLOT& s = *NETPLAY_GetSlot(0);
    s.conn.protocol = &protocol;
    s.conn.countdown.store(1);
    NETPLAY_InstallCallbacks(&s);
    NETPLAY_SetLinkKind(kind);
    NETPLAY_SetSlotState(0, NETPLAY_SLOTCONNECTED);
    return s.conn;
}

inline void close(CONN& link) {
    link.protocol = nullptr;
    link.countdown.store(0);
    NETPLAY_Reset();
}

// One frame of `kind` carrying n payload bytes, as the link would hand it over.
inline void deliver(CONN& link, uint8_t kind, const uint8_t* payload, size_t n) {
    uint8_t frame[sizeof(NETPLAY_FRAME)] = {kind, uint8_t(n + 2)};
    std::memcpy(frame + 2, payload, n);
    NETPLAY_OnFrameReceived(&link, frame, int32_t(n + 2));
}

}  // namespace sinklink
