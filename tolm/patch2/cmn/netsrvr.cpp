/*
 * Runs gathered games over a datagram transport: a host keeps a slot table of members, and others
 * search for it, join, ask for its description and list its players. Operations such as join()
 * send through request() and block, while handler() takes incoming messages and leaves answers in
 * the game's State for them to pick up. NET_timertask() counts down lives and pings members.
 * State's lock guards what these paths share, with tablelock taken before it when both are needed.
 * NET_attach() must have set up the State before an endpoint delivers messages, and NET_detach()
 * frees it last.
 */
#include "tolm/patch2/cmn/netsrvr.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "tolm/cmn/abort.h"
#include "tolm/cmn/mem.h"
#include "tolm/cmn/systask.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/lowtimer.h"
#include "tolm/pc/thread.h"
#include "tolm/patch2/cmn/llpacket.h"
#include "tolm/patch2/cmn/pktframe.h"

namespace {

// Message types.
enum : uint8_t {
    kJoin = 'j',
    kAnswer = 'a',
    kAsk = 'r',
    kDescription = 'd',
    kPlayer = 'g',
    kRecord = 'p',
    kEmpty = '?',
    kByName = 'w',
    kPing = '*',
    kBye = 'b',
    kKicked = 'K',
    kUser = '<',
};

// Sizes and offsets of the messages (after the type byte).
constexpr int32_t kId = 4;
constexpr int32_t kHead = kId + NET_ADDRESSSIZE;  // id and server address
constexpr int32_t kKey = 16;
// The zero tail that join() sends is optional, so a join is accepted with 24 + 16 + 92 = 132 bytes
// even though 136 go out.
constexpr int32_t kJoinRead = kHead + kKey + NET_MEMBERSIZE;  // 132: what a join must carry
constexpr int32_t kJoinSent = kJoinRead + 4;                  // 136 with its zero tail
constexpr int32_t kAnswerSize = kHead + 8;
constexpr int32_t kDescriptionSize = 172;
// The description message holds the head at 0, the application id at 24, the 52-byte description
// at 40, 16 zero bytes, the slot mask at 108 and 60 zero bytes: 172 in all.
constexpr int32_t kDescAppid = kHead;
constexpr int32_t kDescRecord = kDescAppid + 16;
constexpr int32_t kDescMask = kDescRecord + 52 + 16;
constexpr int32_t kPlayerSize = kHead + 4;
constexpr int32_t kRecordSize = kPlayerSize + NET_MEMBERSIZE;
constexpr int32_t kNameSize = 48;
// Size of the open-game table; with 8 games registered, NET_attach() fails for the next one.
constexpr int32_t kGames = 8;
constexpr int32_t kPlayerName = 52;

static_assert(kJoinRead == 132 && kJoinSent == 136 && kAnswerSize == 32 && kPlayerSize == 28 &&
              kRecordSize == 120);
static_assert(kDescMask + 4 + 60 == kDescriptionSize);

struct Slot {
    uint8_t record[NET_MEMBERSIZE];
    // Timer passes left before tickhost() frees the slot; a ping or link data from the member sets
    // it back to NET_LIFE.
    int32_t life;
    // The slot's own index, so that freeslot() can find its bit from the slot alone.
    int32_t number;
};

// The hosted game (block "NETSRVR").
struct Hosted {
    GATHER_GAME* game;
    int32_t hidden;
    char name[kNameSize];
    // The extra byte stays zero and terminates a key that fills all 16 characters.
    char key[kKey + 1];
    GATHER_JOINCALLBACK join;
    // Bit n is set while slot n is taken. The slot's contents mean nothing when its bit is clear,
    // so test the bit before reading a slot.
    uint32_t mask;
    NET_DESCRIPTION description;
    int32_t slots;  // maximum players - 1
    // advertise() allocates room for only the first `slots` entries, so loops must stop at `slots`
    // and not at the declared array size.
    Slot slot[NET_MAXPLAYERS - 1];
};

// What the operations keep per game, behind the game's request word. `lock` guards
// everything here, the hosted block and the game's countdowns and server address.
struct State {
    std::mutex lock;
    uint32_t id = 0;  // the pending request, 0 none
    uint8_t type = 0;
    // Set by the message handlers and polled by request(), which clears it before sending.
    bool done = false;
    int32_t result = 0;
    uint32_t mask = 0;
    uint8_t asked[NET_ADDRESSSIZE]{};  // where the pending request went
    NET_DESCRIPTION description{};
    uint8_t record[NET_MEMBERSIZE]{};
    bool empty = false;
    bool joined = false;
    bool searching = false;
    // Set when the found callback answers 0; enumerate() sees it and ends its wait early.
    bool stopped = false;
    GATHER_FOUNDCALLBACK found = nullptr;
};

// Shared by all games. Id 0 is kept out of requests because it marks a description that answers a
// search.
std::atomic<uint32_t> nextid{1};

std::mutex tablelock;  // before any game's lock
GATHER_GAME* games[kGames];
int32_t opened = 0;

// Accepts null, which lets NET_timertask() pass empty table entries straight in.
State* stateof(GATHER_GAME* g) { return g ? static_cast<State*>(g->request) : nullptr; }
Hosted* hostedof(GATHER_GAME* g) { return static_cast<Hosted*>(g->hosted); }

void put32(uint8_t* at, uint32_t v) {
    at[0] = uint8_t(v >> 24);
    at[1] = uint8_t(v >> 16);
    at[2] = uint8_t(v >> 8);
    at[3] = uint8_t(v);
}
// Reads four bytes unchecked, so callers compare the message length first.
uint32_t get32(const uint8_t* at) { return uint32_t(at[0]) << 24 | at[1] << 16 | at[2] << 8 | at[3]; }

// A tick rate of 0 counts as 100, so request() still has a time limit above zero.
uint32_t hz() { return TIMERHZ.load() ? TIMERHZ.load() : 100; }

const NETSERVICE_OPS& transport(GATHER_GAME* g) { return g->service->ops; }

// A null address broadcasts. Answers false when the game has no endpoint yet or the transport
// refuses the datagram.
bool sendto(GATHER_GAME* g, const uint8_t* to, uint8_t type, const void* data, int32_t length) {
    const NETSERVICE_OPS& t = transport(g);
    return g->endpoint && t.send && t.send(g->endpoint, to, type, data, length) != 0;
}

bool same(GATHER_GAME* g, const uint8_t* a, const uint8_t* b) {
    const NETSERVICE_OPS& t = transport(g);
    return t.compareaddress ? t.compareaddress(g->endpoint, a, b) != 0
                            : std::memcmp(a, b, NET_ADDRESSSIZE) == 0;
}

// Text fields copied bounded and always terminated.
void copytext(char* out, const void* in, size_t size) {
    // Copies size bytes whatever the length of the text, so the source must have that many; the
    // last one gives way to the terminator.
    std::memcpy(out, in, size);
    out[size - 1] = 0;
}

// Member record layout: address at 0, player name at 20, game type at 72, 92 bytes in all. Each
// text is copied one byte short, so the zero left by memset ends it.
void ownrecord(GATHER_GAME* g, uint8_t* out) {
    std::memset(out, 0, NET_MEMBERSIZE);
    std::memcpy(out, g->ownaddress, NET_ADDRESSSIZE);
    std::memcpy(out + NET_ADDRESSSIZE, g->player, kPlayerName - 1);
    std::memcpy(out + NET_ADDRESSSIZE + kPlayerName, g->gametype, sizeof g->gametype - 1);
}

// A record from the network may lack terminators, so the last byte of the name (71) and of the
// game type (91) is forced to zero.
void readrecord(const uint8_t* in, uint8_t* out) {
    std::memcpy(out, in, NET_MEMBERSIZE);
    out[NET_ADDRESSSIZE + kPlayerName - 1] = 0;
    out[NET_MEMBERSIZE - 1] = 0;
}

// Zero, negative and too large requests all give the full table instead of an error.
int32_t maxplayers(int32_t asked) { return asked <= 0 || asked > NET_MAXPLAYERS ? NET_MAXPLAYERS : asked; }

// ---- Descriptions on the wire: big-endian fields ------------------------------------------------

void putdescription(uint8_t* at, const NET_DESCRIPTION& d) {
    std::memcpy(at, d.name, 32);
    std::memcpy(at + 32, d.bytes, 4);
    PKT_put16(at + 36, d.shorts[0]);
    PKT_put16(at + 38, d.shorts[1]);
    put32(at + 40, uint32_t(d.longs[0]));
    put32(at + 44, uint32_t(d.longs[1]));
    put32(at + 48, uint32_t(d.maxplayers));
}

NET_DESCRIPTION getdescription(const uint8_t* at) {
    NET_DESCRIPTION d{};
    copytext(d.name, at, sizeof d.name);
    std::memcpy(d.bytes, at + 32, 4);
    d.shorts[0] = uint16_t(PKT_get16(at + 36));
    d.shorts[1] = uint16_t(PKT_get16(at + 38));
    d.longs[0] = int32_t(get32(at + 40));
    d.longs[1] = int32_t(get32(at + 44));
    d.maxplayers = int32_t(get32(at + 48));
    return d;
}

// The first three application id fields are read as little-endian numbers, whatever the machine's
// own byte order.
uint32_t le32(const uint8_t* at) { return uint32_t(at[3]) << 24 | at[2] << 16 | at[1] << 8 | at[0]; }
uint16_t le16(const uint8_t* at) { return uint16_t(at[1] << 8 | at[0]); }

// Turns the three leading numeric fields big-endian and copies the last 8 bytes as they are. For
// example, leading bytes 78 56 34 12 read as 0x12345678 and go out as 12 34 56 78.
void putappid(uint8_t* at, const uint8_t* appid) {
    put32(at, le32(appid));
    PKT_put16(at + 4, le16(appid + 4));
    PKT_put16(at + 6, le16(appid + 6));
    std::memcpy(at + 8, appid + 8, 8);
}

// The host's 'd', for request id `id` (0 answers a search). Under the game's lock.
void senddescription(GATHER_GAME* g, const uint8_t* to, uint32_t id) {
    // The hosted block is used without a check, so callers make sure there is one.
    const Hosted* h = hostedof(g);
    uint8_t out[kDescriptionSize] = {};
    put32(out, id);
    std::memcpy(out + kId, g->ownaddress, NET_ADDRESSSIZE);
    putappid(out + kDescAppid, g->appid);
    putdescription(out + kDescRecord, h->description);
    put32(out + kDescMask, h->mask);
    sendto(g, to, kDescription, out, kDescriptionSize);
}

// ---- Slots of the hosted game ---------------------------------------------------------------------

Slot* slotof(GATHER_GAME* g, const uint8_t* address) {
    Hosted* h = hostedof(g);
    // Answers null when nothing is hosted, so callers need not test for that first. Free slots are
    // passed over, since their old records may still hold an address.
    for (int32_t i = 0; h && i < h->slots; ++i)
        if ((h->mask >> i & 1) && same(g, h->slot[i].record, address)) return &h->slot[i];
    return nullptr;
}

// Only the mask bit is cleared; the old record stays until onjoin() overwrites it.
void freeslot(Hosted* h, const Slot* s) { h->mask &= ~(1u << s->number); }

void refresh(GATHER_GAME* g, const uint8_t* from) {
    if (Slot* s = slotof(g, from)) s->life = NET_LIFE;
}

// Messages from the remembered server count only while joined, because g->server keeps its old
// value after leaving.
bool fromserver(GATHER_GAME* g, const State* st, const uint8_t* from) {
    return st->joined && same(g, from, g->server);
}

// ---- Requests ---------------------------------------------------------------------------------------

// Sends the request until the handler marks it done or 2 x Hz ticks have passed.
bool request(GATHER_GAME* g, const uint8_t* server, uint8_t type, uint8_t* message, int32_t length) {
    // There is room for one pending request per game, so two must not run at once. The caller must
    // not hold the lock: it is taken here and is not recursive, and handler() needs it to deliver
    // the answer.
    State* st = stateof(g);
    uint32_t id = nextid++;
    // The counter wraps to 0 after 2^32 requests, and 0 would read as no request pending, so it is
    // skipped.
    if (!id) id = nextid++;
    put32(message, id);
    {
        // The request is recorded before the first send, so even an immediate answer finds its id,
        // type and address in place.
        std::lock_guard<std::mutex> hold(st->lock);
        st->id = id;
        st->type = type;
        st->done = false;
        std::memcpy(st->asked, server, NET_ADDRESSSIZE);
    }
    const uint32_t start = TIMER_ticks();
    const uint32_t limit = 2 * hz();
    bool done = false;
    // The unsigned subtraction stays right when the tick counter wraps: start 0xFFFFFFF0 and now
    // 0x10 give 32 ticks. At 100 ticks a second the limit is 200.
    while (!done && TIMER_ticks() - start < limit) {
        const bool sent = sendto(g, server, type, message, length);
        // After a successful send it waits the retry interval, at least one tick; after a failed
        // one it tries again on the next tick.
        PKT_waitticks(sent ? uint32_t(std::max<int32_t>(GATHERretryinterval.load(), 1)) : 1);
        std::lock_guard<std::mutex> hold(st->lock);
        done = st->done;
    }
    std::lock_guard<std::mutex> hold(st->lock);
    // Clearing the id makes answers() reject late replies. The flag is read again under the same
    // lock, so an answer that came after the last poll still counts.
    st->id = 0;
    return st->done;
}

// An answer belongs to the pending request when id, type and sender match.
bool answers(GATHER_GAME* g, State* st, uint8_t asked, const uint8_t* from, const uint8_t* data) {
    // Reads the id from the first four bytes, so callers test the length before calling.
    return st->id && st->type == asked && get32(data) == st->id && same(g, from, st->asked);
}

// ---- Message handling ---------------------------------------------------------------------------------

struct Later {  // a callback to make once the lock is let go
    GATHER_FOUNDCALLBACK found = nullptr;
    NET_DESCRIPTION description{};
    int32_t players = 0;
    uint8_t from[NET_ADDRESSSIZE]{};
};

void onping(GATHER_GAME* g, State* st, const uint8_t* from) {
    if (g->hosted) refresh(g, from);
    // A member echoes the host's ping, and the echo refreshes its slot there. It ends at the host,
    // which has left any joined game before advertising and so does not match fromserver().
    if (fromserver(g, st, from)) {
        sendto(g, g->server, kPing, nullptr, 0);
        g->servercountdown = NET_LIFE;
    }
}

void onlinkdata(GATHER_GAME* g, State* st, const uint8_t* from) {
    // Link traffic keeps a member's slot alive just as a ping echo does.
    if (g->hosted) refresh(g, from);
    if (fromserver(g, st, from)) g->listingcountdown = NET_LISTING;
}

void onplayer(GATHER_GAME* g, State* st, uint8_t type, const uint8_t* from, const uint8_t* data,
              int32_t length) {
    // Both replies answer a 'g' request, but an empty one carries only the 28-byte head while a
    // record needs 120 bytes.
    if (length < (type == kRecord ? kRecordSize : kPlayerSize) || !answers(g, st, kPlayer, from, data))
        return;
    st->empty = type == kEmpty;
    if (!st->empty) readrecord(data + kPlayerSize, st->record);
    st->done = true;
}

void onleft(GATHER_GAME* g, State* st, const uint8_t* from) {
    // One handler serves both directions: a host frees the slot of a departing member, and a
    // member drops out when the message comes from its server. Other senders change nothing.
    if (Hosted* h = hostedof(g))
        if (Slot* s = slotof(g, from)) freeslot(h, s);
    if (fromserver(g, st, from)) st->joined = false;
}

void onanswer(GATHER_GAME* g, State* st, const uint8_t* from, const uint8_t* data, int32_t length) {
    if (length < kAnswerSize || !answers(g, st, kJoin, from, data)) return;
    // The result is kept for refusals too, and done is set either way: request() then succeeds,
    // and join() reads the result to tell admission from refusal.
    st->result = int32_t(get32(data + kHead));
    if (st->result == NET_ADMITTED) {
        g->servercountdown = NET_LIFE;
        // The server address is taken from the answer's head, which answerjoin() copied from the
        // join message.
        std::memcpy(g->server, data + kId, NET_ADDRESSSIZE);
        g->listingcountdown = NET_LISTING;
        st->joined = true;
    }
    st->done = true;
}

void ondescription(GATHER_GAME* g, State* st, const uint8_t* from, const uint8_t* data, int32_t length,
                   Later* later) {
    if (length < kDescriptionSize) return;
    // Id 0 marks an answer to a search, accepted only while enumerate() runs and its callback has
    // not ended it. Any other id must match a pending 'r' request.
    const bool search = get32(data) == 0 && st->searching && !st->stopped;
    if (!search && !answers(g, st, kAsk, from, data)) return;
    st->description = getdescription(data + kDescRecord);
    st->mask = get32(data + kDescMask);
    st->done = true;
    if (search && st->found) {
        // The callback is only noted here, because the lock is held; handler() makes the call
        // after letting go.
        later->found = st->found;
        later->description = st->description;
        // The host has no slot, hence the extra one: mask 0b101 means two members and the host, 3
        // players.
        later->players = std::popcount(st->mask) + 1;
        std::memcpy(later->from, from, NET_ADDRESSSIZE);
    }
}

void answerplayer(GATHER_GAME* g, const uint8_t* from, const uint8_t* data, int32_t length) {
    const Hosted* h = hostedof(g);
    if (length < kPlayerSize) return;
    uint8_t out[kRecordSize] = {};
    // The request's id, server address and slot number are echoed, so the asker can match the
    // reply.
    std::memcpy(out, data, kPlayerSize);
    // The slot comes from the peer: only -1 (the host) and the host's own slots are read.
    const int32_t slot = int32_t(get32(data + kHead));
    if (slot == -1)
        ownrecord(g, out + kPlayerSize);
    else if (slot >= 0 && slot < h->slots && (h->mask >> slot & 1))
        std::memcpy(out + kPlayerSize, h->slot[slot].record, NET_MEMBERSIZE);
    else
        return void(sendto(g, from, kEmpty, out, kPlayerSize));
    sendto(g, from, kRecord, out, kRecordSize);
}

void answerjoin(GATHER_GAME* g, const uint8_t* from, const uint8_t* data, int32_t result, int32_t slot) {
    uint8_t out[kAnswerSize] = {};
    // Echoes the id and server address of the join, which onanswer() needs to match it and to
    // remember the server.
    std::memcpy(out, data, kHead);
    put32(out + kHead, uint32_t(result));
    put32(out + kHead + 4, uint32_t(slot));
    sendto(g, from, kAnswer, out, kAnswerSize);
}

// Answers the lowest clear bit below `slots`, or -1 when full: with 4 slots, mask 0b1011 gives 2.
int32_t lowestfree(const Hosted* h) {
    for (int32_t i = 0; i < h->slots; ++i)
        if (!(h->mask >> i & 1)) return i;
    return -1;
}

// Under the lock; the join callback is asked with it let go.
void onjoin(GATHER_GAME* g, std::unique_lock<std::mutex>& hold, const uint8_t* from, const uint8_t* data,
            int32_t length) {
    Hosted* h = hostedof(g);
    if (!h || h->hidden || length < kJoinRead) return;
    // Joins are repeated until answered, so one from an address that already has a slot gets that
    // slot again instead of a second one.
    if (const Slot* s = slotof(g, from)) return answerjoin(g, from, data, NET_ADMITTED, s->number);
    const int32_t free = lowestfree(h);
    if (free < 0) return answerjoin(g, from, data, NET_FULL, 0);
    char key[kKey + 1] = {};
    std::memcpy(key, data + kHead, kKey);
    if (std::strncmp(key, h->key, kKey) != 0) return answerjoin(g, from, data, NET_WRONGKEY, 0);
    Slot& s = h->slot[free];
    readrecord(data + kHead + kKey, s.record);
    // The address inside the record is replaced by the one the datagram came from, since slotof()
    // and later sends rely on it.
    std::memcpy(s.record, from, NET_ADDRESSSIZE);
    s.life = NET_LIFE;
    s.number = free;
    // The slot is taken before the lock is let go for the callback, so another join cannot get the
    // same one meanwhile.
    h->mask |= 1u << free;
    GATHER_JOINCALLBACK join = h->join;
    uint8_t record[NET_MEMBERSIZE];
    // The callback gets a copy, because the hosted block may be freed while the lock is open.
    std::memcpy(record, s.record, NET_MEMBERSIZE);
    hold.unlock();
    const int accepted = join ? join(g, record) : 1;
    hold.lock();
    // The block is looked up again, since leave() or hide() may have released it during the
    // callback; then no answer is sent.
    h = hostedof(g);
    if (!h) return;
    if (!accepted) {
        h->mask &= ~(1u << free);
        return answerjoin(g, from, data, NET_REFUSED, 0);
    }
    answerjoin(g, from, data, NET_ADMITTED, free);
}

void onbyname(GATHER_GAME* g, const uint8_t* from, const uint8_t* data, int32_t length) {
    const Hosted* h = hostedof(g);
    char name[kNameSize + 1] = {};
    // At most 48 bytes are read, and the zeroed buffer terminates a name sent without a zero.
    std::memcpy(name, data, size_t(std::min(length, kNameSize)));
    if (h && std::strncmp(name, h->name, kNameSize) == 0) senddescription(g, from, 0);
}

int handler(GATHER_GAME* g, const uint8_t* from, uint8_t type, const void* payload, int32_t length) {
    State* st = stateof(g);
    // Drops messages for a game without State, without a sender, or with a length but no data. The
    // handlers below still check the length they need.
    if (!st || !from || length < 0 || (length && !payload)) return 0;
    const auto* data = static_cast<const uint8_t*>(payload);
    Later later;
    std::unique_lock<std::mutex> hold(st->lock);
    switch (type) {
    case kPing: onping(g, st, from); break;
    case GATHER_LINKDATA: onlinkdata(g, st, from); break;
    case kRecord:
    case kEmpty: onplayer(g, st, type, from, data, length); break;
    case kKicked:
    case kBye: onleft(g, st, from); break;
    case kAnswer: onanswer(g, st, from, data, length); break;
    case kDescription: ondescription(g, st, from, data, length, &later); break;
    case kPlayer:
        if (g->hosted) answerplayer(g, from, data, length);
        break;
    case kJoin: onjoin(g, hold, from, data, length); break;
    case kAsk:
        if (g->hosted && length >= kId) senddescription(g, from, get32(data));
        break;
    case kByName:
        if (g->hosted) onbyname(g, from, data, length);
        break;
    default: break;
    }
    // The callbacks below run unlocked, so they may call operations that take the lock again.
    hold.unlock();
    if (GATHER_MESSAGECALLBACK chat = g->messagecallback.load(std::memory_order_acquire);
        type == kUser && chat)
        chat(g, data, length);
    // A link request is refused only when a join callback is set and answers 0; otherwise nothing
    // is sent from here.
    if (type == GATHER_LINKREQUEST && g->joincallback && !g->joincallback(g, from))
        sendto(g, from, GATHER_LINKREFUSED, nullptr, 0);
    if (later.found && !later.found(g, &later.description, later.players, later.from)) {
        // Ends the search: enumerate() polls this flag, and later answers with id 0 are ignored.
        std::lock_guard<std::mutex> again(st->lock);
        st->stopped = true;
    }
    // With no link open nobody takes link data from the queue, so what is waiting there is thrown
    // away.
    if (g->links.load() == 0 && transport(g).discard)
        transport(g).discard(g->endpoint, nullptr, GATHER_LINKDATA);
    return 1;
}

// ---- Timer task ---------------------------------------------------------------------------------------

void tickmember(GATHER_GAME* g, State* st) {
    // The countdown runs only while no link is open; a ping from the server sets it back to
    // NET_LIFE.
    if (!st->joined || g->hosted || g->links.load() != 0) return;
    if (--g->servercountdown <= 0) st->joined = false;
}

void tickhost(GATHER_GAME* g) {
    Hosted* h = hostedof(g);
    if (!h || h->hidden || !h->mask) return;
    // The host uses this countdown as its ping timer. show() sets it to 1, so the next pass brings
    // it to 0 and pings at once.
    if (--g->listingcountdown <= 1) {
        g->listingcountdown = NET_LISTING;
        for (int32_t i = 0; i < h->slots; ++i)
            if (h->mask >> i & 1) sendto(g, h->slot[i].record, kPing, nullptr, 0);
    }
    for (int32_t i = 0; i < h->slots; ++i) {
        if (!(h->mask >> i & 1)) continue;
        // Tested before it is lowered: a silent member with life 2 goes to 1, then 0, and is freed
        // on the third pass.
        if (h->slot[i].life <= 0)
            freeslot(h, &h->slot[i]);
        else
            --h->slot[i].life;
    }
}

// ---- Game operations ------------------------------------------------------------------------------------

bool registergame(GATHER_GAME* g) {
    std::lock_guard<std::mutex> hold(tablelock);
    for (GATHER_GAME*& slot : games)
        if (!slot) {
            slot = g;
            return true;
        }
    return false;
}

void unregistergame(GATHER_GAME* g) {
    std::lock_guard<std::mutex> hold(tablelock);
    for (GATHER_GAME*& slot : games)
        if (slot == g) slot = nullptr;
}

// The first open game starts the transport and the timer task, the last closed one
// stops them.
void countopen(const NETSERVICE_OPS& t) {
    bool first;
    {
        std::lock_guard<std::mutex> hold(tablelock);
        // Counting happens under the lock, so just one caller sees the step from 0 to 1; starting
        // the transport happens outside it.
        first = opened++ == 0;
    }
    if (!first) return;
    t.start();
    LOCK_enter(SYS_applock);
    LOWTIMER_add(NET_timertask);
    LOCK_leave(SYS_applock);
}

void countclosed(const NETSERVICE_OPS& t) {
    bool last;
    {
        std::lock_guard<std::mutex> hold(tablelock);
        last = --opened == 0;
    }
    if (!last) return;
    // tablelock is already released here, because the task takes it itself. The task goes before
    // the transport it sends through.
    LOWTIMER_remove(NET_timertask);
    t.stop();
}

int32_t opengame(GATHER_GAME* g, const uint8_t* appid, NET_SERVICEHANDLE, uint16_t port, const char* player,
                 const char* gametype) {
    const NETSERVICE_OPS& t = transport(g);
    CONN_init();
    // The transport must be started before an endpoint is opened, and each failure below has to be
    // paired with countclosed().
    countopen(t);
    if (appid) std::memcpy(g->appid, appid, 16);
    std::snprintf(g->player, sizeof g->player, "%s", player ? player : "");
    std::snprintf(g->gametype, sizeof g->gametype, "%s", gametype ? gametype : "");
    // The state is there before the endpoint's receive thread may look for it.
    if (NET_attach(g)) g->endpoint = t.openendpoint(port, g, GATHER_received);
    if (!g->endpoint) {
        NET_detach(g);
        countclosed(t);
        return 0;
    }
    // Members' records and the host's descriptions carry this address, so it is filled in before
    // the game counts as open.
    t.localaddress(g->endpoint, g->ownaddress);
    // Set last: NET_timertask() skips the game until then.
    g->open = 1;
    return PKT_MAXPAYLOAD;
}

void releasehosted(GATHER_GAME* g) {
    // Takes the lock itself, so callers must not hold it, and the State must still exist.
    std::lock_guard<std::mutex> hold(stateof(g)->lock);
    if (g->hosted) MEM_free(g->hosted);
    g->hosted = nullptr;
}

int leave(GATHER_GAME* g) {
    State* st = stateof(g);
    if (!st) return 1;
    std::unique_lock<std::mutex> hold(st->lock);
    if (st->joined && !g->hosted) {
        uint8_t out[kHead] = {};
        std::memcpy(out + kId, g->server, NET_ADDRESSSIZE);
        sendto(g, g->server, kBye, out, kHead);
    }
    if (Hosted* h = hostedof(g)) {
        // A hidden game has already stopped advertising in hide(), so neither that nor the
        // goodbyes are repeated.
        const bool hidden = h->hidden;
        uint8_t out[kHead] = {};
        std::memcpy(out + kId, g->ownaddress, NET_ADDRESSSIZE);
        for (int32_t i = 0; !hidden && i < h->slots; ++i)
            if (h->mask >> i & 1) sendto(g, h->slot[i].record, kBye, out, kHead);
        // releasehosted() takes the same lock, which would deadlock if it were still held here.
        hold.unlock();
        if (!hidden) transport(g).stopadvertising(g->endpoint);
        releasehosted(g);
        hold.lock();
    }
    st->joined = false;
    g->listingcountdown = 0;
    return 1;
}

int closegame(GATHER_GAME* g) {
    const NETSERVICE_OPS& t = transport(g);
    if (g->hosted || (stateof(g) && stateof(g)->joined)) leave(g);
    // Stops the timer work for this game before it is taken apart.
    g->open = 0;
    // Has no time limit: the endpoint is closed only once the last link is gone.
    while (g->links.load() != 0) {
        if (THREAD_iscurrent(nullptr)) SYNCTASK_run(0);
        THREAD_sleep(1);
    }
    unregistergame(g);
    // The endpoint is closed before NET_detach() frees the State that handler() works on.
    if (g->endpoint) t.closeendpoint(g->endpoint);
    g->endpoint = nullptr;
    NET_detach(g);
    countclosed(t);
    return 1;
}

int enumerate(GATHER_GAME* g, GATHER_FOUNDCALLBACK found, int32_t ticks, const char*) {
    State* st = stateof(g);
    const NETSERVICE_OPS& t = transport(g);
    if (!st || !t.startsearch) return 0;
    char name[kNameSize];
    // Searches for the name that advertise() builds from the same application id, so only games of
    // this application match.
    NET_advertisedname(g->appid, name);
    {
        std::lock_guard<std::mutex> hold(st->lock);
        // Set before the search starts, so that the first answer already finds its callback.
        st->found = found;
        st->searching = true;
        st->stopped = false;
    }
    t.startsearch(g->endpoint, name);
    const uint32_t start = TIMER_ticks();
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(st->lock);
            if (st->stopped) break;
        }
        // Zero or negative ticks end the wait on the first round, unless the callback stopped it
        // sooner.
        if (TIMER_ticks() - start >= uint32_t(std::max(ticks, 0))) break;
        PKT_waitticks(1);
    }
    t.stopsearch(g->endpoint);
    std::lock_guard<std::mutex> hold(st->lock);
    st->searching = false;
    st->found = nullptr;
    return 1;
}

int join(GATHER_GAME* g, const uint8_t* server, const char* key) {
    State* st = stateof(g);
    if (!st || !server) return 0;
    bool member, here;
    {
        std::lock_guard<std::mutex> hold(st->lock);
        member = st->joined;
        here = member && same(g, server, g->server);
    }
    // Already in that very game, so it succeeds without sending anything.
    if (here) return 1;
    // A game is either host or member of one server, so the old role is given up first, even if
    // the new join then fails.
    if (member || g->hosted) leave(g);
    uint8_t out[kJoinSent] = {};
    std::memcpy(out + kId, server, NET_ADDRESSSIZE);
    // A 16-character key fills the field without a terminator; the host adds one when it reads it.
    if (key) std::strncpy(reinterpret_cast<char*>(out + kHead), key, kKey);
    ownrecord(g, out + kHead + kKey);
    if (!request(g, server, kJoin, out, kJoinSent)) return 0;
    std::lock_guard<std::mutex> hold(st->lock);
    return st->result == NET_ADMITTED ? 1 : 0;
}

// The server a request goes to: the one joined when none is named.
bool serverfor(GATHER_GAME* g, State* st, const uint8_t* named, uint8_t* out) {
    std::lock_guard<std::mutex> hold(st->lock);
    // Another server can be named only while not joined, and null works only while joined; the
    // remaining cases fail.
    if (named && st->joined) return false;
    if (!named && !st->joined) return false;
    std::memcpy(out, named ? named : g->server, NET_ADDRESSSIZE);
    return true;
}

bool askdescription(GATHER_GAME* g, const uint8_t* server) {
    uint8_t out[kDescriptionSize] = {};
    std::memcpy(out + kId, server, NET_ADDRESSSIZE);
    // The answer is left in State, where describe() reads the description and listplayers() the
    // mask.
    return request(g, server, kAsk, out, kDescriptionSize);
}

int describe(GATHER_GAME* g, const uint8_t* server, void* description) {
    State* st = stateof(g);
    uint8_t to[NET_ADDRESSSIZE];
    if (!st || !description || !serverfor(g, st, server, to) || !askdescription(g, to)) return 0;
    std::lock_guard<std::mutex> hold(st->lock);
    std::memcpy(description, &st->description, sizeof(NET_DESCRIPTION));
    return 1;
}

int advertise(GATHER_GAME* g, const void* description, const char* key, GATHER_JOINCALLBACK joincallback) {
    State* st = stateof(g);
    if (!st || !description) return 0;
    if (st->joined || g->hosted) leave(g);
    NET_DESCRIPTION d;
    std::memcpy(&d, description, sizeof d);
    const int32_t players = maxplayers(d.maxplayers);
    // Allocates just the slots needed: a game for 4 players gets 3, because the host takes none.
    const int32_t size = int32_t(offsetof(Hosted, slot) + sizeof(Slot) * size_t(players - 1));
    auto* h = static_cast<Hosted*>(MEM_alloc("NETSRVR", size, MEM_defaultflags));
    if (!h) return 0;
    std::memset(static_cast<void*>(h), 0, size_t(size));
    h->game = g;
    h->slots = players - 1;
    h->description = d;
    h->join = joincallback;
    if (key) std::strncpy(h->key, key, kKey);
    NET_advertisedname(g->appid, h->name);
    {
        std::lock_guard<std::mutex> hold(st->lock);
        // The block is complete and in place before advertising starts, so a join that arrives at
        // once finds it.
        g->hosted = h;
        g->listingcountdown = NET_LISTING;
        std::memcpy(g->server, g->ownaddress, NET_ADDRESSSIZE);
    }
    if (!transport(g).startadvertising ||
        !transport(g).startadvertising(g->endpoint, h->name, g->ownaddress)) {
        releasehosted(g);
        return 0;
    }
    return 1;
}

int setdescription(GATHER_GAME* g, const void* description) {
    State* st = stateof(g);
    if (!st || !description) return 0;
    std::lock_guard<std::mutex> hold(st->lock);
    Hosted* h = hostedof(g);
    if (!h) return 0;
    // Changes what askers are told; the number of slots stays as advertise() set it.
    std::memcpy(&h->description, description, sizeof h->description);
    return 1;
}

int hide(GATHER_GAME* g, int freehosted) {
    State* st = stateof(g);
    if (!st || !g->hosted) return 0;
    transport(g).stopadvertising(g->endpoint);
    {
        std::lock_guard<std::mutex> hold(st->lock);
        // While hidden, joins go unanswered and tickhost() neither pings nor ages the slots, so
        // members keep their places unless the block is freed.
        hostedof(g)->hidden = 1;
    }
    if (freehosted) releasehosted(g);
    return 1;
}

int show(GATHER_GAME* g) {
    State* st = stateof(g);
    if (!st || !g->hosted) return 0;
    {
        std::lock_guard<std::mutex> hold(st->lock);
        Hosted* h = hostedof(g);
        h->hidden = 0;
        // Gives members a full life to answer, as they were not pinged while the game was hidden.
        for (int32_t i = 0; i < h->slots; ++i) h->slot[i].life = NET_LIFE;
        g->listingcountdown = 1;
    }
    return transport(g).startadvertising(g->endpoint, hostedof(g)->name, g->ownaddress);
}

int listhosted(GATHER_GAME* g, State* st, GATHER_PLAYERCALLBACK callback) {
    uint8_t records[NET_MAXPLAYERS][NET_MEMBERSIZE];
    int32_t index[NET_MAXPLAYERS];
    int32_t n = 0;
    ownrecord(g, records[n]);
    index[n++] = 0;
    {
        // Records are copied under the lock and reported after it, so the callback may call
        // operations that lock, such as NET_killplayer().
        std::lock_guard<std::mutex> hold(st->lock);
        const Hosted* h = hostedof(g);
        for (int32_t i = 0; h && i < h->slots; ++i)
            if (h->mask >> i & 1) {
                std::memcpy(records[n], h->slot[i].record, NET_MEMBERSIZE);
                // Index 0 is the host, so slot i is reported as i + 1, the numbering listplayers()
                // also uses.
                index[n++] = i + 1;
            }
    }
    int32_t calls = 0;
    for (int32_t i = 0; i < n; ++i) {
        ++calls;
        if (!callback(g, records[i], index[i], index[i] == 0 ? 1 : 0)) break;
    }
    return calls;
}

// Asks the server for one slot's record (-1 the host); false when it did not answer.
bool askplayer(GATHER_GAME* g, State* st, const uint8_t* server, int32_t slot, bool* empty, uint8_t* record) {
    uint8_t out[kPlayerSize] = {};
    // The slot number travels as an unsigned word, so -1 goes out as 0xFFFFFFFF and the host turns
    // it back.
    std::memcpy(out + kId, server, NET_ADDRESSSIZE);
    put32(out + kHead, uint32_t(slot));
    if (!request(g, server, kPlayer, out, kPlayerSize)) return false;
    std::lock_guard<std::mutex> hold(st->lock);
    *empty = st->empty;
    std::memcpy(record, st->record, NET_MEMBERSIZE);
    return true;
}

int listplayers(GATHER_GAME* g, const uint8_t* server, GATHER_PLAYERCALLBACK callback) {
    State* st = stateof(g);
    if (!st || !callback) return 0;
    // A host lists its own table directly; the requests below are for other servers.
    if (g->hosted && !server) return listhosted(g, st, callback);
    uint8_t to[NET_ADDRESSSIZE];
    if (!serverfor(g, st, server, to) || !askdescription(g, to)) return 0;
    uint32_t mask;
    {
        std::lock_guard<std::mutex> hold(st->lock);
        mask = st->mask;
    }
    int32_t calls = 0;
    // Asks for the host first, then each slot set in the mask: 0b101 asks for -1, 0 and 2 and
    // reports indexes 0, 1 and 3.
    for (int32_t slot = -1; slot < NET_MAXPLAYERS - 1; ++slot) {
        if (slot >= 0 && !(mask >> slot & 1)) continue;
        bool empty = true;
        uint8_t record[NET_MEMBERSIZE];
        // An unanswered request ends the listing, and the calls made so far are still counted.
        if (!askplayer(g, st, to, slot, &empty, record)) break;
        // The member may have left after the mask was fetched; its slot is skipped.
        if (empty) continue;
        ++calls;
        if (!callback(g, record, slot + 1, slot == -1 ? 1 : 0)) break;
    }
    return calls;
}

int32_t openconnection(CONN* c, int32_t maxpayload, int32_t flags) {
    // The low byte is tested first: 0x4000 alone gives the unreliable protocol, 0x4008 the
    // reliable one and 0x0008 LL_protocol.
    const CONN_PROTOCOL* protocol = (flags & 0xFF) == 0 ? &PKT_unreliable
                                    : (flags & 0x4000)  ? &PKT_reliable
                                                        : &LL_protocol;
    const int32_t bits = flags & 0xFF;
    // Without a connection there are no times to set; the null goes on to CONN_open() with the
    // same arguments.
    if (!c) return CONN_open(nullptr, protocol, &GATHER_linkdevice, maxpayload, bits);
    CONN_settimes(c, CONN_LINKDATAGRAM);
    return CONN_open(c, protocol, &GATHER_linkdevice, maxpayload, bits);
}

int sendmessage(GATHER_GAME* g, const void* data, int32_t length) {
    // The null address broadcasts the text; receivers hand it to their message callback.
    return sendto(g, nullptr, kUser, data, length) ? 1 : 0;
}

}  // namespace

// Needs a 16-byte id. The result takes 42 characters and a terminator, which fits the 48 bytes;
// leading id bytes 78 56 34 12 print as 12345678.
void NET_advertisedname(const uint8_t* appid, char out[48]) {
    std::snprintf(out, kNameSize, "QZGAME:%08x.%04x%04x.%02x%02x%02x%02x.%02x%02x%02x%02x",
                  unsigned(le32(appid)), unsigned(le16(appid + 4)), unsigned(le16(appid + 6)), appid[8],
                  appid[9], appid[10], appid[11], appid[12], appid[13], appid[14], appid[15]);
}

int NET_killplayer(GATHER_GAME* g, const uint8_t* member) {
    State* st = stateof(g);
    if (!st || !g->hosted) {
        SYS_ABORT("NET_killplayer - ONLY THE GAME SERVER MAY CALL killnetplayer.\n");
        return 0;
    }
    std::lock_guard<std::mutex> hold(st->lock);
    Hosted* h = hostedof(g);
    Slot* s = member ? slotof(g, member) : nullptr;
    if (!h || !s) return 0;
    // The member is told before its slot is freed; on its side onleft() then clears the joined
    // state.
    sendto(g, s->record, kKicked, nullptr, 0);
    freeslot(h, s);
    return 1;
}

void NET_timertask() {
    // Held for the whole walk, so unregistergame() waits until the pass is over and no State is
    // freed while in use here.
    std::lock_guard<std::mutex> table(tablelock);
    for (GATHER_GAME* g : games) {
        State* st = stateof(g);
        if (!st || !g->open.load()) continue;
        std::lock_guard<std::mutex> hold(st->lock);
        tickmember(g, st);
        tickhost(g);
    }
}

int NET_attach(GATHER_GAME* g) {
    // Attaching twice is harmless: an existing State is kept and 1 answered.
    if (!g || g->request) return g ? 1 : 0;
    auto* st = static_cast<State*>(MEM_alloc("NETSTATE", int32_t(sizeof(State)), MEM_defaultflags));
    if (!st) return 0;
    // MEM_alloc() gives raw memory, so the mutex and the defaults are constructed in place;
    // NET_detach() runs the matching destructor.
    new (st) State{};
    g->request = st;
    if (!registergame(g)) {
        NET_detach(g);
        return 0;
    }
    return 1;
}

void NET_detach(GATHER_GAME* g) {
    State* st = stateof(g);
    if (!st) return;
    // Off the table first, so the timer task can no longer reach the State; then the hosted block,
    // whose release still needs the State's lock.
    unregistergame(g);
    releasehosted(g);
    st->~State();
    MEM_free(st);
    g->request = nullptr;
}

uint32_t NET_slotmask(GATHER_GAME* g) {
    State* st = stateof(g);
    if (!st) return 0;
    // Bit n stands for slot n, the host not included. The answer is a snapshot that may be out of
    // date once the lock is released.
    std::lock_guard<std::mutex> hold(st->lock);
    return g->hosted ? hostedof(g)->mask : 0;
}

// Entries follow the order of GATHER_OPS' fields. The null after kind leaves out listservices; the
// later ones leave out settings and messagecallbackchanged.
const GATHER_OPS NET_gameops = {
    0,       nullptr,  opengame,    closegame,      enumerate,
    join,    describe, advertise,   setdescription, hide,
    show,    leave,    listplayers, NET_killplayer, openconnection,
    nullptr, handler,  nullptr,     sendmessage,
};
