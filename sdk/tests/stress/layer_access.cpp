// The stress tests' registry over the camera layer copy, and the frame feeder.
#include "layer_access.h"

#include "c_global.h"

#include <cstring>

namespace sdkstress {
namespace {

class NoFiles final : public LYXSDK::capi::FeatureFileIo {
public:
    int Export(GenApi::INode*, const char*) override { return -1; }
    bool Readable(const char*) override { return false; }
    int Import(GenApi::INodeMap*, const char*) override { return -1; }
};

class NoBridge final : public LYXSDK::capi::BridgeFunctions {
public:
    LyxIVideoRecorder* Create() override { return nullptr; }
    void Release(LyxIVideoRecorder*) override { }
    unsigned int SaveImage(const char*, std::uint32_t, std::uint32_t, std::int64_t, const void*) override { return 1; }
};

// Function-local statics are built on first use, so the global at the end of the file can call
// this during static initialisation. The two stubs come before the services and so outlive them.
LYXSDK::capi::DeviceServices& Services()
{
    static NoFiles files;
    static NoBridge bridge;
    static LYXSDK::capi::DeviceServices services { Access(), lyx::Clock::steady(), files, bridge };
    return services;
}

} // namespace

LayerAccess& Access()
{
    static LayerAccess access;
    return access;
}

void LayerDevice::SetUp()
{
    CameraFixture::SetUp();
    remote.width = 64;
    remote.height = 8;
    // One byte per Mono8 pixel: 64 x 8 = 512.
    remote.payloadSize = 512;
    // The camera is made here only to install the descriptions and start the layer; the handles make their own.
    ASSERT_NE(Camera(), nullptr);
    camera->Release();
    camera = nullptr;
    Access().api = &folder.api();
    m_feeder = std::thread([this] {
        std::uint64_t id = 0;
        while (m_feeding) {
            // The id rises even when delivery is refused, so a refused frame leaves a gap: if 5 is
            // refused, the next try is 6.
            if (!producer->deliver(*device, MonoFrame(64, 8, ++id))) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
    });
}

void LayerDevice::TearDown()
{
    // Cleared before the join, as the feeder's loop ends on nothing else.
    m_feeding = false;
    // Not joinable when the camera assertion ended SetUp before the thread began; TearDown still
    // runs then.
    if (m_feeder.joinable()) {
        m_feeder.join();
    }
    Access().api = nullptr;
}

void* LayerDevice::Create()
{
    _LYX_DEVICE_INFO_ record {};
    record.tlType = LyxCamTL_GigE;
    record.devType = LyxCamDev_2D;
    std::strcpy(record.info.gigeInfo.serialNumber, "SN1");
    void* handle = nullptr;
    // EXPECT, as ASSERT returns no value and cannot compile in a function that returns a pointer.
    EXPECT_EQ(LyxCam_CreateDevice(&handle, &record), 0u);
    return handle;
}

} // namespace sdkstress

LYXSDK::capi::CGlobal LYXSDK::capi::global { sdkstress::Services() };
