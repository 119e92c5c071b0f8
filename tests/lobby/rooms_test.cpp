// Rooms, slots and the player list as received records are applied.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lobby/lobbyint.h"

namespace {

// Stands for no seat, both as a current and as a last room-slot. It must not reach seated(), which
// needs a real room.
constexpr int32_t kNone = LOBBY_NOROOMSLOT;

// Packs a seat as room above the low byte and slot in it: rs(3, 1) is 0x0301, or 769. The slot has
// to stay below 256 or it would spill into the room number.
int32_t rs(int room, int slot) { return room << 8 | slot; }

// Starts each test with "Local" as the local player and four rooms of four empty slots. Records go
// in through queue(), take effect when MMGetPlayerTransactionList() runs, and are then read back
// with seated(), names() and player().
class LobbyRoomsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Comes first so that SetUp can also be called again in the middle of a test and still
        // start from nothing.
        LOBBY_Reset();
        char name[] = "Local", address[] = "10.0.0.1";
        MMInitMyPlayerInfo(name, address);
        MMInitializeRooms(4);
        for (int r = 0; r < 4; ++r) {
            char room[] = "Diamond", description[] = "a room";
            MMInitializeSlots(r, 4, room, description);
        }
    }
    void TearDown() override { LOBBY_Reset(); }

    static void queue(const char* name, int32_t order, int32_t cur, int32_t last = kNone, int32_t flags = 0) {
        // A failed ASSERT returns from this helper only; the calling test, and arrive(), carry on.
        ASSERT_TRUE(
            LOBBY_QueueTransaction(LOBBY_NewPlayerInfo(name, "10.9.9.9", order, flags, 0, last, cur)));
    }
    // Queues one record and applies it at once, so it is a batch of its own. Tests that need
    // records to meet in one batch call queue() several times and apply them together.
    static void arrive(const char* name, int32_t order, int32_t cur, int32_t last = kNone,
                       int32_t flags = 0) {
        queue(name, order, cur, last, flags);
        MMGetPlayerTransactionList();
    }
    // Who sits at the slot, read through a room copy; "" when nobody.
    static std::string seated(int32_t roomSlot) {
        // The room must exist: MMGetRoom gives null outside the table, and the next line reads
        // through the pointer.
        const _Room* room = MMGetRoom(MMGetRoomIndex(roomSlot));
        const _RoomSlot& slot = room->slots[MMGetSlotIndex(roomSlot)];
        return slot.occupied && slot.player ? std::string(slot.player->name) : std::string();
    }
    static std::vector<std::string> names() {
        std::vector<std::string> out;
        // An empty list is one node without a player, so the loop tests the player as well as the
        // node. A name may fill its whole field with no terminator, hence the bounded length.
        for (const _PlayerInfoListNode* n = MMGetAllPlayers(); n && n->player; n = n->next)
            out.emplace_back(n->player->name, strnlen(n->player->name, LOBBY_NAMESIZE));
        return out;
    }
    // Returns a copy, so a test can hold the result while later records change the list.
    static _PlayerInfo player(const std::string& name) {
        for (const _PlayerInfoListNode* n = MMGetAllPlayers(); n && n->player; n = n->next)
            if (std::string(n->player->name, strnlen(n->player->name, LOBBY_NAMESIZE)) == name)
                return *n->player;
        // ASSERT cannot be used in a function that returns a value, so this records the failure
        // and the caller goes on with an empty record.
        ADD_FAILURE() << name << " is not in the list";
        return {};
    }
};

// Two players want slot (1, 2); "Ace" has the smaller order number.
TEST_F(LobbyRoomsTest, SmallerOrderWinsAContestedSlot) {
    struct Case {
        const char* what;
        bool aceFirst;
        int32_t loserLast;  // the loser's last room-slot
        int32_t loserCur;   // where the loser ends
        // Who is seated at loserCur afterwards; not checked when loserCur is kNone.
        std::string atLoserCur;
    };
    // In the first row Bat is turned away and only its record points back to (3, 1), where nobody
    // is seated. In the second Bat already sat at (1, 2), is pushed out by order 2 against 5, and
    // is seated again at (3, 1). In the third its last slot is the contested one, so it ends with
    // none.
    const Case cases[] = {
        {"winner arrives first, loser has a last slot", true, rs(3, 1), rs(3, 1), ""},
        {"winner arrives second, loser goes back", false, rs(3, 1), rs(3, 1), "Bat"},
        {"winner arrives second, loser had no other", false, rs(1, 2), kNone, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the seats and players of the previous row, which would otherwise contest the slot
        // again.
        SetUp();
        // Both records go into one batch, so the order of queueing is the order in which they are
        // applied.
        if (c.aceFirst) queue("Ace", 2, rs(1, 2));
        queue("Bat", 5, rs(1, 2), c.loserLast);
        if (!c.aceFirst) queue("Ace", 2, rs(1, 2));
        MMGetPlayerTransactionList();
        EXPECT_EQ(seated(rs(1, 2)), "Ace");
        EXPECT_EQ(player("Bat").curRoomSlot, c.loserCur);
        // kNone names no room, so there is no seat to look up.
        if (c.loserCur != kNone) {
            EXPECT_EQ(seated(c.loserCur), c.atLoserCur);
        }
        EXPECT_EQ(player("Ace").curRoomSlot, rs(1, 2));
    }
}

// Both have order 4, and an equal order does not displace: Cal, applied first, stays, and Dee's
// record falls back to its last slot (0, 3).
TEST_F(LobbyRoomsTest, OccupantKeepsTheSlotOnATie) {
    queue("Cal", 4, rs(2, 2));
    queue("Dee", 4, rs(2, 2), rs(0, 3));
    MMGetPlayerTransactionList();
    EXPECT_EQ(seated(rs(2, 2)), "Cal");
    EXPECT_EQ(player("Dee").curRoomSlot, rs(0, 3));
}

// The records carry no flags, so the host flag seen here comes from applying the move: on at (1,
// 0), off at (2, 3), on again at (2, 0).
TEST_F(LobbyRoomsTest, MoveSetsTheHostFlagFromSlotZero) {
    arrive("Mover", 3, rs(1, 0));
    EXPECT_TRUE(MMIsHost(player("Mover").flags));

    // The last room-slot tells which seat to empty; without it the old seat would stay taken, as
    // ReleasedPlayerLeavesNoSlotBehind shows.
    arrive("Mover", 3, rs(2, 3), rs(1, 0));
    EXPECT_EQ(seated(rs(1, 0)), "");
    EXPECT_EQ(seated(rs(2, 3)), "Mover");
    EXPECT_FALSE(MMIsHost(player("Mover").flags));
    EXPECT_EQ(player("Mover").lastRoomSlot, rs(1, 0));

    arrive("Mover", 3, rs(2, 0), rs(2, 3));
    EXPECT_EQ(seated(rs(2, 3)), "");
    EXPECT_EQ(seated(rs(2, 0)), "Mover");
    EXPECT_TRUE(MMIsHost(player("Mover").flags));
    // Three records under one name still make one entry in the list.
    EXPECT_EQ(names(), (std::vector<std::string>{"Local", "Mover"}));
}

TEST_F(LobbyRoomsTest, UpdateInPlaceKeepsTheSeat) {
    arrive("Stay", 3, rs(1, 1));
    // Last and current are the same seat, so emptying the old one after filling the new one would
    // unseat the player.
    arrive("Stay", 3, rs(1, 1), rs(1, 1));
    EXPECT_EQ(seated(rs(1, 1)), "Stay");
}

TEST_F(LobbyRoomsTest, LeaverIsUnseatedAndGoneAfterTheNextList) {
    arrive("Gone", 3, rs(1, 1));
    arrive("Keep", 4, rs(1, 2));
    queue("Gone", 3, kNone, rs(1, 1), LOBBY_FLAG_LEAVING);
    // The leaver's record is still handed out in this batch, flag and all, although the same call
    // has already taken the player out of the list and the slot.
    const _PlayerInfoListNode* transactions = MMGetPlayerTransactionList();
    ASSERT_NE(transactions->player, nullptr);
    EXPECT_TRUE(MMIsLeaving(transactions->player->flags));
    EXPECT_EQ(seated(rs(1, 1)), "");
    EXPECT_EQ(seated(rs(1, 2)), "Keep");
    EXPECT_EQ(names(), (std::vector<std::string>{"Local", "Keep"}));
}

// A player seated a second time by name keeps its old seat too; when it leaves, no
// slot may keep its released record.
TEST_F(LobbyRoomsTest, ReleasedPlayerLeavesNoSlotBehind) {
    arrive("Twice", 3, rs(1, 1));
    arrive("Twice", 3, rs(2, 2));  // no last slot: found by name and seated again
    EXPECT_EQ(seated(rs(1, 1)), "Twice");
    EXPECT_EQ(seated(rs(2, 2)), "Twice");
    // The record names only (2, 2) as the seat left, so (1, 1) has to be found and emptied without
    // its help.
    arrive("Twice", 3, kNone, rs(2, 2), LOBBY_FLAG_LEAVING);
    EXPECT_EQ(seated(rs(2, 2)), "");
    EXPECT_EQ(seated(rs(1, 1)), "");
    EXPECT_EQ(names(), std::vector<std::string>{"Local"});
}

TEST_F(LobbyRoomsTest, NewcomersFollowTheLocalPlayerInArrivalOrder) {
    // The order numbers 9, 1 and 5 are deliberately unsorted: they settle contested slots but do
    // not sort the list.
    queue("Zed", 9, kNone);
    queue("Amy", 1, rs(0, 1));
    queue("Max", 5, rs(3, 3));
    const _PlayerInfoListNode* batch = MMGetPlayerTransactionList();
    std::vector<std::string> copied;
    for (; batch && batch->player; batch = batch->next) copied.emplace_back(batch->player->name);
    EXPECT_EQ(copied, (std::vector<std::string>{"Zed", "Amy", "Max"}));
    EXPECT_EQ(names(), (std::vector<std::string>{"Local", "Zed", "Amy", "Max"}));
    EXPECT_STREQ(player("Amy").address, "10.9.9.9");
    // The queue is spent: the next list is empty.
    const _PlayerInfoListNode* empty = MMGetPlayerTransactionList();
    // Spent means one node with neither player nor successor, not a null list.
    EXPECT_EQ(empty->player, nullptr);
    EXPECT_EQ(empty->next, nullptr);
}

TEST_F(LobbyRoomsTest, LocalPlayerIsMatchedByItsWholeNameField) {
    char name[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ", address[] = "10.0.0.1";  // cut to 24 bytes
    MMInitMyPlayerInfo(name, address);
    // The 26 letters are cut to the 24 from A to X, which fill the field, so this record is the
    // local player's. The next one has 23 and must count as a newcomer; a match on the prefix
    // would move the local player to (2, 1) and leave one name instead of two.
    queue("ABCDEFGHIJKLMNOPQRSTUVWX", 1, rs(2, 0));
    queue("ABCDEFGHIJKLMNOPQRSTUVW", 2, rs(2, 1));  // a different, shorter name
    MMGetPlayerTransactionList();
    EXPECT_EQ(MMGetMyCurRoomSlot(), rs(2, 0));
    EXPECT_EQ(MMGetMyLastRoomSlot(), kNone);
    EXPECT_EQ(MMIsMyPlayerHost(), 1);
    EXPECT_EQ(names().size(), 2u);
}

TEST_F(LobbyRoomsTest, LocalPlayerLeavingDropsEveryoneElse) {
    arrive("Other", 3, rs(1, 1));
    arrive("Local", 0, rs(0, 1));
    // When the local player leaves, its own record stays in the list but loses its seat, and Other
    // is dropped without a leaving record of its own.
    arrive("Local", 0, kNone, rs(0, 1), LOBBY_FLAG_LEAVING);
    EXPECT_EQ(names(), std::vector<std::string>{"Local"});
    EXPECT_EQ(seated(rs(1, 1)), "");
    EXPECT_EQ(seated(rs(0, 1)), "");
}

TEST_F(LobbyRoomsTest, RoomCopies) {
    // The table holds rooms 0 to 3, so 4 and -1 are the nearest indexes outside it.
    EXPECT_EQ(MMGetRoom(4), nullptr);
    EXPECT_EQ(MMGetRoom(-1), nullptr);

    arrive("Held", 3, rs(1, 3));
    const _Room* room = MMGetRoom(1);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->index, 1);
    EXPECT_EQ(room->slotCount, 4);
    EXPECT_STREQ(room->name, "Diamond");
    EXPECT_STREQ(room->description, "a room");
    ASSERT_NE(room->slots[3].player, nullptr);
    // The room copy holds its own players: applying a leave does not pull them away.
    arrive("Held", 3, kNone, rs(1, 3), LOBBY_FLAG_LEAVING);
    // MMGetRoom is not called again in between, so this still reads the copy taken while Held was
    // seated.
    EXPECT_STREQ(room->slots[3].player->name, "Held");
    EXPECT_EQ(room->slots[3].player->curRoomSlot, rs(1, 3));
}

TEST_F(LobbyRoomsTest, SlotSetUp) {
    char command[] = "launch --fast", name[] = "Bullpen", description[] = "warm up";
    // Gives slot 1 a value, a command and then a player, so the check after growing covers old
    // slots as well as the two new ones.
    MMInitializeSlotCommand(2, 1, command, 77);
    arrive("Sitter", 3, rs(2, 1));
    // A room that grows gets new slots that read as empty.
    MMInitializeSlots(2, 6, name, description);
    const _Room* room = MMGetRoom(2);
    ASSERT_EQ(room->slotCount, 6);
    for (int s = 0; s < 6; ++s) {
        EXPECT_EQ(room->slots[s].occupied, 0) << s;
        EXPECT_EQ(room->slots[s].player, nullptr) << s;
        EXPECT_EQ(room->slots[s].value, 0) << s;
        EXPECT_EQ(room->slots[s].command[0], 0) << s;
    }
    // Slot 5 exists only since the room grew to six. Setting up the slots wiped earlier commands,
    // so a command has to be given after that.
    MMInitializeSlotCommand(2, 5, command, 77);
    arrive("Sitter", 3, rs(2, 5), rs(2, 1));
    room = MMGetRoom(2);
    EXPECT_EQ(room->slots[5].value, 77);
    EXPECT_STREQ(room->slots[5].command, "launch --fast");
    EXPECT_STREQ(room->slots[5].player->name, "Sitter");
    // Out of the table: ignored.
    MMInitializeSlotCommand(2, 6, command, 1);
    // Room 4 is one past the table, and setting up its slots does not add it.
    MMInitializeSlotCommand(4, 0, command, 1);
    MMInitializeSlots(4, 3, name, description);
    EXPECT_EQ(MMGetRoom(4), nullptr);
}

TEST_F(LobbyRoomsTest, RefreshDropsEveryoneButTheLocalPlayer) {
    char command[] = "cmd";
    MMInitializeSlotCommand(1, 1, command, 5);
    arrive("Old", 3, rs(1, 1));
    // Left unapplied on purpose: the refresh must also empty the queue, or Pending would turn up
    // in the next list.
    queue("Pending", 4, rs(1, 2));
    MMRefreshFullPlayerInfoList();
    EXPECT_EQ(names(), std::vector<std::string>{"Local"});
    EXPECT_EQ(MMGetPlayerTransactionList()->player, nullptr);
    const _Room* room = MMGetRoom(1);
    EXPECT_EQ(room->slots[1].occupied, 0);
    // A refresh clears who sits in a slot but keeps its value and command, unlike
    // MMInitializeSlots, which clears both.
    EXPECT_EQ(room->slots[1].value, 5);
    EXPECT_STREQ(room->slots[1].command, "cmd");
}

TEST_F(LobbyRoomsTest, LocalFlagsAndGettersWithoutTables) {
    MMSetInFlight(1);
    // The local player is the first node, so its flags can be read straight from the head of the
    // list.
    EXPECT_TRUE(MMIsInFlight(MMGetAllPlayers()->player->flags));
    MMSetInFlight(0);
    EXPECT_FALSE(MMIsInFlight(MMGetAllPlayers()->player->flags));

    // With the local record and rooms gone, the getters must still answer: an empty node, null,
    // kNone or 0.
    LOBBY_Reset();
    const _PlayerInfoListNode* all = MMGetAllPlayers();
    EXPECT_EQ(all->player, nullptr);
    EXPECT_EQ(all->next, nullptr);
    EXPECT_EQ(MMGetRoom(0), nullptr);
    EXPECT_EQ(MMGetMyCurRoomSlot(), kNone);
    EXPECT_EQ(MMIsMyPlayerHost(), 0);
    MMSetInFlight(1);  // no local record: nothing to set
    EXPECT_EQ(MMChangeMyRoom(1, 1), 0);
}

// Uses no fixture, as these exports need neither a local player nor rooms.
TEST(LobbyExports, SmallExports) {
    EXPECT_EQ(fnlobbylnk(), 42);
    EXPECT_EQ(nlobbylnk, 0);
    EXPECT_EQ(MMIsInGame(), 0);
    // 0x0307 splits into room 3 and slot 7, the reverse of rs().
    EXPECT_EQ(MMGetRoomIndex(0x0307), 3);
    EXPECT_EQ(MMGetSlotIndex(0x0307), 7);
}

}  // namespace
