// CNotify: one GenTL event registration held open for a listener that is never called back.
#pragma once

#include <RODIDEZORI/interfaces.h>

class CCti;

namespace RODIDEZORI {

class CNotify {
public:
    CNotify(CCti* cti, void* module, int type, INotify* listener)
        : m_cti(cti)
        , m_module(module)
        , m_type(type)
        , m_listener(listener)
    {
    }
    ~CNotify() { Stop(); }

    CNotify(const CNotify&) = delete;
    CNotify& operator=(const CNotify&) = delete;

    // 0, -2 missing producer, module or listener, -3 already started, -4 refused by the producer.
    int Start();
    void Stop();

private:
    CCti* m_cti;
    void* m_module;
    int m_type;
    INotify* m_listener;
    void* m_event = nullptr;
    bool m_started = false;
};

} // namespace RODIDEZORI
