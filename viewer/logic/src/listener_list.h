// One list of listener pointers with its own mutex: register, unregister, notify, clear.
#pragma once

#include "result_codes.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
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
// GUI adapter), so the kept snapshots stay small. An unregister returns only once no notification
// still walks a snapshot that holds the listener, so its owner may destroy it right after.
template <class Listener> class UnlockedListenerList {
    struct Snapshot {
        std::vector<Listener*> listeners;
        mutable std::atomic<int> walkers { 0 };
    };

public:
    UnlockedListenerList() { Publish({}); }

    int Register(Listener* listener)
    {
        if (listener == nullptr) {
            return result::kNullListener;
        }
        std::lock_guard lock(m_mutex);
        std::vector<Listener*> next = m_current.load(std::memory_order_relaxed)->listeners;
        next.push_back(listener);
        Publish(std::move(next));
        return 0;
    }

    int UnRegister(Listener* listener)
    {
        if (listener == nullptr) {
            return result::kNullListener;
        }
        // Every snapshot before the one this call publishes may hold the listener. Snapshots live as long as
        // the list, so their walkers are waited for outside the lock: a listener that registers another from
        // inside a notification does not wait for this wait.
        std::vector<const Snapshot*> older;
        {
            std::lock_guard lock(m_mutex);
            std::vector<Listener*> next = m_current.load(std::memory_order_relaxed)->listeners;
            next.erase(std::remove(next.begin(), next.end(), listener), next.end());
            next.shrink_to_fit();
            older.reserve(m_snapshots.size());
            for (const auto& snapshot : m_snapshots) {
                older.push_back(snapshot.get());
            }
            Publish(std::move(next));
        }
        // This thread's own walk is not waited for when a listener unregisters from inside a notification.
        for (const Snapshot* snapshot : older) {
            const int own = t_walking == snapshot ? 1 : 0;
            while (snapshot->walkers.load() > own) {
                std::this_thread::yield();
            }
        }
        return 0;
    }

    // The number of listeners the call reached.
    template <class... Args> std::size_t Notify(Args&... args)
    {
        const Snapshot* snapshot = Enter();
        const Snapshot* outer = std::exchange(t_walking, snapshot);
        struct Leave {
            const Snapshot* snapshot;
            const Snapshot* outer;
            ~Leave()
            {
                t_walking = outer;
                snapshot->walkers.fetch_sub(1);
            }
        } leave { snapshot, outer };
        for (Listener* listener : snapshot->listeners) {
            listener->OnUpdate(args...);
        }
        return snapshot->listeners.size();
    }

    void Clear()
    {
        std::lock_guard lock(m_mutex);
        Publish({});
    }

private:
    // Counts this walk on the current snapshot; one replaced meanwhile is left for its successor, so an
    // unregister that has waited for a snapshot's walkers never sees a new one begin on it.
    const Snapshot* Enter()
    {
        for (;;) {
            const Snapshot* snapshot = m_current.load();
            snapshot->walkers.fetch_add(1);
            if (m_current.load() == snapshot) {
                return snapshot;
            }
            snapshot->walkers.fetch_sub(1);
        }
    }

    // Called with m_mutex held (or from the constructor).
    void Publish(std::vector<Listener*> next)
    {
        auto snapshot = std::make_unique<Snapshot>();
        snapshot->listeners = std::move(next);
        m_snapshots.push_back(std::move(snapshot));
        m_current.store(m_snapshots.back().get());
    }

    static thread_local const Snapshot* t_walking;

    std::mutex m_mutex;
    std::vector<std::unique_ptr<const Snapshot>> m_snapshots;
    std::atomic<const Snapshot*> m_current { nullptr };
};

template <class Listener>
thread_local const typename UnlockedListenerList<Listener>::Snapshot* UnlockedListenerList<Listener>::t_walking
    = nullptr;

} // namespace viewerlogic
