// What a C API device object needs besides its camera: access layer, clock, feature files, OpenCV bridge.
#pragma once

#include "device_access.h"

#include <GenApi/GenApi.h>
#include <cvbridge/LyxCvBridge.h>
#include <lyx/clock.h>

namespace LYXSDK::capi {

// Writes and applies attribute files (.camcfg) of a node map.
class FeatureFileIo {
public:
    virtual ~FeatureFileIo() = default;
    // Writes the tree under `start` to `path`; 0 when the file was written.
    virtual int Export(GenApi::INode* start, const char* path) = 0;
    // Reads `path`; false when it holds no feature tree (missing, unreadable or without nodes).
    virtual bool Readable(const char* path) = 0;
    // Applies the file to the node map; 0 when every feature was applied.
    virtual int Import(GenApi::INodeMap* map, const char* path) = 0;
};

// The OpenCV bridge: video recorders and image files.
class BridgeFunctions {
public:
    virtual ~BridgeFunctions() = default;
    // Null when the bridge is not available.
    virtual LyxIVideoRecorder* Create() = 0;
    virtual void Release(LyxIVideoRecorder* recorder) = 0;
    // The bridge's LyxSaveImage codes.
    virtual unsigned int SaveImage(
        const char* path, std::uint32_t rows, std::uint32_t cols, std::int64_t pixelType, const void* data)
        = 0;
};

struct DeviceServices {
    DeviceAccess& access;
    lyx::Clock& clock;
    FeatureFileIo& files;
    BridgeFunctions& bridge;

    // The access layer, the steady clock, the attribute-file code and the bridge beside the library.
    static DeviceServices& System();
};

} // namespace LYXSDK::capi
