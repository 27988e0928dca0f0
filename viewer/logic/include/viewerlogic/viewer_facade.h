// The viewer logic's service functions: the only way the GUI libraries reach the logic.
#pragma once

#include "viewerlogic/listener_interfaces.h"
#include "viewerlogic/viewer_types.h"
#include "viewerlogic_export.h"

#include <string>

namespace ZuvozaVuv3 {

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
VIEWERLOGIC_EXPORT int UnRegisterCameraTimerNodeUpdateListener(std::string, std::string, int, ITimerNodeUpdate* listener);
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
