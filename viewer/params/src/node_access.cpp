// The node access helpers over the camera's remote-device node map.
#include "node_access.h"

#include "feature_tree_model.h"
#include "param_service.h"

using namespace GenApi;

namespace paramwnd {
namespace {

INode* findNode(const QString& cameraId, const QString& name, bool& noMap)
{
    INodeMap* map = service().GetAttrNodeMap(ZuvozaVuv3::FOCUS_CAMERA, cameraId.toUtf8().toStdString(), 3);
    noMap = map == nullptr;
    return map ? map->GetNode(gcstring(name.toUtf8().constData())) : nullptr;
}

} // namespace

int SetCameraEnumNodeValue(QString cameraId, QString name, int value)
{
    bool noMap = false;
    INode* node = findNode(cameraId, name, noMap);
    if (noMap)
        return -1;
    if (!node)
        return -4;
    try {
        if (node->GetPrincipalInterfaceType() != intfIEnumeration)
            return -6;
        CEnumerationPtr e(node);
        if (!e)
            return -5;
        e->SetIntValue(value, true);
        e->GetIntValue(true, true);
        return 0;
    } catch (...) {
        return -7;
    }
}

int ExecCameraCommandNode(QString cameraId, QString name)
{
    bool noMap = false;
    INode* node = findNode(cameraId, name, noMap);
    if (noMap)
        return -1;
    if (!node)
        return -4;
    try {
        if (node->GetPrincipalInterfaceType() != intfICommand)
            return -6;
        CCommandPtr c(node);
        if (!c)
            return -5;
        c->Execute(true);
        return 0;
    } catch (...) {
        return -7;
    }
}

int GetCamerFloatNodeValue(QString cameraId, QString name, float& value, float& min, float& max, float& inc)
{
    bool noMap = false;
    INode* node = findNode(cameraId, name, noMap);
    if (noMap)
        return -1;
    if (!node)
        return -2;
    try {
        if (node->GetPrincipalInterfaceType() != intfIFloat)
            return -4;
        CFloatPtr f(node);
        if (!f || !isReadable(f->GetAccessMode()))
            return -3;
        value = float(f->GetValue());
        min = float(f->GetMin());
        max = float(f->GetMax());
        inc = f->HasInc() ? float(f->GetInc()) : 0.001f;
        return 0;
    } catch (...) {
        return -5;
    }
}

int GetCameraIntNodeInfo(QString cameraId, QString name, int64_t& value, int64_t& min, int64_t& max, int64_t& inc)
{
    bool noMap = false;
    INode* node = findNode(cameraId, name, noMap);
    if (noMap)
        return -1;
    if (!node)
        return -2;
    try {
        if (node->GetPrincipalInterfaceType() != intfIInteger)
            return -6;
        CIntegerPtr i(node);
        if (!i || !isReadable(i->GetAccessMode()))
            return -3;
        value = i->GetValue();
        min = i->GetMin();
        max = i->GetMax();
        inc = i->GetInc();
        return 0;
    } catch (...) {
        return -4;
    }
}

} // namespace paramwnd
