// The viewer logic's service functions: the only way the GUI libraries reach the logic.
#pragma once

#include "viewerlogic/listener_interfaces.h"
#include "viewerlogic/viewer_types.h"
#include "viewerlogic_export.h"

#include <list>
#include <string>
#include <vector>

namespace GenApi_3_4 {
struct INodeMap;
}
namespace RODIDEZORI {
class IXml;
}

namespace ZuvozaVuv3 {

// Start and end of the library: Init once before any device call (0, or -1 without a device
// manager), UnInit once at the end (0): listeners dropped, devices closed, settings saved (-30 when
// Configuration.ini could not be written; the rest is done all the same).
VIEWERLOGIC_EXPORT int Init();
VIEWERLOGIC_EXPORT int UnInit();

// Discovery and the transport-layer mask. Without a device manager the mask reads all ones.
VIEWERLOGIC_EXPORT int RefreshCameraList(int mask);
VIEWERLOGIC_EXPORT unsigned long long GetTLTypeList();
VIEWERLOGIC_EXPORT int SetTLTypeList(unsigned long long mask);
VIEWERLOGIC_EXPORT int GetCLProtocolsAndSerials(std::list<std::string>& protocols, std::list<std::string>& serials);

// Device information as text; empty text (or -1) without a device manager or for an unknown id.
VIEWERLOGIC_EXPORT std::string GetCardInfo(std::string cardId, CARD_INFO item);
VIEWERLOGIC_EXPORT std::string GetCameraInfo(std::string cameraId, CAM_INFO item);
VIEWERLOGIC_EXPORT int SetCameraInfo(std::string cameraId, CAM_INFO item, const std::string& value);
VIEWERLOGIC_EXPORT std::vector<std::string> GetOpenedCameraIds();
VIEWERLOGIC_EXPORT std::vector<std::string> GetOpenedCardIds();

// Opening, acquisition and closing: 0, or a negative code (-1 for an unknown id). A close that could not
// write the camera's settings file has closed the camera and gives -30.
VIEWERLOGIC_EXPORT int OpenCamera(std::string cameraId);
VIEWERLOGIC_EXPORT int CloseCamera(std::string cameraId);
VIEWERLOGIC_EXPORT int StartGrab(std::string cameraId);
VIEWERLOGIC_EXPORT int StopGrab(std::string cameraId);
VIEWERLOGIC_EXPORT int OpenCard(std::string cardId);
VIEWERLOGIC_EXPORT int CloseCard(std::string cardId);
VIEWERLOGIC_EXPORT int OpenCLCamera(std::string cameraId, std::string protocol, std::string serialPort);
VIEWERLOGIC_EXPORT int CloseCLCamera(std::string cameraId);

// Focus (always 0), image and show modes, identity and firmware.
VIEWERLOGIC_EXPORT int SetFocus(FOCUS_TYPE type, std::string id);
VIEWERLOGIC_EXPORT int SetCameraImageMode(std::string cameraId, int mode, bool notify);
VIEWERLOGIC_EXPORT int GetCameraImageMode(std::string cameraId);
VIEWERLOGIC_EXPORT int GetSLImageShowMode(std::string cameraId);
// 0; -4 when the camera answers at the new address but could not store it; another negative code on failure.
VIEWERLOGIC_EXPORT int ModifyCameraIp(
    std::string cameraId, const std::string& ip, const std::string& mask, const std::string& gateway, bool persistent);
VIEWERLOGIC_EXPORT int ModifyCameraId(std::string cameraId, std::string userName);
VIEWERLOGIC_EXPORT int FirmwareUpgrade(std::string cameraId, std::string file, int* progress, bool* finished);

// Features as text and the borrowed description files and node maps (valid while the device is open).
VIEWERLOGIC_EXPORT int GetCardNodeValue(std::string cardId, std::string name, std::string& value);
VIEWERLOGIC_EXPORT int SetCardNodeValue(std::string cardId, std::string name, std::string value);
VIEWERLOGIC_EXPORT int GetCameraNodeValue(std::string cameraId, std::string name, std::string& value);
VIEWERLOGIC_EXPORT int SetCameraNodeValue(std::string cameraId, std::string name, std::string value);
VIEWERLOGIC_EXPORT RODIDEZORI::IXml* GetAttrLayoutXML(FOCUS_TYPE type, std::string id);
VIEWERLOGIC_EXPORT GenApi_3_4::INodeMap* GetAttrNodeMap(FOCUS_TYPE type, std::string id, NodeMapType which);

// Listener registration: 0, or -1 for a null listener. Usable before Init.
VIEWERLOGIC_EXPORT int RegisterTLTypeUpdateListener(ITLTypeUpdate* listener);
VIEWERLOGIC_EXPORT int UnRegisterTLTypeUpdateListerner(ITLTypeUpdate* listener);
VIEWERLOGIC_EXPORT int RegisterDeviceListUpdateListener(IDeviceListUpdate* listener);
VIEWERLOGIC_EXPORT int UnRegisterDeviceListUpdateListener(IDeviceListUpdate* listener);
VIEWERLOGIC_EXPORT int RegisterFocusUpdateListener(IFocusUpdate* listener);
VIEWERLOGIC_EXPORT int UnRegisterFocusUpdateListener(IFocusUpdate* listener);
VIEWERLOGIC_EXPORT int RegisterLayoutUpdateListener(ILayoutUpdate* listener);
VIEWERLOGIC_EXPORT int UnRegisterLayoutUpdateListener(ILayoutUpdate* listener);
// The key is ignored: every image listener receives the frames of every camera.
VIEWERLOGIC_EXPORT int RegisterImageUpdateListener(std::string key, IImageUpdate* listener);
VIEWERLOGIC_EXPORT int UnRegisterImageUpdateListener(std::string key, IImageUpdate* listener);
VIEWERLOGIC_EXPORT int RegisterImageModeUpdateListener(IImageModeUpdate* listener);
VIEWERLOGIC_EXPORT int UnRegisterImageModeUpdateListener(IImageModeUpdate* listener);
VIEWERLOGIC_EXPORT int RegisterSLImageShowModeUpdateListener(ISLImageShowModeUpdate* listener);
VIEWERLOGIC_EXPORT int UnRegisterSLImageShowModeUpdateListener(ISLImageShowModeUpdate* listener);
VIEWERLOGIC_EXPORT int RegisterAcqStatisticUpdateListener(IAcqStatisticUpdate* listener);
VIEWERLOGIC_EXPORT int UnRegisterAcqStatisticUpdateListener(IAcqStatisticUpdate* listener);
// The two texts and the int are ignored.
VIEWERLOGIC_EXPORT int RegisterCardTimerNodeUpdateListener(std::string, std::string, int, ITimerNodeUpdate* listener);
VIEWERLOGIC_EXPORT int UnRegisterCardTimerNodeUpdateListener(std::string, std::string, int, ITimerNodeUpdate* listener);
VIEWERLOGIC_EXPORT int RegisterCameraTimerNodeUpdateListener(std::string, std::string, int, ITimerNodeUpdate* listener);
VIEWERLOGIC_EXPORT int UnRegisterCameraTimerNodeUpdateListener(
    std::string, std::string, int, ITimerNodeUpdate* listener);
VIEWERLOGIC_EXPORT int RegisterImportUpdateListener(IImportUpdate* listener);
VIEWERLOGIC_EXPORT int UnRegisterImportUpdateListener(IImportUpdate* listener);
VIEWERLOGIC_EXPORT int RegisterLoggerUpdateListener(ILoggerUpdate* listener);
VIEWERLOGIC_EXPORT int UnRegisterLoggerUpdateListener(ILoggerUpdate* listener);
VIEWERLOGIC_EXPORT int RegisterROIUpdateListener(IROIDrawUpdate* listener);
VIEWERLOGIC_EXPORT int UnRegisterROIUpdateListener(IROIDrawUpdate* listener);
VIEWERLOGIC_EXPORT int RegisterCorrectionUpdateListener(ICorrectionUpdate* listener);
VIEWERLOGIC_EXPORT int UnRegisterCorrectionUpdateListener(ICorrectionUpdate* listener);
VIEWERLOGIC_EXPORT int RegisterLangUpdateListener(ILangUpdate* listener);
VIEWERLOGIC_EXPORT int UnRegisterLangUpdateListener(ILangUpdate* listener);
VIEWERLOGIC_EXPORT int RegisterCameraIdUpdateListener(ICameraIdUpdate* listener);
VIEWERLOGIC_EXPORT int UnRegisterCameraIdUpdateListener(ICameraIdUpdate* listener);

// Settings, kept in memory and written to Configuration.ini at UnInit.
VIEWERLOGIC_EXPORT int SetParamterInfo(PARAMETER_INFO id, std::string value);
VIEWERLOGIC_EXPORT std::string GetParamterInfo(PARAMETER_INFO id);
VIEWERLOGIC_EXPORT int SetImgLayout(LAYOUT_TYPE layout);
VIEWERLOGIC_EXPORT LAYOUT_TYPE GetImgLayout();
VIEWERLOGIC_EXPORT int SetLang(std::string language);
VIEWERLOGIC_EXPORT std::string GetLang();

// Notification only: nothing is stored.
VIEWERLOGIC_EXPORT int SetSLImageShowMode(std::string cameraId, int showMode);
VIEWERLOGIC_EXPORT void NotifyImportUpdate(std::string cameraId);
VIEWERLOGIC_EXPORT int DrawROI(std::string cameraId, int left, int top, int right, int bottom, int& regionId,
    bool& result, int regionKind, int drawKind);
VIEWERLOGIC_EXPORT int SetROIPos(std::string cameraId, int regionId, int left, int top, int right, int bottom);
VIEWERLOGIC_EXPORT int RomoveROI(std::string cameraId, int regionId);
VIEWERLOGIC_EXPORT int NotifyCorrection(std::string cameraId, int kind, float value, void* data);

// The viewer log; a non-zero display also shows the line in the log window. Always 0.
VIEWERLOGIC_EXPORT int VLogDebug(const std::string& source, const std::string& message, int display);
VIEWERLOGIC_EXPORT int VLogInfo(const std::string& source, const std::string& message, int display);
VIEWERLOGIC_EXPORT int VLogWarning(const std::string& source, const std::string& message, int display);
VIEWERLOGIC_EXPORT int VLogError(const std::string& source, const std::string& message, int display);
VIEWERLOGIC_EXPORT int VLogDeadly(const std::string& source, const std::string& message, int display);

// Inert: kept for the callers that use them.
VIEWERLOGIC_EXPORT int SetImgZoom(std::string cameraId, double zoom);
VIEWERLOGIC_EXPORT int SetDefaultLoadMode(int mode);
VIEWERLOGIC_EXPORT int GetDefaultLoadMode();

} // namespace ZuvozaVuv3
