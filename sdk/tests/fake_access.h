// A fake of the camera access layer and GEV IP library: plugged-in devices, counted calls, scripted connections.
#pragma once

#include "device_access.h"

#include <deque>
#include <fake_devices.h>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sdktest {

using viewerlogic::testing::FakeInfo;

// Stands in for the device layer so tests can script which devices exist and which connections
// open. Plugged specs become FakeInfo descriptions on each discovery, and callers receive raw
// pointers into storage the fake keeps until Reset. Opening by description or by serial ends in
// one lookup in the cameras map, which a test fills beforehand. One non-recursive mutex guards the
// device list, the issued descriptions and the lookup, so the private helpers take it themselves
// and must be called without it held.
struct DeviceSpec {
    std::string serial;
    std::string model = "M1";
    RODIDEZORI::TL_TYPE tlType = RODIDEZORI::TL_GEV;
    RODIDEZORI::DEVICE_STATUS status = RODIDEZORI::DEVICE_STATUS_READWRITE;
    std::map<RODIDEZORI::EX_INFOID, std::string> exInfo;
};

struct IpChange {
    std::string serial, ip, mask, gateway;
    bool persistent = false;
};

class FakeAccess final : public LYXSDK::DeviceAccess {
public:
    void Init() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++inits;
        m_started = true;
    }
    void UnInit() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_started = false;
    }
    std::list<RODIDEZORI::ICameraInfo*> Discovery() override { return Discover(); }
    std::list<RODIDEZORI::ICameraInfo*> DiscoveryByTLType(std::uint64_t mask) override
    {
        // The mask is only recorded for the test to check; the result is not filtered by it, so a
        // spec with any tlType is still returned.
        lastMask = mask;
        return Discover();
    }
    RODIDEZORI::ICamera* CreateCamera(RODIDEZORI::ICameraInfo* info) override
    {
        return CameraOf(info != nullptr ? info->GetSN() : "");
    }
    RODIDEZORI::ICamera* CreateCameraBySN(const char* serial) override { return CameraOf(serial); }
    std::list<std::string> GetCLProtocols() override { return {}; }
    std::list<std::string> GetCLSerials() override { return {}; }
    long SetCameraIP(const std::string& serial, const std::string& ip, const std::string& mask,
        const std::string& gateway, bool persistent) override
    {
        // Only the latest request is kept, and it is recorded even when ipResult is set to make
        // the call report a failure.
        ipChange = IpChange { serial, ip, mask, gateway, persistent };
        return ipResult;
    }

    void Plug(DeviceSpec spec)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_plugged.push_back(std::move(spec));
    }
    void Unplug(const std::string& serial)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Plug accepts a repeated serial, so this removes all specs that share it. Descriptions
        // already issued for the device stay valid.
        std::erase_if(m_plugged, [&](const DeviceSpec& spec) { return spec.serial == serial; });
    }
    // Forgets plugged devices, handed-out descriptions, connections and counts.
    void Reset()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_plugged.clear();
        // Destroys the descriptions that discoveries returned, so pointers from before a Reset
        // must not be used afterwards. The started flag and inits are left as they were.
        m_issued.clear();
        m_discoveries = 0;
        cameras.clear();
        creations = 0;
        lastMask = 0;
        ipChange.reset();
        ipResult = 0;
    }
    int Discoveries()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_discoveries;
    }
    // Descriptions that were handed out and given back.
    int Released()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int released = 0;
        for (auto& info : m_issued) {
            // Adds up releases instead of counting released entries, so a description given back
            // twice contributes 2 and a test can notice it.
            released += info.releases;
        }
        return released;
    }
    // Overwrites every released description's texts in place, as reuse of its memory would.
    void ScribbleReleased()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& info : m_issued) {
            if (info.releases > 0) {
                for (std::string* text : { &info.serial, &info.model, &info.manufacturer, &info.version }) {
                    // Filling keeps each string's length and buffer, so a text pointer kept past
                    // the release reads '#' characters instead of the old value.
                    std::fill(text->begin(), text->end(), '#');
                }
                for (auto& [id, text] : info.exInfo) {
                    std::fill(text.begin(), text.end(), '#');
                }
            }
        }
    }

    // The connection CreateCamera hands out for a serial number; none for an unknown one.
    std::map<std::string, RODIDEZORI::ICamera*> cameras;
    int creations = 0;
    int inits = 0;
    std::uint64_t lastMask = 0;
    std::optional<IpChange> ipChange;
    long ipResult = 0;

private:
    std::list<RODIDEZORI::ICameraInfo*> Discover()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_discoveries;
        std::list<RODIDEZORI::ICameraInfo*> found;
        // The attempt is already counted above, so a discovery after UnInit returns nothing but
        // still raises the count.
        if (!m_started) {
            return found;
        }
        for (const auto& spec : m_plugged) {
            // Every discovery issues fresh descriptions, even for a device seen before. A deque
            // does not move its elements when it grows at the end, so the pointers handed out
            // earlier stay valid; a vector would break them.
            FakeInfo& info = m_issued.emplace_back();
            info.serial = spec.serial;
            info.model = spec.model;
            info.tlType = spec.tlType;
            info.status = spec.status;
            info.exInfo = spec.exInfo;
            found.push_back(&info);
        }
        return found;
    }
    RODIDEZORI::ICamera* CameraOf(const std::string& serial)
    {
        // Two cameras may open at once on their own threads.
        std::lock_guard<std::mutex> lock(m_mutex);
        // Counts attempts, including those for a serial without a connection that return null.
        ++creations;
        const auto it = cameras.find(serial);
        return it != cameras.end() ? it->second : nullptr;
    }

    std::mutex m_mutex;
    // Starts true, so discovery works in tests that never call Init.
    bool m_started = true;
    int m_discoveries = 0;
    std::vector<DeviceSpec> m_plugged;
    std::deque<FakeInfo> m_issued;
};

} // namespace sdktest
