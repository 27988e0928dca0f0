// A scripted stand-in for the viewer logic: answers from tables, records every call in order.
#pragma once

#include "viewer_service.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// Answers the viewer logic's interface from public tables that a test fills, and keeps a log of
// calls to compare with. Opening, closing and grabbing go through command(), which first runs a
// hook and then takes its answer from results; most other logged calls go through record() with a
// fixed answer. Plain queries are not logged. One mutex guards the log, so calls may come from
// several threads. Registered listeners are only stored: the fake never notifies them, so a test
// has to do that itself.
class FakeViewerService : public ViewerService {
public:
    // Calls in order, as "Name" or "Name(arg,...)".
    std::vector<std::string> calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    bool called(const std::string& call) const
    {
        // calls() returns a copy made under the lock, so the search runs without holding it.
        auto all = calls();
        return std::find(all.begin(), all.end(), call) != all.end();
    }
    // Gives the position of the first match, or the number of calls when there is none. With
    // "Init" and "OpenCard(c)" logged, "OpenCard(c)" gives 1 and "StopGrab(x)" gives 2. A missing
    // call thus seems to come last, so an order check should also ask called().
    size_t indexOf(const std::string& call) const
    {
        auto all = calls();
        return size_t(std::find(all.begin(), all.end(), call) - all.begin());
    }

    std::map<std::pair<std::string, int>, std::string> cameraInfo;
    std::map<std::pair<std::string, int>, std::string> cardInfo;
    std::vector<std::string> openedCameras, openedCards;
    // The key is the bare name, such as "OpenCamera", so one entry holds for every id. Only UnInit
    // and the calls made through command() look here.
    std::map<std::string, int> results; // by operation name; 0 when absent
    // Runs on the calling thread before the command is logged and before the lock is taken, so it
    // may use calls() but will not find the current command there. The default is an empty lambda
    // because calling an empty std::function throws.
    std::function<void()> duringCommand = [] {};
    // Type and which are written as the decimal values of their enums. A key that is absent
    // answers with a null pointer.
    std::map<std::string, GenApi_3_4::INodeMap*> nodeMaps; // by "type/id/which"
    RODIDEZORI::IXml* xml = nullptr;
    ZuvozaVuv3::LAYOUT_TYPE layout = ZuvozaVuv3::LAYOUT_1;
    std::string language = "English";
    std::vector<std::pair<std::string, std::string>> cardValues;

    int Init() override { return record("Init", -1); }
    int UnInit() override { return record("UnInit", resultOf("UnInit")); }
    int RefreshCameraList(int mask) override { return record("RefreshCameraList(" + std::to_string(mask) + ")", 0); }
    std::string GetCardInfo(const std::string& id, int item) override { return lookup(cardInfo, id, item); }
    std::string GetCameraInfo(const std::string& id, int item) override { return lookup(cameraInfo, id, item); }
    std::vector<std::string> GetOpenedCameraIds() override { return openedCameras; }
    std::vector<std::string> GetOpenedCardIds() override { return openedCards; }
    int OpenCamera(const std::string& id) override { return command("OpenCamera", id); }
    int CloseCamera(const std::string& id) override { return command("CloseCamera", id); }
    int OpenCard(const std::string& id) override { return command("OpenCard", id); }
    int CloseCard(const std::string& id) override { return command("CloseCard", id); }
    int OpenCLCamera(const std::string& id, const std::string& protocol, const std::string& port) override
    {
        return command("OpenCLCamera", id + "," + protocol + "," + port);
    }
    int CloseCLCamera(const std::string& id) override { return command("CloseCLCamera", id); }
    int StartGrab(const std::string& id) override { return command("StartGrab", id); }
    int StopGrab(const std::string& id) override { return command("StopGrab", id); }
    int SetFocus(ZuvozaVuv3::FOCUS_TYPE type, const std::string& id) override
    {
        return record("SetFocus(" + std::to_string(type) + "," + id + ")", 0);
    }
    GenApi_3_4::INodeMap* GetAttrNodeMap(
        ZuvozaVuv3::FOCUS_TYPE type, const std::string& id, ZuvozaVuv3::NodeMapType which) override
    {
        auto it = nodeMaps.find(std::to_string(type) + "/" + id + "/" + std::to_string(which));
        return it == nodeMaps.end() ? nullptr : it->second;
    }
    RODIDEZORI::IXml* GetAttrLayoutXML(ZuvozaVuv3::FOCUS_TYPE, const std::string&) override { return xml; }
    int SetCameraNodeValue(const std::string& id, const std::string& name, const std::string& value) override
    {
        return record("SetCameraNodeValue(" + id + "," + name + "," + value + ")", 0);
    }
    int SetCardNodeValue(const std::string& id, const std::string& name, const std::string& value) override
    {
        std::lock_guard lock(mutex_);
        // Card values go to their own list and not to the log, so called() and indexOf() do not
        // see them. The id is dropped; the order of writing is kept.
        cardValues.emplace_back(name, value);
        (void)id;
        return 0;
    }
    void NotifyImportUpdate(const std::string& id) override { record("NotifyImportUpdate(" + id + ")", 0); }
    // Runs `upgrade` on the caller's thread; -1 when none is set, as the logic answers today.
    std::function<int(int*, bool*)> upgrade;
    int FirmwareUpgrade(const std::string& id, const std::string& file, int* progress, bool* quit) override
    {
        // Logged before the upgrade function starts, so the call can be seen while it is still
        // running.
        record("FirmwareUpgrade(" + id + "," + file + ")", 0);
        return upgrade ? upgrade(progress, quit) : -1;
    }
    ZuvozaVuv3::LAYOUT_TYPE GetImgLayout() override { return layout; }
    int SetImgLayout(ZuvozaVuv3::LAYOUT_TYPE l) override
    {
        // Kept so that GetImgLayout() answers with the new layout afterwards; SetLang() does the
        // same for the language.
        layout = l;
        return record("SetImgLayout(" + std::to_string(l) + ")", 0);
    }
    std::string GetLang() override { return language; }
    int SetLang(const std::string& l) override
    {
        language = l;
        return record("SetLang(" + l + ")", 0);
    }
    int RegisterDeviceListUpdateListener(ZuvozaVuv3::IDeviceListUpdate* l) override
    {
        // There is room for one listener: a second registration replaces the first.
        deviceListener = l;
        return record("RegisterDeviceListUpdateListener", 0);
    }
    int UnRegisterDeviceListUpdateListener(ZuvozaVuv3::IDeviceListUpdate*) override
    {
        // The argument is ignored, so unregistering clears whichever listener is stored.
        deviceListener = nullptr;
        return record("UnRegisterDeviceListUpdateListener", 0);
    }
    int RegisterFocusUpdateListener(ZuvozaVuv3::IFocusUpdate* l) override
    {
        focusListener = l;
        return record("RegisterFocusUpdateListener", 0);
    }
    int UnRegisterFocusUpdateListener(ZuvozaVuv3::IFocusUpdate*) override
    {
        focusListener = nullptr;
        return record("UnRegisterFocusUpdateListener", 0);
    }

    // Plain pointers that are not owned; null while nothing is registered.
    ZuvozaVuv3::IDeviceListUpdate* deviceListener = nullptr;
    ZuvozaVuv3::IFocusUpdate* focusListener = nullptr;

private:
    int record(const std::string& call, int result)
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(call);
        return result;
    }
    // Logs the name with its argument, but looks up the result by name alone: "StartGrab" and
    // "cam" are logged as "StartGrab(cam)" and answered from results["StartGrab"].
    int command(const std::string& name, const std::string& arg)
    {
        duringCommand();
        std::lock_guard lock(mutex_);
        calls_.push_back(name + "(" + arg + ")");
        return resultOf(name);
    }
    // Takes no lock of its own, since command() calls it while holding the mutex, and a std::mutex
    // must not be locked twice by one thread.
    int resultOf(const std::string& name) const
    {
        auto it = results.find(name);
        return it == results.end() ? 0 : it->second;
    }
    std::string lookup(const std::map<std::pair<std::string, int>, std::string>& table, const std::string& id, int item)
    {
        std::lock_guard lock(mutex_);
        // find() adds no entry for an unknown pair, which operator[] would do; the answer is then
        // an empty string.
        auto it = table.find({ id, item });
        return it == table.end() ? std::string() : it->second;
    }

    // Mutable because calls() is const and still has to lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};
