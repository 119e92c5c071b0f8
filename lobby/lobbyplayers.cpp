// The lobby's players: the local record, the list of the others, the queue of received
// records and the rules that apply them to the rooms.
#include <cstring>
#include <vector>

#include "lobby/lobbyint.h"

namespace {

// Received records wait in a queue until they are applied in arrival order: each one updates a
// player already seated or listed, or joins the list itself, and players flagged as leaving are
// then removed. The list owns its records while the room slots only point at them, so a player is
// unseated before its record is freed. One recursive lock guards the list, the queue and the
// getters' copies. Where the rooms' lock is needed too, this one is taken first.
std::recursive_mutex g_playersLock;
// The first node always holds the local player's record, once there is one.
_PlayerInfoListNode g_players{nullptr, nullptr};
// Owns its records until they are applied; each then passes to the list or is released.
std::vector<_PlayerInfo*> g_queue;
// The getters' copies: a static first node each, the rest on the heap.
_PlayerInfoListNode g_allCopy{nullptr, nullptr};
_PlayerInfoListNode g_transactionCopy{nullptr, nullptr};

void releaseCopy(_PlayerInfoListNode& first) {
    LOBBY_ReleasePlayerInfo(first.player);
    for (_PlayerInfoListNode* node = first.next; node;) {
        _PlayerInfoListNode* next = node->next;
        LOBBY_ReleasePlayerInfo(node->player);
        delete node;
        node = next;
    }
    // The first node is static, so it is blanked rather than deleted, and a second release finds
    // nothing to free.
    first = {nullptr, nullptr};
}

template <typename Records>
void makeCopy(_PlayerInfoListNode& first, const Records& records) {
    releaseCopy(first);
    _PlayerInfoListNode* tail = nullptr;
    for (const _PlayerInfo* record : records) {
        if (!record) continue;
        // The first record that is not null fills the static node, so without a local player
        // another player's copy comes first. With no records at all, that node keeps a null
        // player.
        _PlayerInfoListNode* node = tail ? new _PlayerInfoListNode{nullptr, nullptr} : &first;
        node->player = LOBBY_CopyPlayerInfo(*record);
        if (tail) tail->next = node;
        tail = node;
    }
}

// Drops a player of the list: out of every slot first, so no slot keeps a freed record.
void dropPlayer(_PlayerInfo* record) {
    if (!record) return;
    LOBBY_UnseatEverywhere(record);
    LOBBY_ReleasePlayerInfo(record);
}

// The first node is left alone, so the local player's record survives.
void dropOthers() {
    for (_PlayerInfoListNode* node = g_players.next; node;) {
        _PlayerInfoListNode* next = node->next;
        dropPlayer(node->player);
        delete node;
        node = next;
    }
    g_players.next = nullptr;
}

void emptyQueue() {
    for (_PlayerInfo* record : g_queue) LOBBY_ReleasePlayerInfo(record);
    g_queue.clear();
}

// The search starts at the first node, so a received record can also update the local player.
_PlayerInfo* findByName(const char* name) {
    for (_PlayerInfoListNode* node = &g_players; node; node = node->next)
        if (node->player && LOBBY_SameName(node->player->name, name)) return node->player;
    return nullptr;
}

// The first node is skipped even while it is empty, because it is reserved for the local player.
void appendPlayer(_PlayerInfo* record) {
    _PlayerInfoListNode* tail = &g_players;
    while (tail->next) tail = tail->next;
    tail->next = new _PlayerInfoListNode{record, nullptr};
}

// Empties the slot only if it still seats this player. The record stays listed with its flag set
// until LOBBY_PruneLeavers frees it.
void markLeaving(_PlayerInfo& player, const _PlayerInfo& transaction) {
    LOBBY_ReseatSlot(transaction.lastRoomSlot, LOBBY_NOROOMSLOT, &player);
    player.lastRoomSlot = transaction.lastRoomSlot;
    player.curRoomSlot = LOBBY_NOROOMSLOT;
    player.flags |= LOBBY_FLAG_LEAVING;
}

// Returns whether the transaction's record was taken into the list.
bool applyOne(_PlayerInfo* t) {
    const bool leaving = (t->flags & LOBBY_FLAG_LEAVING) != 0;
    // Whoever sits in the slot being left is matched before any name. A record without a last
    // room-slot goes straight to the name search.
    _PlayerInfo* seated = LOBBY_IsNone(t->lastRoomSlot) ? nullptr : LOBBY_SlotPlayer(t->lastRoomSlot);
    if (seated) {
        if (leaving) {
            markLeaving(*seated, *t);
        } else {
            // With last 0x0102 and current 0x0201, the player in room 1, slot 2 moves to room 2,
            // slot 1, and loses the host flag because the new slot is not 0.
            LOBBY_ReseatSlot(t->lastRoomSlot, t->curRoomSlot, seated);
            seated->lastRoomSlot = t->lastRoomSlot;
            seated->curRoomSlot = t->curRoomSlot;
            LOBBY_SetHostFromRoomSlot(*seated, seated->curRoomSlot);
        }
        return false;
    }
    if (_PlayerInfo* known = findByName(t->name)) {
        if (leaving) {
            markLeaving(*known, *t);
        } else {
            // With no last room-slot to return to, a player who loses the contest for the new slot
            // ends at LOBBY_NOROOMSLOT.
            known->lastRoomSlot = LOBBY_NOROOMSLOT;
            known->curRoomSlot = LOBBY_IsNone(t->curRoomSlot) ? LOBBY_NOROOMSLOT : t->curRoomSlot;
            if (!LOBBY_IsNone(known->curRoomSlot) && LOBBY_SeatPlayer(known->curRoomSlot, known))
                LOBBY_SetHostFromRoomSlot(*known, known->curRoomSlot);
        }
        return false;
    }
    // The list now owns the record, and the true result keeps LOBBY_ApplyTransactions from
    // releasing it.
    appendPlayer(t);
    if (!LOBBY_IsNone(t->curRoomSlot)) {
        LOBBY_SeatPlayer(t->curRoomSlot, t);
        // The current room-slot is read again here because LOBBY_SeatPlayer may have just changed
        // it.
        LOBBY_SetHostFromRoomSlot(*t, t->curRoomSlot);
    }
    return true;
}

}  // namespace

std::recursive_mutex& LOBBY_PlayersLock() { return g_playersLock; }

_PlayerInfo* LOBBY_NewPlayerInfo(const char* name, const char* address, int32_t order, int32_t flags,
                                 int32_t value, int32_t lastRoomSlot, int32_t curRoomSlot) {
    _PlayerInfo* record = new _PlayerInfo{};
    LOBBY_CopyText(record->name, name, LOBBY_NAMESIZE, false);
    LOBBY_CopyText(record->address, address, LOBBY_TEXTSIZE, true);
    record->order = order;
    record->flags = flags;
    record->value = value;
    record->lastRoomSlot = lastRoomSlot;
    record->curRoomSlot = curRoomSlot;
    return record;
}

// The record holds only numbers and in-place arrays, so a plain copy shares nothing with the
// original.
_PlayerInfo* LOBBY_CopyPlayerInfo(const _PlayerInfo& record) { return new _PlayerInfo(record); }

void LOBBY_ReleasePlayerInfo(_PlayerInfo* record) { delete record; }

// The comparison stops at 24 bytes because a name that fills its field has no terminating 0.
bool LOBBY_SameName(const char* a, const char* b) { return std::strncmp(a, b, LOBBY_NAMESIZE) == 0; }

// Takes ownership whatever the result: the caller must not touch the record after a false.
bool LOBBY_QueueTransaction(_PlayerInfo* record) {
    std::lock_guard<std::recursive_mutex> guard(g_playersLock);
    if (g_queue.size() >= LOBBY_MAXQUEUED) {
        LOBBY_ReleasePlayerInfo(record);
        return false;
    }
    g_queue.push_back(record);
    return true;
}

void LOBBY_ApplyTransactions() {
    std::lock_guard<std::recursive_mutex> guard(g_playersLock);
    for (_PlayerInfo* t : g_queue)
        if (!applyOne(t)) LOBBY_ReleasePlayerInfo(t);
    // The pointers are dropped without a release: each record is already in the list or freed.
    g_queue.clear();
    LOBBY_PruneLeavers();
}

void LOBBY_PruneLeavers() {
    std::lock_guard<std::recursive_mutex> guard(g_playersLock);
    // When the local player is leaving, everyone else goes, flagged or not, and only the local
    // record remains.
    if (g_players.player && (g_players.player->flags & LOBBY_FLAG_LEAVING)) {
        dropOthers();
        return;
    }
    // This moves on only past nodes that are kept, so neighbouring leavers are all unlinked. A
    // node without a player is removed as well.
    _PlayerInfoListNode* previous = &g_players;
    while (_PlayerInfoListNode* node = previous->next) {
        if (node->player && !(node->player->flags & LOBBY_FLAG_LEAVING)) {
            previous = node;
            continue;
        }
        previous->next = node->next;
        dropPlayer(node->player);
        delete node;
    }
}

bool LOBBY_CopyLocalPlayer(_PlayerInfo* out) {
    std::lock_guard<std::recursive_mutex> guard(g_playersLock);
    if (!g_players.player) return false;
    *out = *g_players.player;
    return true;
}

int32_t LOBBY_MyCurRoomSlot() {
    std::lock_guard<std::recursive_mutex> guard(g_playersLock);
    return g_players.player ? g_players.player->curRoomSlot : LOBBY_NOROOMSLOT;
}

void LOBBY_ResetPlayers() {
    std::lock_guard<std::recursive_mutex> guard(g_playersLock);
    dropOthers();
    dropPlayer(g_players.player);
    g_players.player = nullptr;
    emptyQueue();
    releaseCopy(g_allCopy);
    releaseCopy(g_transactionCopy);
}

extern "C" {

int MMInitMyPlayerInfo(char* name, char* address) {
    std::lock_guard<std::recursive_mutex> guard(g_playersLock);
    // A new local player starts with an empty list, but records already queued stay queued.
    dropOthers();
    dropPlayer(g_players.player);
    g_players.player = LOBBY_NewPlayerInfo(name, address, 0, 0, 0, LOBBY_NOROOMSLOT, LOBBY_NOROOMSLOT);
    return 1;
}

void MMSetInFlight(int on) {
    std::lock_guard<std::recursive_mutex> guard(g_playersLock);
    if (!g_players.player) return;
    if (on)
        g_players.player->flags |= LOBBY_FLAG_INFLIGHT;
    else
        g_players.player->flags &= ~LOBBY_FLAG_INFLIGHT;
}

int MMIsMyPlayerHost() {
    std::lock_guard<std::recursive_mutex> guard(g_playersLock);
    return g_players.player && (g_players.player->flags & LOBBY_FLAG_HOST) ? 1 : 0;
}

int MMGetMyCurRoomSlot() { return LOBBY_MyCurRoomSlot(); }

int MMGetMyLastRoomSlot() {
    std::lock_guard<std::recursive_mutex> guard(g_playersLock);
    return g_players.player ? g_players.player->lastRoomSlot : LOBBY_NOROOMSLOT;
}

int MMChangeMyRoom(int room, int slot) {
    _PlayerInfo move{};
    if (!LOBBY_CopyLocalPlayer(&move)) return 0;
    // Only the copy is altered and sent; the local record keeps its room-slot.
    move.lastRoomSlot = move.curRoomSlot;
    // Room 2 and slot 3 give 0x0203, which is 515.
    move.curRoomSlot = static_cast<int32_t>(static_cast<uint32_t>(room) << 8 | static_cast<uint32_t>(slot));
    return LOBBY_SendPlayerBlock(move, true);
}

_PlayerInfoListNode* MMGetAllPlayers() {
    std::lock_guard<std::recursive_mutex> guard(g_playersLock);
    std::vector<const _PlayerInfo*> records;
    for (_PlayerInfoListNode* node = &g_players; node; node = node->next) records.push_back(node->player);
    makeCopy(g_allCopy, records);
    return &g_allCopy;
}

_PlayerInfoListNode* MMGetPlayerTransactionList() {
    std::lock_guard<std::recursive_mutex> guard(g_playersLock);
    // The copy must come before the records are applied, since applying frees most outcomes'
    // records or hands them to the list and empties the queue.
    makeCopy(g_transactionCopy, g_queue);
    LOBBY_ApplyTransactions();
    return &g_transactionCopy;
}

void MMRefreshFullPlayerInfoList() {
    {
        std::lock_guard<std::recursive_mutex> guard(g_playersLock);
        // The local player loses its seat here too, though its record is kept.
        LOBBY_ClearSlots();
        dropOthers();
        emptyQueue();
    }
    // The lock is released before the request goes out, so a slow send does not block other users
    // of the list.
    LOBBY_SendMessage(LOBBY_Message().byte('R'));
}

}  // extern "C"
