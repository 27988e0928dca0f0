// The system's device services: the access layer, the steady clock, attribute files, the OpenCV bridge.
#include "device_services.h"

#include "attribute_files.h"
#include "bridge_module.h"
#include "sdk_codes.h"

#include <mutex>

namespace LYXSDK::capi {
namespace {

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
    static AttributeFiles files;
    static CvBridge bridge;
    static DeviceServices services { DeviceAccess::System(), lyx::Clock::steady(), files, bridge };
    return services;
}

} // namespace LYXSDK::capi
