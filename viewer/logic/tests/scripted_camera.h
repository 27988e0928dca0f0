// A connection with a chosen feature description, chunk frames, grab results and recorded Camera Link calls.
#pragma once

#include "fake_chunks.h"
#include "fake_devices.h"
#include "utilities.h"

#include <GenApi/GenApi.h>
#include <RODIDEZORI/interfaces.h>
#include <deque>
#include <functional>
#include <initializer_list>
#include <lyx/clock.h>
#include <mutex>
#include <string>
#include <vector>

namespace viewerlogic::testing {

// A node map made of the given feature elements.
class FeatureXml final : public RODIDEZORI::IXml {
public:
    // The given elements follow Width inside the description, so they must not define Width again.
    // Root lists Width alone; the others are found by name, not through the category tree.
    explicit FeatureXml(const std::string& features)
        : m_content(R"(<?xml version="1.0" encoding="utf-8"?>
<RegisterDescription ModelName="Fake" VendorName="Lyx" StandardNameSpace="None"
    SchemaMajorVersion="1" SchemaMinorVersion="1" SchemaSubMinorVersion="0"
    MajorVersion="1" MinorVersion="0" SubMinorVersion="0"
    ProductGuid="11111111-2222-3333-4444-555555555555" VersionGuid="11111111-2222-3333-4444-666666666666"
    xmlns="http://www.genicam.org/GenApi/Version_1_1">
  <Category Name="Root"><pFeature>Width</pFeature></Category>
  <Integer Name="Width"><Value>640</Value></Integer>
)" + features
            + "</RegisterDescription>\n")
    {
        m_map._LoadXMLFromString(m_content.c_str());
    }
    std::string GetFileName() override { return "features.xml"; }
    std::string GetFileSuffix() override { return "xml"; }
    std::string GetFileContent() override { return m_content; }
    // The map belongs to m_map, so the pointer is good only while this object lives.
    GenApi::INodeMap* GetNodeMap() override { return m_map._Ptr; }

private:
    std::string m_content;
    GenApi::CNodeMapRef m_map;
};

// Sets no minimum or maximum; a test that needs limits writes the element out itself, as
// kAcquisitionFeatures does.
inline std::string IntegerFeature(const std::string& name, long long value)
{
    return "<Integer Name=\"" + name + "\"><Value>" + std::to_string(value) + "</Value></Integer>\n";
}

// An enumeration of the given entries, numbered in order, set to `current`.
inline std::string EnumFeature(const std::string& name, std::initializer_list<const char*> entries, int current)
{
    // Here `current` is an entry's number, not its name: EnumFeature("Mode", { "Off", "On" }, 1)
    // numbers Off 0 and On 1 and selects On.
    std::string text = "<Enumeration Name=\"" + name + "\">\n";
    int value = 0;
    for (const char* entry : entries) {
        text += "  <EnumEntry Name=\"" + std::string(entry) + "\"><Value>" + std::to_string(value++)
            + "</Value></EnumEntry>\n";
    }
    return text + "  <Value>" + std::to_string(current) + "</Value>\n</Enumeration>\n";
}

// The stream of a FakeCamera (its budget, ids and clock steps), with each frame replaced by a chunk frame.
class ScriptedCamera final : public RODIDEZORI::ICamera {
public:
    // Two ledgers keep the counts apart: the inner stream's frames go to m_streamLedger, the chunk
    // frames handed to the caller go to the ledger passed in. That ledger and the clock must
    // outlive the camera.
    ScriptedCamera(lyx::ManualClock& clock, FrameLedger& ledger, const std::string& remoteFeatures,
        const std::string& deviceFeatures = "")
        : stream(clock, m_streamLedger)
        , m_ledger(ledger)
        , m_remote(remoteFeatures)
        , m_device(deviceFeatures)
    {
    }
    // Checks that each inner frame went back to the stream, whatever the test did with its chunk
    // frames.
    ~ScriptedCamera() { EXPECT_EQ(m_streamLedger.released.load(), m_streamLedger.made.load()); }

    int Open(RODIDEZORI::DEVICE_OPEN_MODE mode) override { return stream.Open(mode); }
    void Close() override { stream.Close(); }
    bool IsOpen() override { return stream.IsOpen(); }
    bool IsOnline() override { return stream.IsOnline(); }
    void SetAnnounceBufCount(std::uint64_t count) override { stream.SetAnnounceBufCount(count); }
    std::uint64_t GetAnnounceBufCount() override { return stream.GetAnnounceBufCount(); }
    int StartGrab(RODIDEZORI::GRAB_STRATEGY strategy, std::uint64_t limit) override
    {
        return stream.StartGrab(strategy, limit);
    }
    void StopGrab() override
    {
        // Recorded before the stream stops, so the call is already visible while the stop is still
        // under way.
        Record("StopGrab");
        stream.StopGrab();
    }
    bool IsGrabbing() override { return stream.IsGrabbing(); }
    // Takes a frame from the inner stream for its id and timing, gives it back at once, and hands
    // out a chunk frame with the same id.
    int GrabImage(RODIDEZORI::IImage** image, std::uint64_t timeoutMs) override
    {
        RODIDEZORI::IImage* inner = nullptr;
        int result = stream.GrabImage(&inner, timeoutMs);
        *image = nullptr;
        // Without a frame the stream's own result goes back with a null image, and neither
        // callback runs.
        if (inner == nullptr) {
            return result;
        }
        // The id has to be read before Release, after which the stream may reuse the frame.
        const std::uint64_t id = inner->GetImageFrameId();
        inner->Release();
        std::lock_guard<std::mutex> lock(m_mutex);
        // chunkLengths runs with m_mutex held, as does resultFor below, so neither may call Calls
        // or StopGrab on this camera: the mutex is not recursive.
        m_frames.emplace_back(m_ledger, id, chunkLengths(id));
        *image = &m_frames.back();
        // Replaces the stream's result, so a test can pair a frame with an error: if resultFor
        // gives -1 for id 3, the caller gets frame 3 and -1 together.
        return resultFor(id);
    }
    void ClearImageBuffer() override { }
    RODIDEZORI::ICameraInfo* GetCameraInfo() override { return stream.GetCameraInfo(); }
    RODIDEZORI::IXml* GetTLXml() override { return nullptr; }
    RODIDEZORI::IXml* GetIFXml() override { return nullptr; }
    // Clearing hasDevice makes the connection look as if it had no device description; hasRemote
    // does the same for the remote one.
    RODIDEZORI::IXml* GetDEVXml() override { return hasDevice ? &m_device : nullptr; }
    RODIDEZORI::IXml* GetRMXml() override { return hasRemote ? &m_remote : nullptr; }
    RODIDEZORI::IXml* GetDSXml() override { return nullptr; }
    bool IsCLCamOnline() override { return false; }
    int SetCLParam(const char* protocol, const char* port) override
    {
        // A null argument is written as "null", since building a string from a null pointer is
        // undefined: a null protocol with port "A" records "SetCLParam(null, A)".
        Record("SetCLParam(" + std::string(protocol != nullptr ? protocol : "null") + ", "
            + std::string(port != nullptr ? port : "null") + ")");
        return clParamResult;
    }
    // Reports success but keeps nothing, so the notify object is never called.
    int RegisterNotify(RODIDEZORI::NOTIFY_SRC, RODIDEZORI::NOTIFY_TYPE, RODIDEZORI::INotify*) override { return 0; }
    void RegisterEventListener(RODIDEZORI::IEvent*) override { }
    // Passed to the stream only; this object is not deleted here and stays with whoever created
    // it.
    void Release() override { stream.Release(); }

    std::vector<std::string> Calls()
    {
        // Returns a copy made under the lock, so a test can read the calls while another thread
        // records more.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    // The remote feature's value as the camera would read it; empty when unreadable.
    std::string Feature(const std::string& name)
    {
        std::string value;
        std::string message;
        // Reads m_remote directly, so it works even with hasRemote cleared. The error text is
        // dropped.
        Utilities::GetNodeValue(m_remote.GetNodeMap(), name, value, message);
        return value;
    }

    FrameLedger m_streamLedger; // frames of the inner stream, given back at once
    // Declared after m_streamLedger because it is constructed with that ledger and must be
    // destroyed before it. Tests set its budget and intervals directly.
    FakeCamera stream;
    bool hasRemote = true;
    bool hasDevice = true;
    int clParamResult = 0;
    // Asked once per delivered frame, with the frame's id; the default gives an empty list.
    std::function<std::vector<std::size_t>(std::uint64_t id)> chunkLengths
        = [](std::uint64_t) { return std::vector<std::size_t> {}; };
    std::function<int(std::uint64_t id)> resultFor = [](std::uint64_t) { return 0; };

private:
    void Record(const std::string& call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(call);
    }

    FrameLedger& m_ledger;
    std::mutex m_mutex;
    // Frames stay here until the camera is destroyed, and the deque keeps their addresses while it
    // grows, so a caller may hold several at once but none beyond the camera's life.
    std::deque<ChunkImage> m_frames;
    std::vector<std::string> m_calls;
    FeatureXml m_remote;
    FeatureXml m_device;
};

} // namespace viewerlogic::testing
