// A registry over scripted discovery results and fake connections, with one host adapter 10.0.0.1/24.
#pragma once

#include "device_manager.h"
#include "fake_devices.h"
#include "recorders.h"
#include "scripted_camera.h"

#include <arpa/inet.h>
#include <condition_variable>
#include <deque>
#include <gtest/gtest.h>
#include <list>
#include <map>
#include <memory>
#include <net/if.h>
#include <string>
#include <type_traits>
#include <vector>

namespace viewerlogic::testing {

// Joins the name and address of the adapter that m_adapters starts with, so the two have to change
// together.
constexpr char kAdapterCard[] = "eth0[10.0.0.1]";

// Tests fill this by position, as in { "", "S1", "Area", TL_GEV, ip, mac }, which leaves the
// status and the adapter at their defaults; a new field belongs at the end.
struct DeviceFacts {
    std::string userName;
    std::string serial;
    std::string model;
    RODIDEZORI::TL_TYPE tl = RODIDEZORI::TL_GEV;
    std::string ip = "10.0.0.5";
    std::string mac = "00:11:22:33:44:55";
    RODIDEZORI::DEVICE_STATUS status = RODIDEZORI::DEVICE_STATUS_READWRITE;
    std::string adapter = "10.0.0.1";
};

inline HostAdapter Adapter(const std::string& name, const char* address)
{
    return { name, IFF_UP | IFF_RUNNING | IFF_BROADCAST, inet_addr(address), inet_addr("255.255.255.0"),
        "AA:BB:CC:DD:EE:FF" };
}

// Only a GEV device gets address entries. For other types exInfo keeps what it held, so pass a
// fresh info.
inline void Fill(FakeInfo& info, const DeviceFacts& facts)
{
    info.userName = facts.userName;
    info.serial = facts.serial;
    info.model = facts.model;
    info.tlType = facts.tl;
    info.status = facts.status;
    if (facts.tl == RODIDEZORI::TL_GEV) {
        info.exInfo = { { RODIDEZORI::EX_INFO_IP, facts.ip }, { RODIDEZORI::EX_INFO_MAC, facts.mac },
            { RODIDEZORI::EX_INFO_SUBNET_MASK, "255.255.255.0" }, { RODIDEZORI::EX_INFO_GATEWAY, "0.0.0.0" },
            { RODIDEZORI::EX_INFO_ADAPTER_IP, facts.adapter } };
    }
}

// A listener registered for one scope, so that a failed assertion leaves none behind for the threads
// of a registry that is still running, or for later tests.
template <typename Listener> class Listening {
public:
    using Operation = int (EventManager::*)(Listener*);
    // type_identity_t keeps the third argument out of deduction: Listener comes from the two
    // operations alone, and an object that implements several listener interfaces converts to the
    // right one.
    Listening(Operation add, Operation remove, std::type_identity_t<Listener>& listener)
        : m_remove(remove)
        , m_listener(&listener)
    {
        (m_event.*add)(m_listener);
    }
    ~Listening() { End(); }
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;
    void End()
    {
        // Clearing the pointer lets a test end the registration early; the destructor's second
        // call then does nothing.
        if (m_listener != nullptr) {
            (m_event.*m_remove)(m_listener);
            m_listener = nullptr;
        }
    }

private:
    Operation m_remove;
    Listener* m_listener;
};

// Acquisition control and the user name, beside the built-in Width.
constexpr char kAcquisitionFeatures[] = R"(
  <Enumeration Name="AcquisitionMode">
    <EnumEntry Name="SingleFrame"><Value>0</Value></EnumEntry>
    <EnumEntry Name="MultiFrame"><Value>1</Value></EnumEntry>
    <EnumEntry Name="Continuous"><Value>2</Value></EnumEntry>
    <Value>2</Value>
  </Enumeration>
  <Integer Name="AcquisitionFrameCount"><Value>1</Value><Min>1</Min><Max>1000</Max></Integer>
  <String Name="DeviceUserID"><Value>user</Value></String>
)";

class Registry : public ::testing::Test {
protected:
    // Starts from the system source and replaces three of its functions. The lambdas capture this
    // and lock m_mutex, because the registry may call them from its own threads.
    Registry()
    {
        DeviceSource source = DeviceSource::System();
        source.discover = [this](std::uint64_t mask) { return Discover(mask); };
        source.createCamera = [this](RODIDEZORI::ICameraInfo* info) -> RODIDEZORI::ICamera* {
            std::lock_guard<std::mutex> lock(m_mutex);
            FakeCamera& camera = m_connections.emplace_back(m_clock, m_ledger);
            // Facts are looked up by serial at connection time, so a change since discovery shows
            // here. A serial that SetDevices has dropped makes at() throw.
            Fill(camera.info, m_facts.at(static_cast<FakeInfo*>(info)->serial));
            return &camera;
        };
        source.networkCards = [this] {
            std::lock_guard<std::mutex> lock(m_mutex);
            return CardsFromAdapters(m_adapters);
        };
        m_manager = std::make_unique<DeviceManager>(source, m_clock);
    }
    // Ends the registry while the mutex, facts and connections its lambdas use still exist.
    ~Registry() override { m_manager.reset(); }

    std::list<RODIDEZORI::ICameraInfo*> Discover(std::uint64_t mask)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Recorded before the gate, so a test can see that a request arrived while its pass is
        // still held.
        m_masks.push_back(mask);
        // Waiting releases m_mutex, so SetDevices can run meanwhile, and the held pass then
        // reports the new devices.
        m_gateCond.wait(lock, [this] { return !m_gateClosed; });
        std::list<RODIDEZORI::ICameraInfo*> infos;
        for (const auto& [serial, facts] : m_facts) {
            // Each pass adds new infos and removes none; a deque keeps earlier elements in place,
            // so pointers from older passes stay valid.
            FakeInfo& info = m_infos.emplace_back();
            Fill(info, facts);
            infos.push_back(&info);
        }
        return infos;
    }
    void SetDevices(std::vector<DeviceFacts> factsList)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_facts.clear();
        for (DeviceFacts& facts : factsList) {
            // The move is only a cast until the assignment runs, so the serial is still intact as
            // the key. Of two devices with one serial, the later wins.
            m_facts[facts.serial] = std::move(facts);
        }
    }
    void SetGate(bool closed)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_gateClosed = closed;
        }
        // Notifying after the unlock spares the woken thread an immediate wait for the mutex.
        m_gateCond.notify_all();
    }
    // Requests one pass and waits for it.
    void Pass()
    {
        // Read before the request, since a quick pass could otherwise already be counted and the
        // wait would time out. The gate must be open.
        const int before = m_manager->PassCount();
        m_manager->RefreshDeviceList(7);
        ASSERT_TRUE(Eventually([&] { return m_manager->PassCount() > before; }));
    }
    std::string Item(const std::string& id, int item)
    {
        return m_manager->GetCameraInfo(id, ZuvozaVuv3::CAM_INFO { item });
    }
    std::string CardItem(const std::string& id, int item)
    {
        return m_manager->GetCardInfo(id, ZuvozaVuv3::CARD_INFO { item });
    }
    FakeCamera& ConnectionOf(const std::string& id)
    {
        // The cast holds because createCamera makes nothing but FakeCamera. The camera must be
        // known and connected, as neither pointer is checked.
        return *static_cast<FakeCamera*>(m_manager->FindCamera(id)->Connection());
    }

    lyx::ManualClock m_clock;
    FrameLedger m_ledger;
    LogRecorder m_log;
    std::mutex m_mutex;
    std::condition_variable m_gateCond;
    bool m_gateClosed = false;
    // Ordered by serial, which is also the order in which Discover lists the devices.
    std::map<std::string, DeviceFacts> m_facts;
    std::deque<FakeInfo> m_infos;
    // A deque, because the registry keeps pointers to connections while more are added.
    std::deque<FakeCamera> m_connections;
    std::vector<std::uint64_t> m_masks;
    std::vector<HostAdapter> m_adapters { Adapter("eth0", "10.0.0.1") };
    FeatureXml m_acquisitionXml { kAcquisitionFeatures };
    std::unique_ptr<DeviceManager> m_manager;
};

} // namespace viewerlogic::testing
