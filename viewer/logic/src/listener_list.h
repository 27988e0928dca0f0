// One list of listener pointers with its own mutex: register, unregister, notify, clear.
#pragma once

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
template <class Listener>
class ListenerList {
public:
    int Register(Listener* listener)
    {
        if (listener == nullptr) {
            return -1;
        }
        std::lock_guard lock(m_mutex);
        m_listeners.push_back(listener);
        return 0;
    }

    int UnRegister(Listener* listener)
    {
        if (listener == nullptr) {
            return -1;
        }
        std::lock_guard lock(m_mutex);
        m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
        m_listeners.shrink_to_fit();
        return 0;
    }

    template <class... Args>
    void Notify(Args&... args)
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
// register or for another camera's thread. Changes publish a fresh snapshot under the mutex, so a
// registration that races with an acquiring camera cannot corrupt the list being walked.
template <class Listener>
class UnlockedListenerList {
    using Snapshot = std::shared_ptr<const std::vector<Listener*>>;

public:
    int Register(Listener* listener)
    {
        if (listener == nullptr) {
            return -1;
        }
        std::lock_guard lock(m_mutex);
        auto next = std::make_shared<std::vector<Listener*>>(*m_snapshot.load());
        next->push_back(listener);
        m_snapshot.store(std::move(next));
        return 0;
    }

    int UnRegister(Listener* listener)
    {
        if (listener == nullptr) {
            return -1;
        }
        std::lock_guard lock(m_mutex);
        auto next = std::make_shared<std::vector<Listener*>>(*m_snapshot.load());
        next->erase(std::remove(next->begin(), next->end(), listener), next->end());
        next->shrink_to_fit();
        m_snapshot.store(std::move(next));
        return 0;
    }

    template <class... Args>
    void Notify(Args&... args)
    {
        const Snapshot listeners = m_snapshot.load();
        for (Listener* listener : *listeners) {
            listener->OnUpdate(args...);
        }
    }

    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_snapshot.store(std::make_shared<const std::vector<Listener*>>());
    }

private:
    std::mutex m_mutex;
    std::atomic<Snapshot> m_snapshot{std::make_shared<const std::vector<Listener*>>()};
};

} // namespace viewerlogic
