// The fifteen listener interfaces through which the viewer logic tells the GUI what changed.
#pragma once

#include "viewerlogic/viewer_types.h"

#include <string>
#include <vector>

// Each interface has exactly one pure OnUpdate. The logic never deletes a listener, so the
// destructors are protected and not virtual: nobody deletes a listener through these bases.
namespace ZuvozaVuv3 {

class ITLTypeUpdate {
public:
    virtual void OnUpdate(unsigned long long mask) = 0;

protected:
    ~ITLTypeUpdate() = default;
};

// source 0: the full lists after a discovery pass; source 1: one card and one camera changed.
class IDeviceListUpdate {
public:
    virtual void OnUpdate(int source, std::vector<std::string> cardIds, std::vector<std::string> cameraIds) = 0;

protected:
    ~IDeviceListUpdate() = default;
};

class IFocusUpdate {
public:
    virtual void OnUpdate(FOCUS_TYPE type, std::string id) = 0;

protected:
    ~IFocusUpdate() = default;
};

class ILayoutUpdate {
public:
    virtual void OnUpdate(LAYOUT_TYPE layout) = 0;

protected:
    ~ILayoutUpdate() = default;
};

// frame is a RODIDEZORI::IImage* whose ownership passes to the listener; null ends a stream.
class IImageUpdate {
public:
    virtual void OnUpdate(std::string cameraId, void* frame, int mode, int scaler) = 0;

protected:
    ~IImageUpdate() = default;
};

class IImageModeUpdate {
public:
    virtual void OnUpdate(std::string cameraId, int mode) = 0;

protected:
    ~IImageModeUpdate() = default;
};

class ISLImageShowModeUpdate {
public:
    virtual void OnUpdate(std::string cameraId, int showMode) = 0;

protected:
    ~ISLImageShowModeUpdate() = default;
};

// displayItem false: acquisition statistics changed; true: a display item was set.
class IAcqStatisticUpdate {
public:
    virtual void OnUpdate(std::string cameraId, bool displayItem) = 0;

protected:
    ~IAcqStatisticUpdate() = default;
};

class ITimerNodeUpdate {
public:
    virtual void OnUpdate(std::string first, std::string second, std::string third) = 0;

protected:
    ~ITimerNodeUpdate() = default;
};

class IImportUpdate {
public:
    virtual void OnUpdate(std::string cameraId) = 0;

protected:
    ~IImportUpdate() = default;
};

// level is "Debug", "Info", "Warning", "Error" or "Deadly".
class ILoggerUpdate {
public:
    virtual void OnUpdate(std::string source, std::string level, std::string& message) = 0;

protected:
    ~ILoggerUpdate() = default;
};

// operation 0 draw, 1 move, 2 remove; the listener answers through regionId and result.
class IROIDrawUpdate {
public:
    virtual void OnUpdate(std::string cameraId, int left, int top, int right, int bottom, int operation, int& regionId,
        bool& result, int regionKind, int drawKind)
        = 0;

protected:
    ~IROIDrawUpdate() = default;
};

class ICorrectionUpdate {
public:
    virtual void OnUpdate(std::string cameraId, int kind, float value, void* data) = 0;

protected:
    ~ICorrectionUpdate() = default;
};

class ILangUpdate {
public:
    virtual void OnUpdate(std::string language) = 0;

protected:
    ~ILangUpdate() = default;
};

class ICameraIdUpdate {
public:
    virtual void OnUpdate(std::string& oldId, std::string& newId) = 0;

protected:
    ~ICameraIdUpdate() = default;
};

} // namespace ZuvozaVuv3
