// Listener adapters: ids decoded as UTF-8 and copied into Qt values before the emission.
#include "listener_adapters.h"

namespace {

QStringList toQStrings(const std::vector<std::string>& ids)
{
    QStringList list;
    list.reserve(int(ids.size()));
    for (const std::string& id : ids)
        list << QString::fromStdString(id);
    return list;
}

} // namespace

void EventITLTypeUpdate::OnUpdate(unsigned long long tlTypes)
{
    emit TLTypeUpdateSig(tlTypes);
}

void EventIDeviceListUpdate::OnUpdate(int source, std::vector<std::string> cardIds, std::vector<std::string> cameraIds)
{
    emit DeviceListUpdateSig(source, toQStrings(cardIds), toQStrings(cameraIds));
}

void EventIFocusUpdate::OnUpdate(ZuvozaVuv3::FOCUS_TYPE type, std::string id)
{
    emit FocusUpdateSig(int(type), QString::fromStdString(id));
}
