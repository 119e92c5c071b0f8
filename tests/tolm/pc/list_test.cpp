/*
 * Exercises an intrusive linked list: both ends, sorted insertion, positions, removal, walks,
 * sorting and a lock shared by two lists. The nodes belong to the tests, so the list links them in
 * place and results are compared by node address. The fixture tags each of its eight items with
 * its array index, and tags() reads the order back by following links from position 0. That
 * traversal does not use the tail, which is why tests check the tail on its own.
 */
#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

#include "tolm/pc/thread.h"

namespace {

// The link has to stay the first member: list calls take and return the item's address as void*,
// while the head and tail are compared with the address of the link.
struct Item {
    LIST_Node link;
    uint32_t key;
    int tag;
};

LIST_Key item_key(const void* node, void*) { return static_cast<const Item*>(node)->key; }

class List : public ::testing::Test {
  protected:
    LIST_Head list{};
    std::array<Item, 8> items{};
    // Each item starts with key 0 and its own index as tag, so a test sets keys only when order by
    // key matters.
    void SetUp() override {
        LIST_init(&list, item_key, nullptr);
        for (int i = 0; i < 8; i++) items[i] = Item{{nullptr}, 0, i};
    }
    void TearDown() override { LIST_destroy(&list); }
    std::vector<int> tags() {
        std::vector<int> out;
        // LIST_skip(n, 0) gives the node right after n and null at the end, which stops the loop.
        for (void* n = LIST_nth(&list, 0); n; n = LIST_skip(n, 0)) out.push_back(static_cast<Item*>(n)->tag);
        return out;
    }
    bool changed_and_clear() {
        bool c = list.flags & LIST_CHANGED;
        // Clearing just this bit lets the next call report only changes made after this one.
        list.flags &= ~uint32_t{LIST_CHANGED};
        return c;
    }
};

TEST_F(List, PushAppendPopAndTail) {
    LIST_append(&list, &items[1]);
    LIST_push(&list, &items[0]);
    LIST_append(&list, &items[2]);
    // A null node is ignored: the count below stays 3.
    LIST_push(&list, nullptr);
    EXPECT_EQ(tags(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(LIST_count(&list), 3);
    EXPECT_EQ(LIST_poptail(&list), &items[2]);
    EXPECT_EQ(list.tail, &items[1].link);
    EXPECT_EQ(LIST_pop(&list), &items[0]);
    EXPECT_EQ(LIST_pop(&list), &items[1]);  // a list of one: head and tail become null
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    // The pops above have set the flag, so it is cleared first; otherwise the next check would
    // prove nothing.
    changed_and_clear();
    EXPECT_EQ(LIST_pop(&list), nullptr);
    EXPECT_TRUE(changed_and_clear());  // set even on an empty list
    EXPECT_EQ(LIST_poptail(&list), nullptr);
    EXPECT_TRUE(changed_and_clear());
    LIST_append(&list, &items[3]);
    EXPECT_EQ(LIST_poptail(&list), &items[3]);
    EXPECT_EQ(list.head, nullptr);
}

TEST_F(List, SortedInsertionGoesAheadOfEqualKeys) {
    const uint32_t keys[] = {50, 10, 30, 30, 70, 10};
    for (int i = 0; i < 6; i++) {
        items[i].key = keys[i];
        LIST_insertsorted(&list, &items[i]);
    }
    // Traced by tag: 0; 1 0; 1 2 0; 1 3 2 0; 1 3 2 0 4; and last 5 goes ahead of 1, since both
    // have key 10.
    EXPECT_EQ(tags(), (std::vector<int>{5, 1, 3, 2, 0, 4}));
    EXPECT_EQ(LIST_headkey(&list), 10u);
    EXPECT_EQ(LIST_headkey2(&list), 10u);
    EXPECT_EQ(list.tail, &items[4].link);
    // The search is by node, not by key: items[3] also has key 30 and stands one place earlier.
    EXPECT_EQ(LIST_indexof(&list, &items[2]), 3);
    EXPECT_EQ(LIST_indexof(&list, &items[6]), -1);  // key 0: stops at once
    EXPECT_EQ(LIST_findkey(&list, 30), &items[3]);
    EXPECT_EQ(LIST_findkey(&list, 40), nullptr);
    // The first node with the key is taken, so items[2], with the same key, stays in the list.
    EXPECT_EQ(LIST_removekey(&list, 30), &items[3]);
    EXPECT_EQ(LIST_removekey(&list, 99), nullptr);
    EXPECT_EQ(tags(), (std::vector<int>{5, 1, 2, 0, 4}));
    EXPECT_EQ(LIST_removekey(&list, 70), &items[4]);
    EXPECT_EQ(list.tail, &items[0].link);
}

TEST_F(List, DefaultKeyIsTheAddress) {
    LIST_Head byaddr{};
    LIST_init(&byaddr, nullptr, nullptr);
    // The items lie in one array, so their addresses rise with the index and any insertion order
    // must come out as index order.
    for (int i : {5, 2, 7, 0}) LIST_insertsorted(&byaddr, &items[i]);
    std::vector<int> got;
    for (void* n = LIST_nth(&byaddr, 0); n; n = LIST_skip(n, 0)) got.push_back(static_cast<Item*>(n)->tag);
    EXPECT_EQ(got, (std::vector<int>{0, 2, 5, 7}));
    EXPECT_EQ(LIST_headkey(&byaddr), reinterpret_cast<LIST_Key>(&items[0]));
    LIST_Head empty{};
    LIST_initshared(&empty, nullptr, nullptr, &byaddr);
    EXPECT_EQ(empty.lock, byaddr.lock);
    EXPECT_EQ(LIST_headkey(&empty), LIST_NOKEY);
    // The list that took over the lock is destroyed before the list it came from.
    LIST_destroy(&empty);
    LIST_destroy(&byaddr);
}

TEST_F(List, PositionsFindAndRemove) {
    for (int i = 0; i < 6; i++) LIST_append(&list, &items[i]);
    EXPECT_EQ(LIST_nth(&list, 0), &items[0]);
    EXPECT_EQ(LIST_nth(&list, 5), &items[5]);
    EXPECT_EQ(LIST_nth(&list, 6), nullptr);
    EXPECT_EQ(LIST_skip(&items[1], 0), &items[2]);
    // The count is of nodes passed over: from items[1], skipping 2 passes items[2] and items[3]
    // and lands on items[4].
    EXPECT_EQ(LIST_skip(&items[1], 2), &items[4]);
    EXPECT_EQ(LIST_skip(&items[4], 3), nullptr);
    auto is_tag = [](void* n, void* arg) {
        return static_cast<Item*>(n)->tag == *static_cast<int*>(arg) ? 1 : 0;
    };
    int three = 3, nine = 9;
    EXPECT_EQ(LIST_find(&list, is_tag, &three), &items[3]);
    EXPECT_EQ(LIST_find(&list, is_tag, &nine), nullptr);
    // Without a predicate the first node matches.
    EXPECT_EQ(LIST_find(&list, nullptr, nullptr), &items[0]);
    EXPECT_EQ(LIST_findremove(&list, is_tag, &three), &items[3]);
    EXPECT_EQ(LIST_removenth(&list, 0), &items[0]);
    EXPECT_EQ(LIST_removenth(&list, 9), nullptr);
    // Items 3 and 0 are gone, leaving 1, 2, 4, 5; one node after items[1] is passed over and
    // items[4] is unlinked.
    EXPECT_EQ(LIST_removeafter(&list, &items[1], 1), &items[4]);  // two links after
    EXPECT_EQ(LIST_removeafter(&list, &items[5], 0), nullptr);
    EXPECT_EQ(tags(), (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(list.tail, &items[5].link);
    EXPECT_EQ(LIST_remove(&list, &items[5]), 1);
    EXPECT_EQ(LIST_remove(&list, &items[5]), 0);
    EXPECT_EQ(LIST_remove(&list, nullptr), 0);
    EXPECT_EQ(list.tail, &items[2].link);
    EXPECT_EQ(LIST_count(&list), 2);
    EXPECT_EQ(LIST_lock(&list), 0);
    // This form is called with the list's lock already held by the caller.
    EXPECT_EQ(LIST_removeunlocked(&list, &items[1]), 1);
    LIST_unlock(&list);
    EXPECT_EQ(tags(), (std::vector<int>{2}));
}

TEST_F(List, WalksCountTheStoppingNode) {
    struct Case {
        int nodes;
        int stop_at;  // 1-based node whose routine returns 0, 0 for none
        int32_t result;
    };
    // The result is the 1-based position of the stopping node, or -1 when the walk reaches the
    // end. A stop on the last of five nodes therefore gives 5, not -1.
    for (Case c : {Case{5, 3, 3}, Case{5, 0, -1}, Case{0, 0, -1}, Case{5, 5, 5}}) {
        LIST_destroy(&list);
        LIST_init(&list, item_key, nullptr);
        for (int i = 0; i < c.nodes; i++) LIST_append(&list, &items[i]);
        list.flags |= LIST_CHANGED;  // a change from before the walk is kept, not taken as a stop
        int visited = 0;
        struct Arg {
            int* visited;
            int stop;
        } arg{&visited, c.stop_at};
        int32_t r = LIST_walk(
            &list,
            [](void*, void* a) {
                auto* w = static_cast<Arg*>(a);
                // The counter is raised before the comparison, so it is never 0 here and a stop
                // value of 0 matches no node.
                return ++*w->visited == w->stop ? 0 : 1;
            },
            &arg);
        EXPECT_EQ(r, c.result) << c.nodes << "/" << c.stop_at;
        EXPECT_TRUE(list.flags & LIST_CHANGED);
    }
}

TEST_F(List, WalkStopsWhenTheRoutineChangesTheList) {
    for (int i = 0; i < 5; i++) LIST_append(&list, &items[i]);
    int32_t r = LIST_walklocked(
        &list,
        [](void* node, void* l) {
            // The routine returns 1 each time, so only the pop made at the second node can end the
            // walk, with result 2.
            if (static_cast<Item*>(node)->tag == 1) LIST_pop(static_cast<LIST_Head*>(l));
            return 1;
        },
        &list);
    EXPECT_EQ(r, 2);
}

TEST_F(List, SortIsStable) {
    const uint32_t keys[] = {3, 1, 2, 1, 3, 0, 2};
    for (int i = 0; i < 7; i++) {
        items[i].key = keys[i];
        LIST_append(&list, &items[i]);
    }
    LIST_sort(&list, [](const void* a, const void* b) {
        uint32_t ka = static_cast<const Item*>(a)->key, kb = static_cast<const Item*>(b)->key;
        // Comparing instead of subtracting avoids the wraparound of unsigned differences.
        return ka < kb ? -1 : ka > kb ? 1 : 0;
    });
    // Equal keys keep their append order: key 1 gives tags 1, 3, key 2 gives 2, 6 and key 3 gives
    // 0, 4.
    EXPECT_EQ(tags(), (std::vector<int>{5, 1, 3, 2, 6, 0, 4}));
    EXPECT_EQ(list.tail, &items[4].link);
    EXPECT_EQ(LIST_count(&list), 7);
}

TEST_F(List, SharedLockMovesNodesBetweenListsAtomically) {
    LIST_Head other{};
    LIST_initshared(&other, item_key, nullptr, &list);
    std::array<Item, 200> many{};
    for (auto& m : many) LIST_append(&list, &m);
    auto mover = [](LIST_Head* from, LIST_Head* to) {
        for (int i = 0; i < 5000; i++) {
            // Both lists use one lock, so taking it through either covers both. It is held across
            // the pop and the append because between them the node is in neither list.
            LIST_lock(from);
            if (void* n = LIST_pop(from)) LIST_append(to, n);
            LIST_unlock(from);
        }
    };
    std::thread a(mover, &list, &other), b(mover, &other, &list);
    a.join();
    b.join();
    // An empty source list just skips the append, so however the threads interleave, the 200 nodes
    // are divided between the two lists.
    EXPECT_EQ(LIST_count(&list) + LIST_count(&other), 200);
    LIST_destroy(&other);
}

}  // namespace
