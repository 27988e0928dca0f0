// The system's device services: the access layer, the steady clock, the OpenCV bridge beside the library.
#include "device_services.h"

#include "bridge_module.h"
#include "sdk_codes.h"

#include <mutex>

namespace LYXSDK::capi {
namespace {

// The attribute-file code is wired in here once it is part of the library; until then feature files
// are refused rather than reported as written.
class NoFeatureFiles final : public FeatureFileIo {
public:
    int Export(GenApi::INode*, const char*) override { return -1; }
    bool Readable(const char*) override { return false; }
    int Import(GenApi::INodeMap*, const char*) override { return -1; }
};

class CvBridge final : public BridgeFunctions {
public:
    LyxIVideoRecorder* Create() override { return Loaded() ? m_module.LyxCreateVideoRecorder() : nullptr; }
    void Release(LyxIVideoRecorder* recorder) override
    {
        if (Loaded()) {
            m_module.LyxReleaseVideoRecorder(recorder);
        }
    }
    unsigned int SaveImage(
        const char* path, std::uint32_t rows, std::uint32_t cols, std::int64_t pixelType, const void* data) override
    {
        if (!Loaded()) {
            return kNotSupported;
        }
        return static_cast<unsigned int>(m_module.LyxSaveImage(path, rows, cols, pixelType, data));
    }

private:
    bool Loaded()
    {
        std::call_once(m_once, [this] { m_loaded = m_module.Load(); });
        return m_loaded;
    }

    BridgeModule m_module { "cvbridge" };
    std::once_flag m_once;
    bool m_loaded = false;
};

} // namespace

DeviceServices& DeviceServices::System()
{
    static NoFeatureFiles files;
    static CvBridge bridge;
    static DeviceServices services { DeviceAccess::System(), lyx::Clock::steady(), files, bridge };
    return services;
}

} // namespace LYXSDK::capi
