// PhysicCamera::Use: one operation's reference to the connection, given back when the operation ends.
#pragma once

#include "physic_camera.h"

namespace LYXSDK {

class PhysicCamera::Use {
public:
    explicit Use(PhysicCamera& owner)
        : m_owner(owner)
        , m_ref(owner.Ref())
    {
    }
    ~Use() { m_owner.UnRef(m_ref, true); }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

    explicit operator bool() const { return m_ref != nullptr; }
    RODIDEZORI::ICamera* operator->() const { return m_ref->camera; }
    RODIDEZORI::ICamera& camera() const { return *m_ref->camera; }

private:
    PhysicCamera& m_owner;
    RefCamera* m_ref;
};

} // namespace LYXSDK
