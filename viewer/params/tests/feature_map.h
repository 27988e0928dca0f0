// A small camera description over an in-memory device, and a fake viewer logic handing out its node map.
#pragma once

#include "param_service.h"

#include <GenApi/GenApi.h>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace paramwnd_test {

// Backs the GenApi port with a flat byte array, so a register's address in the XML is its index in
// memory. Offsets are used as given, so the registers of a description must end within the 0x1000
// bytes. Tests also poke memory directly. Such a change goes past the node map, which may still
// hold an older value in its cache.
class MemoryPort : public GenApi::CPortImpl {
public:
    // The port itself allows both directions. Read-only and write-only registers come from
    // AccessMode in the XML, which the node map checks before it gets here.
    GenApi::EAccessMode GetAccessMode() const override { return GenApi::RW; }
    void Read(void* buffer, int64_t address, int64_t length) override
    {
        // Thrown before the copy, so a refused read leaves the caller's buffer as it was.
        if (refuseReads)
            throw ACCESS_EXCEPTION("the device refused the read");
        std::memcpy(buffer, memory.data() + address, size_t(length));
    }
    void Write(const void* buffer, int64_t address, int64_t length) override
    {
        // Refused before the count and the copy, so neither writes nor memory shows any trace of
        // the attempt.
        if (refuseWrites)
            throw ACCESS_EXCEPTION("the device refused the write");
        // Counts accepted transfers, whatever their length: one four-byte register write adds 1.
        ++writes;
        std::memcpy(memory.data() + address, buffer, size_t(length));
    }
    // Parentheses matter here: with braces the two numbers would be taken as a list of elements
    // instead of a size and a fill value.
    std::vector<uint8_t> memory = std::vector<uint8_t>(0x1000, 0);
    int writes = 0;
    bool refuseWrites = false;
    bool refuseReads = false;
};

// A device of any address range: what was never written reads as zeros.
class SparsePort : public GenApi::CPortImpl {
public:
    GenApi::EAccessMode GetAccessMode() const override { return GenApi::RW; }
    void Read(void* buffer, int64_t address, int64_t length) override
    {
        auto* out = static_cast<uint8_t*>(buffer);
        for (int64_t i = 0; i < length; ++i) {
            // Looks up with find because operator[] would insert a zero byte for each address that
            // is merely read.
            auto found = memory.find(address + i);
            out[i] = found == memory.end() ? 0 : found->second;
        }
    }
    void Write(const void* buffer, int64_t address, int64_t length) override
    {
        // Stores one map entry per byte. A four-byte write at 0x100 fills keys 0x100 to 0x103, and
        // a later read may start at any of them.
        for (int64_t i = 0; i < length; ++i)
            memory[address + i] = static_cast<const uint8_t*>(buffer)[i];
    }
    // Keyed by absolute byte address, so a test can look up or preset single bytes without caring
    // about register bounds.
    std::map<int64_t, uint8_t> memory;
};

// Nodes with a Value of their own live inside the node map; those with an Address live in the
// port's memory. GainAutoReg, TriggerReg and OfferedFlag are missing from every pFeature list and
// are reached through the nodes that refer to them. SecretValue has no visibility setting and
// hangs under the invisible Secret category alone. Register ranges must not overlap: GevMACAddress
// takes 0x28 to 0x2F, right below TriggerReg at 0x30.
inline const char* kFeatures = R"(
<Category Name="Root"><ToolTip>Test camera</ToolTip>
  <pFeature>Gain</pFeature><pFeature>GainAuto</pFeature><pFeature>Secret</pFeature><pFeature>HexValue</pFeature>
  <pFeature>GevCurrentIPAddress</pFeature><pFeature>GevMACAddress</pFeature><pFeature>TriggerSoftware</pFeature>
  <pFeature>Offered</pFeature><pFeature>Limited</pFeature><pFeature>Status</pFeature><pFeature>Expert</pFeature>
</Category>
<Category Name="Secret"><Visibility>Invisible</Visibility><pFeature>SecretValue</pFeature></Category>
<Integer Name="SecretValue"><Value>7</Value></Integer>
<Float Name="Gain"><Value>1.5</Value><Min>0</Min><Max>1000000</Max></Float>
<Enumeration Name="GainAuto"><EnumEntry Name="Off"><Value>0</Value></EnumEntry>
  <EnumEntry Name="Continuous"><Value>2</Value></EnumEntry><pValue>GainAutoReg</pValue></Enumeration>
<IntReg Name="GainAutoReg"><Address>0x10</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></IntReg>
<Integer Name="HexValue"><Value>255</Value><Representation>HexNumber</Representation></Integer>
<IntReg Name="GevCurrentIPAddress"><Address>0x20</Address><Length>4</Length><AccessMode>RW</AccessMode>
  <pPort>Device</pPort><Endianess>LittleEndian</Endianess><Representation>HexNumber</Representation></IntReg>
<IntReg Name="GevMACAddress"><Address>0x28</Address><Length>8</Length><AccessMode>RW</AccessMode>
  <pPort>Device</pPort><Endianess>LittleEndian</Endianess><Representation>HexNumber</Representation></IntReg>
<Command Name="TriggerSoftware"><pValue>TriggerReg</pValue><CommandValue>1</CommandValue></Command>
<IntReg Name="TriggerReg"><Address>0x30</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></IntReg>
<Integer Name="Offered"><pIsAvailable>OfferedFlag</pIsAvailable><Value>3</Value></Integer>
<Integer Name="OfferedFlag"><Value>1</Value></Integer>
<Integer Name="Limited"><Value>5</Value><Min>0</Min><Max>10</Max></Integer>
<IntReg Name="Status"><Address>0x40</Address><Length>4</Length><AccessMode>RO</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></IntReg>
<Integer Name="Expert"><Visibility>Guru</Visibility><Value>1</Value></Integer>
)";

// Wraps bare node elements in the root element GenApi expects and adds the port node. The name
// "Device" has to agree with the pPort entries in the nodes and with the name Camera connects its
// port under. The nodes passed in must therefore not declare that port again.
inline std::string describe(const std::string& nodes)
{
    return "<?xml version=\"1.0\"?>\n<RegisterDescription ModelName=\"Test\" VendorName=\"Lyx\" "
           "SchemaMajorVersion=\"1\" SchemaMinorVersion=\"1\" SchemaSubMinorVersion=\"0\" MajorVersion=\"1\" "
           "MinorVersion=\"0\" SubMinorVersion=\"0\" ToolTip=\"\" StandardNameSpace=\"None\" "
           "ProductGuid=\"0\" VersionGuid=\"0\">\n"
        + nodes + "\n<Port Name=\"Device\"/>\n</RegisterDescription>\n";
}

// Pairs a node map with the memory behind it. The map is connected to the address of port, so a
// Camera has to stay where it was built for as long as its nodes are in use.
struct Camera {
    explicit Camera(const std::string& nodes = kFeatures)
    {
        // Loading comes first, because connecting looks up the port node "Device" in the
        // description just loaded.
        map._LoadXMLFromString(describe(nodes).c_str());
        map._Connect(&port, "Device");
    }
    GenApi::INode* node(const char* name) const { return map._GetNode(name); }
    // Declared before map, so it is destroyed after it and the connected port outlives the node
    // map.
    MemoryPort port;
    GenApi::CNodeMapRef map;
};

// Answers with one camera's node map and records what the window sets.
class FakeService : public paramwnd::ParamService {
public:
    // Installs itself as the service on construction and sets null on destruction. Keep one
    // instance alive at a time: the end of either of two overlapping ones would leave null behind.
    FakeService() { paramwnd::setService(this); }
    ~FakeService() override { paramwnd::setService(nullptr); }

    // An id or item that was not set beforehand is inserted by operator[] and answers with an
    // empty string.
    std::string GetCardInfo(const std::string& id, int item) override { return cardInfo[id][item]; }
    std::string GetCameraInfo(const std::string& id, int item) override { return cameraInfo[id][item]; }
    GenApi_3_4::INodeMap* GetAttrNodeMap(ZuvozaVuv3::FOCUS_TYPE, const std::string& id, int) override
    {
        // Asks count first, so an unknown id yields null without leaving a null entry that
        // GetCameraNodeValue would later take for a known camera.
        return maps.count(id) ? maps[id] : nullptr;
    }
    int SetCameraNodeValue(const std::string& id, const std::string& name, const std::string& value) override
    {
        // Records the request and leaves the node map untouched. Setting Gain of "cam" to 2 adds
        // "cam:Gain=2", and a later read still gives the old value.
        written.push_back(id + ":" + name + "=" + value);
        return 0;
    }
    // Reads through the camera's node map, as the viewer logic does.
    int GetCameraNodeValue(const std::string& id, const std::string& name, std::string& value) override
    {
        // The codes tell the failures apart: -1 for an unknown camera, -4 for an unknown node, -7
        // for a read that threw. In each of these cases value keeps what the caller had in it.
        if (!maps.count(id))
            return -1;
        GenApi::INode* node = maps[id]->GetNode(name.c_str());
        if (!node)
            return -4;
        try {
            // The texts the viewer logic gives: booleans as words, floats with six decimals.
            if (node->GetPrincipalInterfaceType() == GenApi::intfIBoolean)
                value = GenApi::CBooleanPtr(node)->GetValue() ? "True" : "False";
            else if (node->GetPrincipalInterfaceType() == GenApi::intfIFloat)
                value = std::to_string(GenApi::CFloatPtr(node)->GetValue());
            else
                value = GenApi::CValuePtr(node)->ToString().c_str();
            return 0;
        } catch (...) {
            return -7;
        }
    }
    int StartGrab(const std::string& id) override
    {
        // Grabs may be started from several threads at once. Readers should go through
        // startedGrabs, which copies the text under the same lock.
        std::lock_guard lock(grabMutex);
        grabs += id + ";";
        return 0;
    }
    std::string startedGrabs()
    {
        std::lock_guard lock(grabMutex);
        return grabs;
    }
    int SetCameraInfo(const std::string& id, int item, const std::string& value) override
    {
        // Kept as well as recorded, so GetCameraInfo returns the new text afterwards.
        cameraInfo[id][item] = value;
        written.push_back(id + ":info" + std::to_string(item) + "=" + value);
        return 0;
    }
    int SetCameraImageMode(const std::string& id, int mode, bool) override
    {
        written.push_back(id + ":mode=" + std::to_string(mode));
        return 0;
    }
    int SetSLImageShowMode(const std::string& id, int showMode) override
    {
        written.push_back(id + ":show=" + std::to_string(showMode));
        return 0;
    }
    int NotifyCorrection(const std::string& id, int kind, float value, void*) override
    {
        written.push_back(id + ":correction" + std::to_string(kind) + "=" + std::to_string(value));
        return 0;
    }
    int DrawROI(
        const std::string& id, int left, int top, int right, int bottom, int& regionId, bool& status, int, int) override
    {
        rois.push_back({ "draw", id, left, top, right, bottom });
        // The region id is fixed, so two drawn regions cannot be told apart by it. A refusal
        // through drawAccepted shows in status alone: the call still returns 0 and the attempt is
        // still recorded.
        regionId = 7;
        status = drawAccepted;
        return 0;
    }
    int SetROIPos(const std::string& id, int, int left, int top, int right, int bottom) override
    {
        // The region id is dropped; tests see the camera and the new corners.
        rois.push_back({ "move", id, left, top, right, bottom });
        return 0;
    }
    int RomoveROI(const std::string& id, int) override
    {
        rois.push_back({ "remove", id, 0, 0, 0, 0 });
        return 0;
    }
    int SetParamterInfo(int id, const std::string& value) override
    {
        settings[id] = value;
        return 0;
    }
    std::string GetParamterInfo(int id) override { return settings[id]; }
    int VLogInfo(const std::string&, const std::string& message, int) override
    {
        log.push_back(message);
        return 0;
    }
    // Registration keeps the pointer so that a test can call the listener itself. Unregistering
    // does not clear the slot, so a test must not use it after the listener is gone.
    int RegisterDeviceListUpdateListener(ZuvozaVuv3::IDeviceListUpdate* l) override { return keep(deviceList, l); }
    int UnRegisterDeviceListUpdateListener(ZuvozaVuv3::IDeviceListUpdate*) override { return 0; }
    int RegisterFocusUpdateListener(ZuvozaVuv3::IFocusUpdate* l) override { return keep(focus, l); }
    int UnRegisterFocusUpdateListener(ZuvozaVuv3::IFocusUpdate*) override { return 0; }
    int RegisterLangUpdateListener(ZuvozaVuv3::ILangUpdate* l) override { return keep(lang, l); }
    int UnRegisterLangUpdateListener(ZuvozaVuv3::ILangUpdate*) override { return 0; }
    int RegisterROIUpdateListener(ZuvozaVuv3::IROIDrawUpdate* l) override { return keep(roi, l); }
    int UnRegisterROIUpdateListener(ZuvozaVuv3::IROIDrawUpdate*) override { return 0; }
    int RegisterImageModeUpdateListener(ZuvozaVuv3::IImageModeUpdate* l) override { return keep(imageMode, l); }
    int UnRegisterImageModeUpdateListener(ZuvozaVuv3::IImageModeUpdate*) override { return 0; }
    int RegisterImportUpdateListener(ZuvozaVuv3::IImportUpdate* l) override { return keep(import, l); }
    int UnRegisterImportUpdateListener(ZuvozaVuv3::IImportUpdate*) override { return 0; }

    std::map<std::string, std::map<int, std::string>> cardInfo, cameraInfo;
    // Borrowed pointers: whoever fills this keeps the node maps alive while the service can be
    // asked for them.
    std::map<std::string, GenApi::INodeMap*> maps;
    std::map<int, std::string> settings;
    std::vector<std::string> written, log;
    struct Roi {
        std::string op, id;
        int left, top, right, bottom;
        // Lets a test compare a recorded region, or the whole list, with an expected one in a
        // single check.
        bool operator==(const Roi&) const = default;
    };
    std::vector<Roi> rois;
    bool drawAccepted = true;
    std::mutex grabMutex;
    std::string grabs; // started from worker threads
    ZuvozaVuv3::IDeviceListUpdate* deviceList = nullptr;
    ZuvozaVuv3::IFocusUpdate* focus = nullptr;
    ZuvozaVuv3::ILangUpdate* lang = nullptr;
    ZuvozaVuv3::IROIDrawUpdate* roi = nullptr;
    ZuvozaVuv3::IImageModeUpdate* imageMode = nullptr;
    ZuvozaVuv3::IImportUpdate* import = nullptr;

private:
    // Takes the slot by reference to overwrite the member itself. A second registration of the
    // same kind replaces the first.
    template <class T> int keep(T*& slot, T* l)
    {
        slot = l;
        return 0;
    }
};

} // namespace paramwnd_test
