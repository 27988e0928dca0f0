// Facade: listener registration and the notification-only functions.
#include "module_globals.h"
#include "viewerlogic/viewer_facade.h"

using viewerlogic::m_event;

namespace ZuvozaVuv3 {

// Each use defines a Register and an UnRegister function that hand the pointer to the m_event
// method of the same name and return its code unchanged. Name and Interface are separate arguments
// because they can differ: ROIUpdate, for example, goes with IROIDrawUpdate.
#define VIEWERLOGIC_FACADE_REGISTER(Name, Interface, Kind)                                                             \
    int Register##Name##Listener(Interface* listener)                                                                  \
    {                                                                                                                  \
        return m_event.Register##Name##Listener(listener);                                                             \
    }                                                                                                                  \
    int UnRegister##Name##Listener(Interface* listener)                                                                \
    {                                                                                                                  \
        return m_event.UnRegister##Name##Listener(listener);                                                           \
    }

// Lists whose facade pair takes only the pointer; the others follow below.
VIEWERLOGIC_FACADE_REGISTER(DeviceListUpdate, IDeviceListUpdate, )
VIEWERLOGIC_FACADE_REGISTER(FocusUpdate, IFocusUpdate, )
VIEWERLOGIC_FACADE_REGISTER(LayoutUpdate, ILayoutUpdate, )
VIEWERLOGIC_FACADE_REGISTER(ImageModeUpdate, IImageModeUpdate, )
VIEWERLOGIC_FACADE_REGISTER(SLImageShowModeUpdate, ISLImageShowModeUpdate, )
VIEWERLOGIC_FACADE_REGISTER(AcqStatisticUpdate, IAcqStatisticUpdate, )
VIEWERLOGIC_FACADE_REGISTER(ImportUpdate, IImportUpdate, )
VIEWERLOGIC_FACADE_REGISTER(LoggerUpdate, ILoggerUpdate, )
VIEWERLOGIC_FACADE_REGISTER(ROIUpdate, IROIDrawUpdate, )
VIEWERLOGIC_FACADE_REGISTER(CorrectionUpdate, ICorrectionUpdate, )
VIEWERLOGIC_FACADE_REGISTER(LangUpdate, ILangUpdate, )
VIEWERLOGIC_FACADE_REGISTER(CameraIdUpdate, ICameraIdUpdate, )
#undef VIEWERLOGIC_FACADE_REGISTER

int RegisterTLTypeUpdateListener(ITLTypeUpdate* listener)
{
    // Written out by hand because the macro would also spell the UnRegister name regularly, and
    // callers link against the other spelling.
    return m_event.RegisterTLTypeUpdateListener(listener);
}

// The exported name is spelled so.
int UnRegisterTLTypeUpdateListerner(ITLTypeUpdate* listener)
{
    // Only the exported name is irregular; the m_event method behind it has the regular spelling,
    // so the two must not be aligned by a blind rename.
    return m_event.UnRegisterTLTypeUpdateListener(listener);
}

// This list takes a key beside the pointer, so the macro's one-argument pair does not fit. The key
// arrives by value and is moved on, which spares a second copy.
int RegisterImageUpdateListener(std::string key, IImageUpdate* listener)
{
    return m_event.RegisterImageUpdateListener(std::move(key), listener);
}

int UnRegisterImageUpdateListener(std::string key, IImageUpdate* listener)
{
    return m_event.UnRegisterImageUpdateListener(std::move(key), listener);
}

// The two strings and the number go through unread and in this order. The card and camera variants
// have identical signatures, so the compiler cannot tell a mixed-up call from a right one.
int RegisterCardTimerNodeUpdateListener(std::string a, std::string b, int c, ITimerNodeUpdate* listener)
{
    return m_event.RegisterCardTimerNodeUpdateListener(std::move(a), std::move(b), c, listener);
}

int UnRegisterCardTimerNodeUpdateListener(std::string a, std::string b, int c, ITimerNodeUpdate* listener)
{
    return m_event.UnRegisterCardTimerNodeUpdateListener(std::move(a), std::move(b), c, listener);
}

int RegisterCameraTimerNodeUpdateListener(std::string a, std::string b, int c, ITimerNodeUpdate* listener)
{
    return m_event.RegisterCameraTimerNodeUpdateListener(std::move(a), std::move(b), c, listener);
}

int UnRegisterCameraTimerNodeUpdateListener(std::string a, std::string b, int c, ITimerNodeUpdate* listener)
{
    return m_event.UnRegisterCameraTimerNodeUpdateListener(std::move(a), std::move(b), c, listener);
}

// The mode is not stored here; it exists only in the notification. The 0 returned says that the
// call was made, not that a listener acted on it.
int SetSLImageShowMode(std::string cameraId, int showMode)
{
    m_event.NotifySLImageShowModeUpdateListener(std::move(cameraId), showMode);
    return 0;
}

void NotifyImportUpdate(std::string cameraId)
{
    m_event.NotifyImportUpdateListener(std::move(cameraId));
}

// The 0 after the rectangle tells listeners to draw; SetROIPos sends 1 and RomoveROI sends 2
// through the same notification. The function returns 0 in every case, so it tells nothing about
// the outcome.
int DrawROI(std::string cameraId, int left, int top, int right, int bottom, int& regionId, bool& result, int regionKind,
    int drawKind)
{
    m_event.NotifyROIUpdateListener(
        std::move(cameraId), left, top, right, bottom, 0, regionId, result, regionKind, drawKind);
    return 0;
}

// regionId is a copy here, unlike in DrawROI, so the caller's id cannot change. The local result
// only fills the notification's parameter and is dropped.
int SetROIPos(std::string cameraId, int regionId, int left, int top, int right, int bottom)
{
    bool result = false;
    m_event.NotifyROIUpdateListener(std::move(cameraId), left, top, right, bottom, 1, regionId, result, 0, 0);
    return 0;
}

int RomoveROI(std::string cameraId, int regionId)
{
    bool result = false;
    // Only the id matters for a removal, so zeros stand in for the rectangle and the two kinds.
    m_event.NotifyROIUpdateListener(std::move(cameraId), 0, 0, 0, 0, 2, regionId, result, 0, 0);
    return 0;
}

// The data pointer is passed on as it came, neither copied nor freed here, so it stays the
// caller's concern.
int NotifyCorrection(std::string cameraId, int kind, float value, void* data)
{
    m_event.NotifyCorrectionUpdateListener(std::move(cameraId), kind, value, data);
    return 0;
}

} // namespace ZuvozaVuv3
