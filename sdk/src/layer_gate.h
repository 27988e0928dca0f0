// LayerGate: the SDK's calls into the camera layer that LyxSDKUnInit waits for and keeps out until LyxSDKInit.
#pragma once

#include <condition_variable>
#include <mutex>

namespace LYXSDK {

class LayerGate {
public:
    // One call inside the gate; false (and nothing to leave) while the SDK is shut down or shutting down.
    class Pass {
    public:
        explicit Pass(LayerGate& gate)
            : m_gate(gate.Enter() ? &gate : nullptr)
        {
        }
        ~Pass()
        {
            if (m_gate != nullptr) {
                m_gate->Leave();
            }
        }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        explicit operator bool() const { return m_gate != nullptr; }

    private:
        LayerGate* m_gate;
    };

    // Keeps new calls out, then waits for those inside: they are bounded (discovery, an open), never a
    // customer's callback.
    void Close()
    {
        std::unique_lock lock(m_mutex);
        m_closed = true;
        m_left.wait(lock, [this] { return m_inside == 0; });
    }
    void Open()
    {
        std::lock_guard lock(m_mutex);
        m_closed = false;
    }

private:
    bool Enter()
    {
        std::lock_guard lock(m_mutex);
        if (m_closed) {
            return false;
        }
        ++m_inside;
        return true;
    }
    void Leave()
    {
        std::lock_guard lock(m_mutex);
        if (--m_inside == 0) {
            m_left.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_left;
    int m_inside = 0;
    bool m_closed = false;
};

} // namespace LYXSDK
