// BridgeModule: the OpenCV bridge's recorder and image-saving functions, loaded at run time from beside the SDK.
#pragma once

#include <cstdint>
#include <cvbridge/LyxCvBridge.h>
#include <memory>
#include <string>

namespace LYXSDK {

class BridgeModule {
public:
    explicit BridgeModule(std::string moduleName);
    virtual ~BridgeModule();
    BridgeModule(const BridgeModule&) = delete;
    BridgeModule& operator=(const BridgeModule&) = delete;

    // False for an empty name, a library already loaded, no file, a failed open or a missing function.
    bool Load();
    void Release();

    std::string GetModuleName() const { return m_moduleName; }
    // The SDK library's own folder with a trailing "/".
    static std::string GetModulePath();
    static std::string GetLibraryFileName(const std::string& name);

    // Only after a successful Load.
    LyxIVideoRecorder* LyxCreateVideoRecorder();
    void LyxReleaseVideoRecorder(LyxIVideoRecorder* recorder);
    int LyxSaveImage(
        const char* path, std::uint32_t rows, std::uint32_t cols, std::int64_t pixelType, const void* data);

private:
    struct Closer {
        void operator()(void* handle) const;
    };

    std::string m_moduleName;
    std::unique_ptr<void, Closer> m_library;
    decltype(&::LyxCreateVideoRecorder) m_create = nullptr;
    decltype(&::LyxReleaseVideoRecorder) m_release = nullptr;
    decltype(&::LyxSaveImage) m_save = nullptr;
};

} // namespace LYXSDK
