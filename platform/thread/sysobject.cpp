#include "platform/thread/sysobject.h"

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

enum class ObjectKind { Event, Thread };

struct SysObject {
    ObjectKind kind = ObjectKind::Event;
    std::atomic<int> refs{1};
    bool manual = false;
    bool signalled = false;
    uint64_t generation = 0;  // raised by a pulse while someone waits
    int waiters = 0;
    int pulse_tokens = 0;  // auto-reset pulse: one waiter may take it
    // Threads only.
    void (*routine)(void*) = nullptr;
    void* argument = nullptr;
    uint32_t thread_id = 0;
    bool started = false;
    bool resumed = false;
    bool stop = false;
    int priority = 0;
};

namespace {

// One lock and one condition for every object keeps waits on several objects simple and
// exact; the runtime has a handful of threads, so broadcasting costs little. Detached
// threads may still end, and signal, while the process exits: both are never destroyed.
std::mutex& g_mutex = *new std::mutex;
std::condition_variable& g_changed = *new std::condition_variable;
thread_local SysObject* t_self = nullptr;

void release(SysObject* object) {
    if (object->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete object;
}

// Takes the object's signal when it satisfies a waiter whose last seen generation is seen.
bool try_take(SysObject* object, uint64_t& seen) {
    if (object->signalled) {
        if (!object->manual) object->signalled = false;
        return true;
    }
    if (object->generation != seen) {
        seen = object->generation;
        if (object->manual) return true;
        if (object->pulse_tokens > 0) {
            object->pulse_tokens--;
            return true;
        }
    }
    return false;
}

struct ThreadEnd {
    SysObject* self;
    ~ThreadEnd() {
        {
            std::lock_guard lock(g_mutex);
            self->signalled = true;
        }
        g_changed.notify_all();
        release(self);
    }
};

void* thread_main(void* p) {
    auto* self = static_cast<SysObject*>(p);
    t_self = self;
    {
        std::unique_lock lock(g_mutex);
        self->thread_id = static_cast<uint32_t>(syscall(SYS_gettid));
        self->started = true;
        g_changed.notify_all();
        g_changed.wait(lock, [&] { return self->resumed; });
    }
    // Also runs when the thread leaves through thread_exit_current (forced unwinding).
    ThreadEnd end{self};
    self->routine(self->argument);
    return nullptr;
}

}  // namespace

namespace sysobj {

SYS_Handle event_create(bool manual_reset, bool initially_set) {
    auto* e = new SysObject;
    e->manual = manual_reset;
    e->signalled = initially_set;
    return e;
}

// Only a thread waiting on the object can be released by it: a wait counts itself in
// under the lock before it looks at the signal, so a set with no waiter wakes nobody.
void event_set(SYS_Handle event) {
    if (!event) return;
    bool waited = false;
    {
        std::lock_guard lock(g_mutex);
        event->signalled = true;
        waited = event->waiters > 0;
    }
    if (waited) g_changed.notify_all();
}

void event_reset(SYS_Handle event) {
    if (!event) return;
    std::lock_guard lock(g_mutex);
    event->signalled = false;
}

void event_pulse(SYS_Handle event) {
    if (!event) return;
    bool waited = false;
    {
        std::lock_guard lock(g_mutex);
        event->signalled = false;
        waited = event->waiters > 0;
        if (waited) {
            event->generation++;
            event->pulse_tokens = event->manual ? 0 : 1;
        }
    }
    if (waited) g_changed.notify_all();
}

SYS_Handle handle_duplicate(SYS_Handle handle) {
    if (handle) handle->refs.fetch_add(1, std::memory_order_relaxed);
    return handle;
}

void handle_close(SYS_Handle handle) {
    if (handle) release(handle);
}

int wait_any(int count, const SYS_Handle* handles, uint32_t milliseconds) {
    if (count < 1 || count > WAIT_MAXOBJECTS || !handles) return WAIT_FAILED;
    for (int i = 0; i < count; i++)
        if (!handles[i]) return WAIT_FAILED;
    std::array<uint64_t, WAIT_MAXOBJECTS> seen{};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // A wait keeps its objects alive, as the system does when a handle is closed meanwhile.
    std::array<SysObject*, WAIT_MAXOBJECTS> held{};
    for (int i = 0; i < count; i++) held[i] = handle_duplicate(handles[i]);
    std::unique_lock lock(g_mutex);
    for (int i = 0; i < count; i++) {
        held[i]->waiters++;
        seen[i] = held[i]->generation;
    }
    int result = WAIT_TIMEOUT;
    for (;;) {
        for (int i = 0; i < count && result < 0; i++)
            if (try_take(held[i], seen[i])) result = i;
        if (result >= 0) break;
        if (milliseconds == WAIT_FOREVER) {
            g_changed.wait(lock);
        } else if (g_changed.wait_until(lock, deadline) == std::cv_status::timeout) {
            for (int i = 0; i < count && result < 0; i++)
                if (try_take(held[i], seen[i])) result = i;
            break;
        }
    }
    for (int i = 0; i < count; i++) held[i]->waiters--;
    lock.unlock();
    for (int i = 0; i < count; i++) release(held[i]);
    return result;
}

int wait_one(SYS_Handle handle, uint32_t milliseconds) { return wait_any(1, &handle, milliseconds); }

SYS_Handle thread_create(void (*routine)(void*), void* argument, size_t stack_size, uint32_t* thread_id) {
    auto* t = new SysObject;
    t->kind = ObjectKind::Thread;
    t->manual = true;
    t->routine = routine;
    t->argument = argument;
    t->refs.store(2);  // the caller's handle and the running thread
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    // Stack sizes were chosen for a 32-bit program; never go below a comfortable minimum.
    constexpr size_t min_stack = size_t{1} << 20;
    if (stack_size > 0) pthread_attr_setstacksize(&attr, stack_size < min_stack ? min_stack : stack_size);
    pthread_t id;
    int rc = pthread_create(&id, &attr, thread_main, t);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete t;
        return nullptr;
    }
    std::unique_lock lock(g_mutex);
    g_changed.wait(lock, [&] { return t->started; });
    if (thread_id) *thread_id = t->thread_id;
    return t;
}

void thread_resume(SYS_Handle thread) {
    if (!thread || thread->kind != ObjectKind::Thread) return;
    {
        std::lock_guard lock(g_mutex);
        thread->resumed = true;
    }
    g_changed.notify_all();
}

SYS_Handle thread_current() {
    if (!t_self) {
        // A thread we did not start (the main thread) gets one object for its whole life.
        struct Adopted {
            SysObject* object = nullptr;
            ~Adopted() {
                if (object) release(object);
            }
        };
        thread_local Adopted adopted;
        auto* t = new SysObject;
        t->kind = ObjectKind::Thread;
        t->manual = true;
        t->thread_id = thread_current_id();
        t->started = t->resumed = true;
        adopted.object = t;
        t_self = t;
    }
    return handle_duplicate(t_self);
}

uint32_t thread_current_id() { return static_cast<uint32_t>(syscall(SYS_gettid)); }

void thread_exit_current() { pthread_exit(nullptr); }

void thread_set_priority(SYS_Handle thread, int priority) {
    if (!thread) return;
    std::lock_guard lock(g_mutex);
    thread->priority = priority;
}

int thread_priority(SYS_Handle thread) {
    if (!thread) return 0;
    std::lock_guard lock(g_mutex);
    return thread->priority;
}

void thread_request_stop(SYS_Handle thread) {
    if (!thread || thread->kind != ObjectKind::Thread) return;
    {
        std::lock_guard lock(g_mutex);
        thread->stop = true;
    }
    g_changed.notify_all();
}

bool thread_stop_requested() {
    if (!t_self) return false;
    std::lock_guard lock(g_mutex);
    return t_self->stop;
}

void sleep_ms(uint32_t milliseconds, bool alertable) {
    if (!alertable || !t_self) {
        if (milliseconds == 0)
            sched_yield();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    std::unique_lock lock(g_mutex);
    while (!t_self->stop) {
        if (g_changed.wait_until(lock, deadline) == std::cv_status::timeout) break;
    }
}

}  // namespace sysobj
