// The listener registry's notifications and the register forms that take ignored keys.
#include "event_manager.h"

#include <RODIDEZORI/interfaces.h>

namespace viewerlogic {

// Hands every event to the one list that belongs to it, on the thread that raised it. The register
// forms here drop their extra arguments and use the same lists as the short forms in the header,
// so a listener added through one form can be removed through the other. Only the image event
// looks at what the list answers, because somebody has to release the frame.
int EventManager::RegisterImageUpdateListener(std::string, ZuvozaVuv3::IImageUpdate* listener)
{
    return m_ImageUpdate.Register(listener);
}

int EventManager::UnRegisterImageUpdateListener(std::string, ZuvozaVuv3::IImageUpdate* listener)
{
    return m_ImageUpdate.UnRegister(listener);
}

// The texts and the number select nothing: the listener hears the timer-node events of all cards.
int EventManager::RegisterCardTimerNodeUpdateListener(
    std::string, std::string, int, ZuvozaVuv3::ITimerNodeUpdate* listener)
{
    return m_CardTimerNodeUpdate.Register(listener);
}

int EventManager::UnRegisterCardTimerNodeUpdateListener(
    std::string, std::string, int, ZuvozaVuv3::ITimerNodeUpdate* listener)
{
    return m_CardTimerNodeUpdate.UnRegister(listener);
}

// Cards and cameras share the interface but not the list, so an object that wants both kinds of
// event registers twice.
int EventManager::RegisterCameraTimerNodeUpdateListener(
    std::string, std::string, int, ZuvozaVuv3::ITimerNodeUpdate* listener)
{
    return m_CameraTimerNodeUpdate.Register(listener);
}

int EventManager::UnRegisterCameraTimerNodeUpdateListener(
    std::string, std::string, int, ZuvozaVuv3::ITimerNodeUpdate* listener)
{
    return m_CameraTimerNodeUpdate.UnRegister(listener);
}

void EventManager::NotifyTLTypeUpdateListener(unsigned long long mask)
{
    m_TLTypeUpdate.Notify(mask);
}

// The id lists are this call's own copies, so a change in the device registry meanwhile does not
// alter what is being reported.
void EventManager::NotifyDeviceListUpdateListener(
    int source, std::vector<std::string> cardIds, std::vector<std::string> cameraIds)
{
    m_DeviceListUpdate.Notify(source, cardIds, cameraIds);
}

void EventManager::NotifyFocusUpdateListener(ZuvozaVuv3::FOCUS_TYPE type, std::string id)
{
    m_FocusUpdate.Notify(type, id);
}

void EventManager::NotifyLayoutUpdateListener(ZuvozaVuv3::LAYOUT_TYPE layout)
{
    m_LayoutUpdate.Notify(layout);
}

// The frame is given away here: the caller must not use it afterwards, since it may already have
// been released.
void EventManager::NotifyImageUpdateListener(std::string cameraId, void* frame, int mode, int scaler)
{
    // A listener takes the frame and releases it; without one nobody would, and its buffer would be lost to
    // the stream (frames come from the cameras' deliver threads, as the layer's images).
    if (m_ImageUpdate.Notify(cameraId, frame, mode, scaler) == 0 && frame != nullptr) {
        // The cast back from void* adjusts nothing, so the frame must have been an IImage pointer
        // when it was passed in.
        static_cast<RODIDEZORI::IImage*>(frame)->Release();
    }
}

void EventManager::NotifyImageModeUpdateListener(std::string cameraId, int mode)
{
    m_ImageModeUpdate.Notify(cameraId, mode);
}

void EventManager::NotifySLImageShowModeUpdateListener(std::string cameraId, int showMode)
{
    m_SLImageShowModeUpdate.Notify(cameraId, showMode);
}

void EventManager::NotifyAcqStatisticUpdateListener(std::string cameraId, bool displayItem)
{
    m_AcqStatisticUpdate.Notify(cameraId, displayItem);
}

void EventManager::NotifyCardTimerNodeUpdateListener(std::string first, std::string second, std::string third)
{
    m_CardTimerNodeUpdate.Notify(first, second, third);
}

void EventManager::NotifyCameraTimerNodeUpdateListener(std::string first, std::string second, std::string third)
{
    m_CameraTimerNodeUpdate.Notify(first, second, third);
}

void EventManager::NotifyImportUpdateListener(std::string cameraId)
{
    m_ImportUpdate.Notify(cameraId);
}

void EventManager::NotifyLoggerUpdateListener(std::string source, std::string level, std::string message)
{
    m_LoggerUpdate.Notify(source, level, message);
}

// regionId and result are references that carry an answer back. With no listener registered they
// keep the caller's values, so the caller must set both before the call.
void EventManager::NotifyROIUpdateListener(std::string cameraId, int left, int top, int right, int bottom,
    int operation, int& regionId, bool& result, int regionKind, int drawKind)
{
    m_ROIUpdate.Notify(cameraId, left, top, right, bottom, operation, regionId, result, regionKind, drawKind);
}

// The data pointer is only passed along; it is neither copied nor freed here.
void EventManager::NotifyCorrectionUpdateListener(std::string cameraId, int kind, float value, void* data)
{
    m_CorrectionUpdate.Notify(cameraId, kind, value, data);
}

void EventManager::NotifyLangUpdateListener(std::string language)
{
    m_LangUpdate.Notify(language);
}

void EventManager::NotifyCameraIdUpdateListener(std::string oldId, std::string newId)
{
    m_CameraIdUpdate.Notify(oldId, newId);
}

// Only the lists are emptied. The registry itself stays usable, and listeners can register again
// afterwards.
void EventManager::ClearAll()
{
// The list name is pasted behind m_, so the row FocusUpdate becomes m_FocusUpdate.Clear();
#define VIEWERLOGIC_CLEAR_LIST(Name, Interface, Kind) m_##Name.Clear();
    VIEWERLOGIC_LISTENER_LISTS(VIEWERLOGIC_CLEAR_LIST)
#undef VIEWERLOGIC_CLEAR_LIST
}

} // namespace viewerlogic
