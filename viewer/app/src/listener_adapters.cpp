// Listener adapters: ids to QString, a signal per notification, and the bounded wait for the GUI.
#include "listener_adapters.h"

#include "lyx/clock.h"

#include <chrono>

namespace {

QStringList toList(const std::vector<std::string>& ids)
{
    QStringList list;
    for (const auto& id : ids)
        list << QString::fromStdString(id);
    return list;
}

} // namespace

void registerAdapterTypes()
{
    qRegisterMetaType<CompletionFlag>("CompletionFlag");
    qRegisterMetaType<ZuvozaVuv3::FOCUS_TYPE>("FOCUS_TYPE");
}

DeviceListUpdate::DeviceListUpdate(lyx::Clock& clock)
    : clock_(clock)
{
}

// Blocks the notifying thread until a receiver sets the flag or 1000 waits of 5 ms, about 5 s,
// have passed. Without a receiver that sets it, the full time is spent.
void DeviceListUpdate::OnUpdate(int source, std::vector<std::string> cardIds, std::vector<std::string> cameraIds)
{
    // Shared ownership lets a late receiver still set the flag after this call has given up.
    CompletionFlag done(new std::atomic<bool>(false));
    emit valueUpdate(source, toList(cardIds), toList(cameraIds), done);
    for (int i = 0; i < kWaits && !done->load(); ++i)
        clock_.sleep_for(std::chrono::milliseconds(kWaitStepMs));
}

void FocusUpdate::OnUpdate(ZuvozaVuv3::FOCUS_TYPE type, std::string id)
{
    emit focusChanged(type, QString::fromStdString(id));
}
