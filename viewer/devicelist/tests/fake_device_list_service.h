// A scripted stand-in for the viewer logic: answers from tables, records calls, keeps every listener.
#pragma once

#include "devicelist/device_list_service.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

// Holds the device data as plain tables that a test fills before it opens a dialog, and answers
// the service interface from them. Rows are keyed by device id and item number, and a missing row
// reads as an empty string. SetFocus, RefreshCameraList and the Modify calls are written to one
// text log in the order they arrive, so a test can compare content, order and count at once.
// Listeners sit in vectors: deviceList() and SetFocus() call them directly, before returning.
class FakeDeviceListService : public DeviceListService {
public:
    // The item number is the one the caller passes to GetCameraInfo, so a test can add a row that
    // camera() does not write, such as item 32.
    std::map<std::pair<std::string, int>, std::string> cameraInfo;
    std::map<std::pair<std::string, int>, std::string> cardInfo;
    std::vector<std::string> openedCameras, openedCards;
    std::vector<std::string> calls;
    std::map<std::pair<std::string, std::string>, std::string> nodeValues;
    std::vector<std::string> remoteNodeMaps;
    // Returned by each ModifyCameraIp call until the test changes it; the call is logged whatever
    // the result.
    int ipResult = 0;
    std::vector<ZuvozaVuv3::ITLTypeUpdate*> tlListeners;
    std::vector<ZuvozaVuv3::IDeviceListUpdate*> deviceListeners;
    std::vector<ZuvozaVuv3::IFocusUpdate*> focusListeners;

    // A camera row: card, kind and the state flags (occupied, opened, grabbing, in subnet, online).
    void camera(
        const std::string& id, const std::string& card, const std::string& kind = "0", std::string flags = "00011")
    {
        cameraInfo[{ id, 0 }] = id;
        cameraInfo[{ id, 1 }] = card;
        cameraInfo[{ id, 6 }] = kind;
        // A short string is filled up with '0' and a long one is cut, so the loop below can read
        // five characters.
        flags.resize(5, '0');
        // Items in the order of the flags string, not in numeric order: "00011" writes '0' to
        // items 2, 4 and 10 and '1' to items 30 and 3.
        const int items[] = { 2, 4, 10, 30, 3 };
        for (int i = 0; i < 5; ++i)
            cameraInfo[{ id, items[i] }] = std::string(1, flags[size_t(i)]);
    }
    void card(const std::string& id, const std::string& type, const std::string& opened = "0")
    {
        cardInfo[{ id, 0 }] = id;
        cardInfo[{ id, 1 }] = type;
        cardInfo[{ id, 3 }] = opened;
    }
    void deviceList(int source, std::vector<std::string> cards, std::vector<std::string> cams)
    {
        // Walks the live vector, so a listener must not register or unregister from inside
        // OnUpdate.
        for (auto* l : deviceListeners)
            l->OnUpdate(source, cards, cams);
    }

    std::string GetCardInfo(const std::string& id, int item) override { return lookup(cardInfo, id, item); }
    std::string GetCameraInfo(const std::string& id, int item) override { return lookup(cameraInfo, id, item); }
    std::vector<std::string> GetOpenedCameraIds() override { return openedCameras; }
    std::vector<std::string> GetOpenedCardIds() override { return openedCards; }
    int SetFocus(ZuvozaVuv3::FOCUS_TYPE type, const std::string& id) override
    {
        calls.push_back("SetFocus(" + std::to_string(type) + "," + id + ")");
        // The listeners hear of the focus before the caller gets its return value.
        for (auto* l : focusListeners)
            l->OnUpdate(type, id);
        return 0;
    }
    int RefreshCameraList(int mask) override
    {
        calls.push_back("RefreshCameraList(" + std::to_string(mask) + ")");
        return 0;
    }
    int ModifyCameraId(const std::string& id, const std::string& name) override
    {
        calls.push_back("ModifyCameraId(" + id + "," + name + ")");
        return 0;
    }
    int ModifyCameraIp(const std::string& id, const std::string& ip, const std::string& mask,
        const std::string& gateway, bool persistent) override
    {
        calls.push_back(
            "ModifyCameraIp(" + id + "," + ip + "," + mask + "," + gateway + "," + (persistent ? "1" : "0") + ")");
        return ipResult;
    }
    int GetCameraNodeValue(const std::string& id, const std::string& name, std::string& value) override
    {
        auto it = nodeValues.find({ id, name });
        // A miss also clears the caller's string, so no old value survives next to the -1.
        value = it == nodeValues.end() ? std::string() : it->second;
        return it == nodeValues.end() ? -1 : 0;
    }
    bool HasRemoteNodeMap(const std::string& id) override
    {
        return std::find(remoteNodeMaps.begin(), remoteNodeMaps.end(), id) != remoteNodeMaps.end();
    }
    int RegisterTLTypeUpdateListener(ZuvozaVuv3::ITLTypeUpdate* l) override { return add(tlListeners, l); }
    int UnRegisterTLTypeUpdateListener(ZuvozaVuv3::ITLTypeUpdate* l) override { return remove(tlListeners, l); }
    int RegisterDeviceListUpdateListener(ZuvozaVuv3::IDeviceListUpdate* l) override { return add(deviceListeners, l); }
    int UnRegisterDeviceListUpdateListener(ZuvozaVuv3::IDeviceListUpdate* l) override
    {
        return remove(deviceListeners, l);
    }
    int RegisterFocusUpdateListener(ZuvozaVuv3::IFocusUpdate* l) override { return add(focusListeners, l); }
    int UnRegisterFocusUpdateListener(ZuvozaVuv3::IFocusUpdate* l) override { return remove(focusListeners, l); }

private:
    template <typename T> static int add(std::vector<T*>& list, T* l)
    {
        // Duplicates are kept: a listener added twice is called twice.
        list.push_back(l);
        return 0;
    }
    template <typename T> static int remove(std::vector<T*>& list, T* l)
    {
        // Takes out every copy of the pointer; an unknown one changes nothing and still gives 0.
        list.erase(std::remove(list.begin(), list.end(), l), list.end());
        return 0;
    }
    static std::string lookup(
        const std::map<std::pair<std::string, int>, std::string>& t, const std::string& id, int item)
    {
        // Uses find, not the index operator, because the map is const and a read must not create a
        // row.
        auto it = t.find({ id, item });
        return it == t.end() ? std::string() : it->second;
    }
};
