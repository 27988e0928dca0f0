// CRef: the reference count behind device information objects (and any object with several holders).
#pragma once

#include "genicamwrap_export.h"

#include <RODIDEZORI/camera_types.h>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace RODIDEZORI {

class GENICAMWRAP_EXPORT CRef {
public:
    explicit CRef(REF_MODE mode = REF_MODE_DELETE)
        : m_mode(mode)
    {
    }
    virtual ~CRef() = default;

    CRef(const CRef&) = delete;
    CRef& operator=(const CRef&) = delete;

    // Adds one unless release has begun.
    bool Ref();
    // Gives back one; false when the count was already 0. The last one deletes (mode 1) or wakes Release (mode 0).
    bool UnRef();
    // Mode 1: as UnRef. Mode 0: gives back the owner's reference, waits for every holder, deletes.
    void Release();

    std::uint64_t RefCount() const;

private:
    REF_MODE m_mode;
    bool m_releasing = false;
    std::uint64_t m_count = 1;
    mutable std::mutex m_mutex;
    std::condition_variable_any m_released;
};

} // namespace RODIDEZORI
