// The image window's service over the real viewer logic.
#include "imagewnd/image_wnd_service.h"

#include "viewerlogic/viewer_facade.h"

#include <GenApi/GenApi.h>

namespace {

namespace Z = ZuvozaVuv3;

// X(member, logic's listener name, leading arguments), in the order of registration.
#define LYX_IMAGEWND_LISTENERS(X)                                                                                      \
    X(deviceList, DeviceListUpdate)                                                                                    \
    X(focus, FocusUpdate)                                                                                              \
    X(layout, LayoutUpdate)                                                                                            \
    X(image, ImageUpdate, "HHH", )                                                                                     \
    X(cameraId, CameraIdUpdate)                                                                                        \
    X(language, LangUpdate)                                                                                            \
    X(roi, ROIUpdate)                                                                                                  \
    X(correction, CorrectionUpdate)                                                                                    \
    X(import, ImportUpdate)                                                                                            \
    X(imageMode, ImageModeUpdate)                                                                                      \
    X(slShowMode, SLImageShowModeUpdate)

// Implements the image window's service by forwarding to the free functions of the viewer logic,
// casting the interface's plain ints to the logic's enum types where needed. GetIntNodeInfo does
// more than forward: it reads a camera's GenApi node itself and reports each kind of failure as
// its own negative code. The listener table above is expanded twice, once to register and once to
// unregister, so both passes cover the same rows in the same order. The class declares no fields,
// and facadeImageWndService hands the same instance to every caller.
class FacadeService : public ImageWndService {
public:
    std::string GetCameraInfo(const std::string& id, int item) override
    {
        return Z::GetCameraInfo(id, Z::CAM_INFO(item));
    }
    int SetCameraInfo(const std::string& id, int item, const std::string& value) override
    {
        return Z::SetCameraInfo(id, Z::CAM_INFO(item), value);
    }
    int SetFocus(Z::FOCUS_TYPE type, const std::string& id) override { return Z::SetFocus(type, id); }
    int SetROIPos(const std::string& id, int region, int l, int t, int r, int b) override
    {
        return Z::SetROIPos(id, region, l, t, r, b);
    }
    std::string GetParamterInfo(int id) override { return Z::GetParamterInfo(Z::PARAMETER_INFO(id)); }

    // Returns 0 on success, -1 without a node map, -2 without a node of that name, -3 when the
    // node is not a readable integer and -4 when GenApi throws. The outputs count only on 0: they
    // are written one after another, so after -4 some may already be changed.
    int GetIntNodeInfo(
        const std::string& id, const std::string& name, int& value, int& min, int& max, int& inc) override
    {
        GenApi::INodeMap* map = Z::GetAttrNodeMap(Z::FOCUS_CAMERA, id, Z::NODEMAP_REMOTE);
        if (!map)
            return -1;
        try {
            GenApi::INode* node = map->GetNode(name.c_str());
            if (!node)
                return -2;
            // Turns away nodes of another kind, such as floats or enumerations, before the integer
            // pointer is used.
            if (node->GetPrincipalInterfaceType() != GenApi::intfIInteger)
                return -3;
            GenApi::CIntegerPtr integer(node);
            // RO and RW are the modes that allow reading; a write-only or currently unavailable
            // node ends in -3.
            const GenApi::EAccessMode mode = node->GetAccessMode();
            if (!integer || (mode != GenApi::RO && mode != GenApi::RW))
                return -3;
            // The two false arguments skip the verification and allow a cached value. GenApi
            // integers have 64 bits, so the narrowed results hold only for nodes within the range
            // of int.
            value = int(integer->GetValue(false, false));
            min = int(integer->GetMin());
            max = int(integer->GetMax());
            inc = int(integer->GetInc());
            return 0;
        } catch (const GenICam::GenericException&) {
            return -4;
        }
    }

    void RegisterListeners(const ImageWndListeners& l) override
    {
// The row for focus becomes Z::RegisterFocusUpdateListener(l.focus). The image row ends in an
// empty argument, which keeps the comma after "HHH" and gives
// Z::RegisterImageUpdateListener("HHH", l.image).
#define LYX_REGISTER(member, name, ...) Z::Register##name##Listener(__VA_ARGS__ l.member);
        LYX_IMAGEWND_LISTENERS(LYX_REGISTER)
#undef LYX_REGISTER
    }
    void UnRegisterListeners(const ImageWndListeners& l) override
    {
#define LYX_UNREGISTER(member, name, ...) Z::UnRegister##name##Listener(__VA_ARGS__ l.member);
        LYX_IMAGEWND_LISTENERS(LYX_UNREGISTER)
#undef LYX_UNREGISTER
    }
};

} // namespace

ImageWndService& facadeImageWndService()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // usable between calls.
    static FacadeService service;
    return service;
}
