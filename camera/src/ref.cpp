// Reference counting with the two release modes of CRef.
#include <RODIDEZORI/ref.h>

namespace RODIDEZORI {

bool CRef::Ref()
{
    std::lock_guard lock(m_mutex);
    if (m_releasing) {
        return false;
    }
    ++m_count;
    return true;
}

bool CRef::UnRef()
{
    bool destroy = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_count == 0) {
            return false;
        }
        --m_count;
        if (m_count == 0) {
            if (m_mode == REF_MODE_DELETE) {
                destroy = true;
            } else {
                // Notified under the lock: the waiting owner deletes the object as soon as it gets the lock.
                m_released.notify_all();
            }
        }
    }
    if (destroy) {
        delete this;
    }
    return true;
}

void CRef::Release()
{
    if (m_mode == REF_MODE_DELETE) {
        UnRef();
        return;
    }
    {
        std::unique_lock lock(m_mutex);
        m_releasing = true;
        if (m_count > 0) {
            --m_count;
        }
        m_released.wait(lock, [this] { return m_count == 0; });
    }
    delete this;
}

std::uint64_t CRef::RefCount() const
{
    std::lock_guard lock(m_mutex);
    return m_count;
}

} // namespace RODIDEZORI
