// One list of listener pointers with its own mutex: register, unregister, notify, clear.
#pragma once

#include "result_codes.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace viewerlogic {

// Notification holds the list's mutex while every listener runs, so a register from another
// thread waits until the notification is over. Arguments are passed on as lvalues: parameters a
// listener takes by value are copied afresh for each listener, parameters it takes by reference
// all refer to the one value of this call.
template <class Listener> class ListenerList {
public:
    int Register(Listener* listener)
    {
        if (listener == nullptr) {
            return result::kNullListener;
        }
        std::lock_guard lock(m_mutex);
        m_listeners.push_back(listener);
        return 0;
    }

    int UnRegister(Listener* listener)
    {
        if (listener == nullptr) {
            return result::kNullListener;
        }
        std::lock_guard lock(m_mutex);
        m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
        m_listeners.shrink_to_fit();
        return 0;
    }

    template <class... Args> void Notify(Args&... args)
    {
        std::lock_guard lock(m_mutex);
        for (Listener* listener : m_listeners) {
            listener->OnUpdate(args...);
        }
    }

    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_listeners.clear();
    }

private:
    std::mutex m_mutex;
    std::vector<Listener*> m_listeners;
};

// The frame-rate lists (frames, statistics): notifying takes no lock and never waits for a
// register or for another camera's thread. A change publishes a new snapshot of the list; the old
// snapshots stay alive with the list, so a notification still walking one is never left with freed
// memory, even when a registration races with an acquiring camera. Registrations are few (one per
// GUI adapter), so the kept snapshots stay small.
template <class Listener> class UnlockedListenerList {
    using Snapshot = std::vector<Listener*>;

public:
    UnlockedListenerList() { Publish({}); }

    int Register(Listener* listener)
    {
        if (listener == nullptr) {
            return result::kNullListener;
        }
        std::lock_guard lock(m_mutex);
        Snapshot next = *m_current.load(std::memory_order_relaxed);
        next.push_back(listener);
        Publish(std::move(next));
        return 0;
    }

    int UnRegister(Listener* listener)
    {
        if (listener == nullptr) {
            return result::kNullListener;
        }
        std::lock_guard lock(m_mutex);
        Snapshot next = *m_current.load(std::memory_order_relaxed);
        next.erase(std::remove(next.begin(), next.end(), listener), next.end());
        next.shrink_to_fit();
        Publish(std::move(next));
        return 0;
    }

    template <class... Args> void Notify(Args&... args)
    {
        for (Listener* listener : *m_current.load(std::memory_order_acquire)) {
            listener->OnUpdate(args...);
        }
    }

    void Clear()
    {
        std::lock_guard lock(m_mutex);
        Publish({});
    }

private:
    // Called with m_mutex held (or from the constructor).
    void Publish(Snapshot next)
    {
        m_snapshots.push_back(std::make_unique<const Snapshot>(std::move(next)));
        m_current.store(m_snapshots.back().get(), std::memory_order_release);
    }

    std::mutex m_mutex;
    std::vector<std::unique_ptr<const Snapshot>> m_snapshots;
    std::atomic<const Snapshot*> m_current { nullptr };
};

} // namespace viewerlogic
