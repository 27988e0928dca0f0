// The notification adapters; the device-list one waits, bounded, for the GUI thread.
#include "listener_adapters.h"

#include <QThread>

namespace paramwnd {
namespace {

QStringList fromUtf8(const std::vector<std::string>& ids)
{
    QStringList list;
    for (const std::string& id : ids)
        list << QString::fromUtf8(id.c_str());
    return list;
}

} // namespace

void DeviceListUpdate::OnUpdate(int source, std::vector<std::string> cards, std::vector<std::string> cams)
{
    // The flag is shared, and each copy carried by the signal keeps it alive, so a receiver that
    // runs after this wait has given up still sets valid memory.
    FinishFlag flag(new std::atomic_bool(false));
    emit updateCams(source, fromUtf8(cards), fromUtf8(cams), flag);
    // With the default 5 ms sleep, 1000 looks make about 5 seconds. The call then returns whether
    // or not the flag was set, and the caller isn't told which.
    for (int waits = 0; !*flag && waits < 1000; ++waits) {
        if (sleep)
            sleep();
        else
            QThread::msleep(5);
    }
}

void FocusUpdate::OnUpdate(ZuvozaVuv3::FOCUS_TYPE type, std::string id)
{
    emit focusChanged(type, QString::fromUtf8(id.c_str()));
}

void LanguageUpdate::OnUpdate(std::string language)
{
    // The match is exact and case-sensitive: "English" gives 0, any other text 1.
    emit languageChanged(language == "English" ? 0 : 1);
}

void ImageModeUpdate::OnUpdate(std::string id, int mode)
{
    emit imageModeChanged(id, mode);
}

void ImportUpdate::OnUpdate(std::string id)
{
    emit importUpdate(QString::fromUtf8(id.c_str()));
}

} // namespace paramwnd
