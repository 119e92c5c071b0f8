/*
 * Keeps singly linked lists of caller-owned nodes, each list with a head, a tail, a count and a
 * lock it owns or borrows. Public calls mostly take the lock through a Guard, then use the
 * helpers, which return a node's predecessor because a singly linked node can be unlinked only
 * from the one before it. Structural changes raise LIST_CHANGED, which is how a walk in progress
 * learns that it must stop. The key searches stop early and so rely on ascending key order, as
 * LIST_insertsorted keeps it.
 */
#include "tolm/pc/thread.h"

namespace {

// Holds the list's lock for a scope, so the early returns below also release it.
struct Guard {
    LIST_Head* list;
    explicit Guard(LIST_Head* l) : list(l) { LOCK_enter(l->lock); }
    ~Guard() { LOCK_leave(list->lock); }
};

// The pointer handed in must be the address of the LIST_Node itself, since a cast from void*
// adjusts nothing.
LIST_Node* as_node(void* node) { return static_cast<LIST_Node*>(node); }

LIST_Key key_of(const LIST_Head* list, const LIST_Node* node) { return list->keyfunc(node, list->keyarg); }

// An atomic or, so LIST_walk can raise the flag without the lock and leave LIST_OWNLOCK intact.
void mark_changed(LIST_Head* list) { list->flags.fetch_or(LIST_CHANGED); }

// Takes the node that follows prev (the head when prev is null) off the list.
LIST_Node* unlink_after(LIST_Head* list, LIST_Node* prev) {
    LIST_Node* node = prev ? prev->next : list->head;
    if (!node) return nullptr;
    if (prev)
        prev->next = node->next;
    else
        list->head = node->next;
    // When the only node goes, prev is null, so head and tail both become null.
    if (list->tail == node) list->tail = prev;
    node->next = nullptr;
    list->count--;
    mark_changed(list);
    return node;
}

// Predecessor of the node in the list; found is false when the node is not there.
LIST_Node* find_prev(LIST_Head* list, const LIST_Node* node, bool& found) {
    LIST_Node* prev = nullptr;
    for (LIST_Node* n = list->head; n; prev = n, n = n->next) {
        if (n == node) {
            found = true;
            return prev;
        }
    }
    found = false;
    return nullptr;
}

// Sets all but the lock, which each caller supplies afterwards. A null keyfunc falls back to
// LIST_key.
void start(LIST_Head* list, LIST_KeyFunc keyfunc, void* keyarg) {
    list->count = 0;
    list->flags.store(0);
    list->head = list->tail = nullptr;
    list->keyfunc = keyfunc ? keyfunc : LIST_key;
    list->keyarg = keyarg;
}

}  // namespace

// The key is the node's address, so a list without its own key function is ordered by address.
LIST_Key LIST_key(const void* node, void*) { return reinterpret_cast<LIST_Key>(node); }

void LIST_init(LIST_Head* list, LIST_KeyFunc keyfunc, void* keyarg) {
    start(list, keyfunc, keyarg);
    list->lock = LOCK_create();
    // Must follow start(), which zeroes the flags; LIST_destroy frees the lock only when this bit
    // is set.
    list->flags.store(LIST_OWNLOCK);
}

// Borrows the other list's lock without LIST_OWNLOCK, so the owner must outlive every use of this
// list.
void LIST_initshared(LIST_Head* list, LIST_KeyFunc keyfunc, void* keyarg, LIST_Head* other) {
    start(list, keyfunc, keyarg);
    list->lock = other->lock;
}

// Leaves the nodes alone. Clearing the lock and the flag makes a second call do nothing.
void LIST_destroy(LIST_Head* list) {
    if (list->flags.load() & LIST_OWNLOCK) LOCK_destroy(list->lock);
    list->lock = nullptr;
    list->flags.fetch_and(~uint32_t{LIST_OWNLOCK});
}

void LIST_push(LIST_Head* list, void* node) {
    if (!node) return;
    Guard g(list);
    as_node(node)->next = list->head;
    list->head = as_node(node);
    if (!list->tail) list->tail = as_node(node);
    list->count++;
    mark_changed(list);
}

void LIST_append(LIST_Head* list, void* node) {
    if (!node) return;
    Guard g(list);
    // The node may carry an old link, and the last node must end the chain.
    as_node(node)->next = nullptr;
    if (list->tail)
        list->tail->next = as_node(node);
    else
        list->head = as_node(node);
    list->tail = as_node(node);
    list->count++;
    mark_changed(list);
}

void* LIST_pop(LIST_Head* list) {
    Guard g(list);
    // Raised even when the list is empty, so a pop always stops a running walk.
    mark_changed(list);
    return unlink_after(list, nullptr);
}

void* LIST_poptail(LIST_Head* list) {
    Guard g(list);
    mark_changed(list);
    if (!list->tail) return nullptr;
    bool found;
    // Nodes have no back link, so this scans the whole list. With one node prev is null and the
    // head is taken.
    LIST_Node* prev = find_prev(list, list->tail, found);
    return unlink_after(list, prev);
}

void LIST_insertsorted(LIST_Head* list, void* node) {
    if (!node) return;
    Guard g(list);
    LIST_Key key = key_of(list, as_node(node));
    LIST_Node* prev = nullptr;
    LIST_Node* n = list->head;
    // The strict comparison puts a new node before those with an equal key: 3 put into 1, 3, 5
    // lands right after the 1.
    while (n && key_of(list, n) < key) {
        prev = n;
        n = n->next;
    }
    as_node(node)->next = n;
    if (prev)
        prev->next = as_node(node);
    else
        list->head = as_node(node);
    if (!n) list->tail = as_node(node);
    list->count++;
    mark_changed(list);
}

// The caller must already hold the lock, as LIST_remove does. Returns 0 for a null or absent node.
int LIST_removeunlocked(LIST_Head* list, void* node) {
    if (!node) return 0;
    bool found;
    LIST_Node* prev = find_prev(list, as_node(node), found);
    if (!found) return 0;
    unlink_after(list, prev);
    return 1;
}

int LIST_remove(LIST_Head* list, void* node) {
    Guard g(list);
    return LIST_removeunlocked(list, node);
}

int32_t LIST_count(const LIST_Head* list) { return list->count; }

int LIST_lock(LIST_Head* list) {
    LOCK_enter(list->lock);
    return 0;
}

void LIST_unlock(LIST_Head* list) { LOCK_leave(list->lock); }

// Stops at the first larger key, so the answer counts only for a list in ascending order. Equal
// keys are passed over until the node itself turns up.
int32_t LIST_indexof(LIST_Head* list, const void* node) {
    if (!node) return -1;
    Guard g(list);
    LIST_Key key = key_of(list, static_cast<const LIST_Node*>(node));
    int32_t i = 0;
    for (LIST_Node* n = list->head; n; n = n->next, i++) {
        if (n == node) return i;
        if (key_of(list, n) > key) break;
    }
    return -1;
}

LIST_Key LIST_headkey(LIST_Head* list) {
    Guard g(list);
    return list->head ? key_of(list, list->head) : LIST_NOKEY;
}

LIST_Key LIST_headkey2(LIST_Head* list) { return LIST_headkey(list); }

namespace {

// Predecessor of the first node matching (the head when match is null); found tells.
LIST_Node* find_match_prev(LIST_Head* list, LIST_Match match, void* argument, bool& found) {
    LIST_Node* prev = nullptr;
    for (LIST_Node* n = list->head; n; prev = n, n = n->next) {
        if (!match || match(n, argument)) {
            found = true;
            return prev;
        }
    }
    found = false;
    return nullptr;
}

// A null prev with found set means the head, position 0. A position equal to the node count runs
// off the end and leaves found false.
LIST_Node* nth_prev(LIST_Head* list, int32_t position, bool& found) {
    found = false;
    if (position < 0) return nullptr;
    LIST_Node* prev = nullptr;
    LIST_Node* n = list->head;
    for (int32_t i = 0; n && i < position; i++) {
        prev = n;
        n = n->next;
    }
    found = n != nullptr;
    return prev;
}

LIST_Node* findkey_prev(LIST_Head* list, LIST_Key key, bool& found) {
    LIST_Node* prev = nullptr;
    LIST_Node* n = list->head;
    // Stops at the first key not below the wanted one, so among duplicates the first is found.
    while (n && key_of(list, n) < key) {
        prev = n;
        n = n->next;
    }
    found = n && key_of(list, n) == key;
    return prev;
}

LIST_Node* next_of(LIST_Head* list, LIST_Node* prev) { return prev ? prev->next : list->head; }

}  // namespace

void* LIST_find(LIST_Head* list, LIST_Match match, void* argument) {
    Guard g(list);
    bool found;
    LIST_Node* prev = find_match_prev(list, match, argument, found);
    return found ? next_of(list, prev) : nullptr;
}

void* LIST_nth(LIST_Head* list, int32_t position) {
    Guard g(list);
    bool found;
    LIST_Node* prev = nth_prev(list, position, found);
    return found ? next_of(list, prev) : nullptr;
}

// Follows n + 1 links, so n = 0 gives the next node and a negative n gives node itself. Takes no
// lock.
void* LIST_skip(void* node, int32_t n) {
    LIST_Node* p = as_node(node);
    for (int32_t i = 0; p && i <= n; i++) p = p->next;
    return p;
}

void* LIST_findkey(LIST_Head* list, LIST_Key key) {
    Guard g(list);
    bool found;
    LIST_Node* prev = findkey_prev(list, key, found);
    return found ? next_of(list, prev) : nullptr;
}

void* LIST_findremove(LIST_Head* list, LIST_Match match, void* argument) {
    Guard g(list);
    bool found;
    LIST_Node* prev = find_match_prev(list, match, argument, found);
    return found ? unlink_after(list, prev) : nullptr;
}

void* LIST_removenth(LIST_Head* list, int32_t position) {
    Guard g(list);
    bool found;
    LIST_Node* prev = nth_prev(list, position, found);
    return found ? unlink_after(list, prev) : nullptr;
}

void* LIST_removeafter(LIST_Head* list, void* node, int32_t n) {
    if (!node || n < 0) return nullptr;
    Guard g(list);
    // The node taken is n + 1 links after node; its predecessor is n links after node.
    LIST_Node* prev = as_node(node);
    for (int32_t i = 0; prev && i < n; i++) prev = prev->next;
    if (!prev || !prev->next) return nullptr;
    bool found;
    // Only node's membership needs checking, because prev was reached from it.
    find_prev(list, as_node(node), found);
    return found ? unlink_after(list, prev) : nullptr;
}

void* LIST_removekey(LIST_Head* list, LIST_Key key) {
    Guard g(list);
    bool found;
    LIST_Node* prev = findkey_prev(list, key, found);
    return found ? unlink_after(list, prev) : nullptr;
}

int32_t LIST_walk(LIST_Head* list, LIST_Routine routine, void* argument) {
    uint32_t remembered;
    {
        Guard g(list);
        // Clears the flag for this walk but remembers it, so a walk nested in another's routine
        // does not hide a change from the outer one.
        remembered = list->flags.fetch_and(~uint32_t{LIST_CHANGED}) & LIST_CHANGED;
    }
    int32_t count = 0;
    for (LIST_Node* n = list->head; n && !(list->flags.load() & LIST_CHANGED);) {
        // Read before the call, since the routine may unlink or reuse the node.
        LIST_Node* next = n->next;
        // A zero return stops the walk through the same flag as a list change.
        if (!routine(n, argument)) mark_changed(list);
        n = next;
        count++;
    }
    bool stopped;
    {
        Guard g(list);
        stopped = list->flags.load() & LIST_CHANGED;
        list->flags.fetch_or(remembered);
    }
    // Returns -1 after a full walk, otherwise the nodes visited, including the one that stopped
    // it: a stop at the second of three gives 2.
    return stopped ? count : -1;
}

// LIST_walk enters the same lock again, so this needs a lock its holder can re-enter.
int32_t LIST_walklocked(LIST_Head* list, LIST_Routine routine, void* argument) {
    Guard g(list);
    return LIST_walk(list, routine, argument);
}

// Selection sort into ascending order: each pass moves the smallest of the first k nodes to the
// tail, where the sorted ones gather. So 3, 1, 2 becomes 3, 2, 1, then 3, 1, 2, then 1, 2, 3.
void LIST_sort(LIST_Head* list, LIST_Compare compare) {
    Guard g(list);
    for (int32_t k = list->count; k >= 1; k--) {
        LIST_Node* bestprev = nullptr;
        LIST_Node* best = list->head;
        LIST_Node* prev = list->head;
        LIST_Node* n = best ? best->next : nullptr;
        for (int32_t i = 1; n && i < k; i++, prev = n, n = n->next) {
            // The strict test keeps the earliest of equal nodes, so they hold their relative
            // order.
            if (compare(n, best) < 0) {
                best = n;
                bestprev = prev;
            }
        }
        if (!best) break;
        unlink_after(list, bestprev);
        best->next = nullptr;
        if (list->tail)
            list->tail->next = best;
        else
            list->head = best;
        list->tail = best;
        // Makes up for the decrement in unlink_after, as the node stays in the list.
        list->count++;
    }
    mark_changed(list);
}
