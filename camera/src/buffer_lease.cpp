// BufferLease: lending buffers to images, their return, and streams closed while buffers were still lent.
#include "buffer_lease.h"

#include "cti.h"
#include "image_source.h"

#include <algorithm>

namespace RODIDEZORI {

bool BufferLease::Lend(void* buffer)
{
    std::lock_guard lock(m_mutex);
    return m_lent.insert(buffer).second;
}

bool BufferLease::IsLent(void* buffer)
{
    std::lock_guard lock(m_mutex);
    return m_lent.count(buffer) != 0;
}

void BufferLease::Return(void* buffer, std::uint64_t run)
{
    // A producer unloaded here goes after the lock is let go.
    std::shared_ptr<CCti> producer;
    std::unique_lock lock(m_mutex);
    if (m_lent.erase(buffer) == 1) {
        if (m_camera == nullptr) {
            return;
        }
        // The camera takes its own lock: call it without ours, and let its end wait for this call.
        IImageSource* camera = m_camera;
        ++m_calling;
        lock.unlock();
        camera->QueueBuf(buffer, run);
        lock.lock();
        if (--m_calling == 0) {
            m_idle.notify_all();
        }
        return;
    }
    for (auto parked = m_parked.begin(); parked != m_parked.end(); ++parked) {
        const auto found = parked->buffers.find(buffer);
        if (found == parked->buffers.end()) {
            continue;
        }
        parked->cti->DSRevokeBuffer(parked->stream, buffer, nullptr, nullptr);
        parked->buffers.erase(found);
        if (parked->buffers.empty()) {
            Close(*parked);
            producer = std::move(parked->keep);
            m_parked.erase(parked);
        }
        return;
    }
}

void BufferLease::CloseStream(CCti* cti, void* stream, void* device, std::vector<Buffer> buffers)
{
    std::lock_guard lock(m_mutex);
    Parked parked { cti, cti != nullptr ? cti->weak_from_this().lock() : nullptr, stream, device, {} };
    for (Buffer& buffer : buffers) {
        if (m_lent.erase(buffer.handle) == 1) {
            parked.buffers.emplace(buffer.handle, std::move(buffer.memory));
        } else if (cti != nullptr && stream != nullptr) {
            cti->DSRevokeBuffer(stream, buffer.handle, nullptr, nullptr);
        }
    }
    // Buffers lent of a stream that is already gone cannot be given back to it.
    m_lent.clear();
    if (parked.buffers.empty()) {
        Close(parked);
    } else {
        m_parked.push_back(std::move(parked));
    }
}

bool BufferLease::HoldsClosedDevice()
{
    std::lock_guard lock(m_mutex);
    return std::any_of(m_parked.begin(), m_parked.end(), [](const Parked& parked) { return parked.device != nullptr; });
}

void BufferLease::Close(const Parked& parked)
{
    if (parked.cti == nullptr) {
        return;
    }
    if (parked.stream != nullptr) {
        parked.cti->DSClose(parked.stream);
    }
    if (parked.device != nullptr) {
        parked.cti->DevClose(parked.device);
    }
}

void BufferLease::Retire()
{
    std::unique_lock lock(m_mutex);
    m_camera = nullptr;
    m_idle.wait(lock, [this] { return m_calling == 0; });
}

} // namespace RODIDEZORI
