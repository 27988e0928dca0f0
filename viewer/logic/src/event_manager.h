// The listener registry: one list per listener interface, notified on the notifier's thread.
#pragma once

#include "listener_list.h"
#include "viewerlogic/listener_interfaces.h"

#include <string>
#include <vector>

namespace viewerlogic {

// (list name, interface, list kind) in declaration order, which is also the order of ClearAll.
#define VIEWERLOGIC_LISTENER_LISTS(X)                                                                                  \
    X(TLTypeUpdate, ZuvozaVuv3::ITLTypeUpdate, ListenerList)                                                           \
    X(DeviceListUpdate, ZuvozaVuv3::IDeviceListUpdate, ListenerList)                                                   \
    X(FocusUpdate, ZuvozaVuv3::IFocusUpdate, ListenerList)                                                             \
    X(LayoutUpdate, ZuvozaVuv3::ILayoutUpdate, ListenerList)                                                           \
    X(ImageUpdate, ZuvozaVuv3::IImageUpdate, UnlockedListenerList)                                                     \
    X(ImageModeUpdate, ZuvozaVuv3::IImageModeUpdate, ListenerList)                                                     \
    X(SLImageShowModeUpdate, ZuvozaVuv3::ISLImageShowModeUpdate, ListenerList)                                         \
    X(AcqStatisticUpdate, ZuvozaVuv3::IAcqStatisticUpdate, UnlockedListenerList)                                       \
    X(CardTimerNodeUpdate, ZuvozaVuv3::ITimerNodeUpdate, ListenerList)                                                 \
    X(CameraTimerNodeUpdate, ZuvozaVuv3::ITimerNodeUpdate, ListenerList)                                               \
    X(ImportUpdate, ZuvozaVuv3::IImportUpdate, ListenerList)                                                           \
    X(LoggerUpdate, ZuvozaVuv3::ILoggerUpdate, ListenerList)                                                           \
    X(ROIUpdate, ZuvozaVuv3::IROIDrawUpdate, ListenerList)                                                             \
    X(CorrectionUpdate, ZuvozaVuv3::ICorrectionUpdate, ListenerList)                                                   \
    X(LangUpdate, ZuvozaVuv3::ILangUpdate, ListenerList)                                                               \
    X(CameraIdUpdate, ZuvozaVuv3::ICameraIdUpdate, ListenerList)

// Keeps one listener list per event and offers a register, an unregister and a notify call for
// each. The table above drives the repeated parts: it is expanded once for the register pairs,
// once for the list members and once in ClearAll, so a new row reaches all three together. The
// notify methods are written by hand because their arguments differ, so a new row also needs one
// of those. Listeners are passed as raw pointers and must stay alive until they are unregistered
// or the lists are cleared.
class EventManager {
public:
    // Register<Name>Listener / UnRegister<Name>Listener: 0, or -1 for a null listener.
#define VIEWERLOGIC_REGISTER_OPS(Name, Interface, Kind)                                                                \
    int Register##Name##Listener(Interface* listener)                                                                  \
    {                                                                                                                  \
        return m_##Name.Register(listener);                                                                            \
    }                                                                                                                  \
    int UnRegister##Name##Listener(Interface* listener)                                                                \
    {                                                                                                                  \
        return m_##Name.UnRegister(listener);                                                                          \
    }
    // The row FocusUpdate, for example, yields RegisterFocusUpdateListener and
    // UnRegisterFocusUpdateListener, both working on m_FocusUpdate. The list kind is not used in
    // this expansion.
    VIEWERLOGIC_LISTENER_LISTS(VIEWERLOGIC_REGISTER_OPS)
#undef VIEWERLOGIC_REGISTER_OPS

    // The image key and the timer-node texts are accepted and ignored.
    int RegisterImageUpdateListener(std::string key, ZuvozaVuv3::IImageUpdate* listener);
    // An overload beside the one-argument form from the table; the number of arguments decides
    // which is called, and both end in the same list.
    int UnRegisterImageUpdateListener(std::string key, ZuvozaVuv3::IImageUpdate* listener);
    // The four timer-node forms take two texts and a number before the listener, and their
    // parameters are left unnamed because none of them is read.
    int RegisterCardTimerNodeUpdateListener(std::string, std::string, int, ZuvozaVuv3::ITimerNodeUpdate* listener);
    int UnRegisterCardTimerNodeUpdateListener(std::string, std::string, int, ZuvozaVuv3::ITimerNodeUpdate* listener);
    int RegisterCameraTimerNodeUpdateListener(std::string, std::string, int, ZuvozaVuv3::ITimerNodeUpdate* listener);
    int UnRegisterCameraTimerNodeUpdateListener(std::string, std::string, int, ZuvozaVuv3::ITimerNodeUpdate* listener);

    // From here on, each notify method must match the arguments that its interface's list passes
    // on; a mismatch shows up when the source file is compiled.
    void NotifyTLTypeUpdateListener(unsigned long long mask);
    // Texts and lists are taken by value throughout, so a caller may pass temporaries or change
    // its own copies at once.
    void NotifyDeviceListUpdateListener(
        int source, std::vector<std::string> cardIds, std::vector<std::string> cameraIds);
    void NotifyFocusUpdateListener(ZuvozaVuv3::FOCUS_TYPE type, std::string id);
    void NotifyLayoutUpdateListener(ZuvozaVuv3::LAYOUT_TYPE layout);
    // The frame travels as void*, so this header needs no include from the camera layer; only the
    // source file casts it back.
    void NotifyImageUpdateListener(std::string cameraId, void* frame, int mode, int scaler);
    void NotifyImageModeUpdateListener(std::string cameraId, int mode);
    void NotifySLImageShowModeUpdateListener(std::string cameraId, int showMode);
    void NotifyAcqStatisticUpdateListener(std::string cameraId, bool displayItem);
    // The three texts go out in the order given, and the card and camera variants differ only in
    // the list they reach.
    void NotifyCardTimerNodeUpdateListener(std::string first, std::string second, std::string third);
    void NotifyCameraTimerNodeUpdateListener(std::string first, std::string second, std::string third);
    void NotifyImportUpdateListener(std::string cameraId);
    void NotifyLoggerUpdateListener(std::string source, std::string level, std::string message);
    // The one notification with reference parameters: a caller that needs the region id or the
    // result reads them after the call returns.
    void NotifyROIUpdateListener(std::string cameraId, int left, int top, int right, int bottom, int operation,
        int& regionId, bool& result, int regionKind, int drawKind);
    void NotifyCorrectionUpdateListener(std::string cameraId, int kind, float value, void* data);
    void NotifyLangUpdateListener(std::string language);
    // Both ids are sent, so a listener can find what it keeps under the old one and move it to the
    // new one.
    void NotifyCameraIdUpdateListener(std::string oldId, std::string newId);

    // Empties every list, in declaration order.
    void ClearAll();

private:
// The third column picks the list template: the row ImageUpdate gives
// UnlockedListenerList<ZuvozaVuv3::IImageUpdate> m_ImageUpdate, while most rows use ListenerList.
#define VIEWERLOGIC_LIST_MEMBER(Name, Interface, Kind) Kind<Interface> m_##Name;
    // The members stand in table order, so they are constructed in that order and destroyed in
    // reverse.
    VIEWERLOGIC_LISTENER_LISTS(VIEWERLOGIC_LIST_MEMBER)
#undef VIEWERLOGIC_LIST_MEMBER
};

} // namespace viewerlogic
