// The node access helpers over the camera's remote-device node map.
#include "node_access.h"

#include "feature_tree_model.h"
#include "param_service.h"

using namespace GenApi;

namespace paramwnd {
namespace {

// The result codes of one helper, from "no such feature" to "exception".
struct Codes {
    int noNode;
    int wrongType;
    int noView;
    int exception;
};

// The prologue all helpers share: node map, node by name, type check and typed view, every GenApi call guarded.
template <class Ptr, class Body>
int onNode(const QString& cameraId, const QString& name, EInterfaceType type, Codes codes, Body body)
{
    INodeMap* map = service().GetAttrNodeMap(ZuvozaVuv3::FOCUS_CAMERA, cameraId.toUtf8().toStdString(), 3);
    if (!map)
        return -1;
    INode* node = map->GetNode(gcstring(name.toUtf8().constData()));
    if (!node)
        return codes.noNode;
    try {
        if (node->GetPrincipalInterfaceType() != type)
            return codes.wrongType;
        Ptr typed(node);
        if (!typed)
            return codes.noView;
        return body(typed);
    } catch (...) {
        return codes.exception;
    }
}

} // namespace

int SetCameraEnumNodeValue(QString cameraId, QString name, int value)
{
    return onNode<CEnumerationPtr>(cameraId, name, intfIEnumeration, { -4, -6, -5, -7 }, [&](CEnumerationPtr& e) {
        e->SetIntValue(value, true);
        e->GetIntValue(true, true);
        return 0;
    });
}

int ExecCameraCommandNode(QString cameraId, QString name)
{
    return onNode<CCommandPtr>(cameraId, name, intfICommand, { -4, -6, -5, -7 }, [](CCommandPtr& c) {
        c->Execute(true);
        return 0;
    });
}

int GetCamerFloatNodeValue(QString cameraId, QString name, float& value, float& min, float& max, float& inc)
{
    return onNode<CFloatPtr>(cameraId, name, intfIFloat, { -2, -4, -3, -5 }, [&](CFloatPtr& f) {
        if (!isReadable(f->GetAccessMode()))
            return -3;
        value = float(f->GetValue());
        min = float(f->GetMin());
        max = float(f->GetMax());
        inc = f->HasInc() ? float(f->GetInc()) : 0.001f;
        return 0;
    });
}

int GetCameraIntNodeInfo(QString cameraId, QString name, int64_t& value, int64_t& min, int64_t& max, int64_t& inc)
{
    return onNode<CIntegerPtr>(cameraId, name, intfIInteger, { -2, -6, -3, -4 }, [&](CIntegerPtr& i) {
        if (!isReadable(i->GetAccessMode()))
            return -3;
        value = i->GetValue();
        min = i->GetMin();
        max = i->GetMax();
        inc = i->GetInc();
        return 0;
    });
}

void invalidateNodes(INodeMap* map)
{
    try {
        if (map)
            map->InvalidateNodes();
    } catch (...) {
        // A map that cannot drop its cache keeps it; nothing was written by this.
    }
}

void invalidateNodes(INode* node)
{
    invalidateNodes(node ? node->GetNodeMap() : nullptr);
}

int SetCameraIntNodeValue(QString cameraId, QString name, int64_t value)
{
    return onNode<CIntegerPtr>(cameraId, name, intfIInteger, { -2, -6, -3, -4 }, [&](CIntegerPtr& i) {
        if (!isWritable(i->GetAccessMode()))
            return -3;
        i->SetValue(value, true);
        return 0;
    });
}

} // namespace paramwnd
