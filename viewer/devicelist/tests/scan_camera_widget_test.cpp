// The container: fifteen requests relayed, parts shown and hidden.
#include "device_list_widget.h"
#include "devicelist/scan_camera_widget.h"
#include "fake_device_list_service.h"
#include "modal_answerer.h"

#include <QMetaMethod>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

TEST(ScanCameraWidget, RelaysEveryRequestOfTheList)
{
    FakeDeviceListService s;
    ScanCameraWidget container(s, nullptr);
    // The IP request also opens the IP dialog inside the list.
    ModalAnswerer answerer;
    auto* list = container.findChild<DeviceListWidget*>();
    ASSERT_NE(list, nullptr);
    const QMetaObject& meta = ScanCameraWidget::staticMetaObject;
    int relayed = 0;
    // Starting at methodOffset() skips the signals inherited from QDialog's and QWidget's side,
    // leaving the ones ScanCameraWidget declares itself.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod signal = meta.method(i);
        if (signal.methodType() != QMetaMethod::Signal)
            continue;
        // The list names its signals without underscores, so a container signal a_b(QString) is
        // looked up as ab(QString).
        QString source = QString(signal.methodSignature()).remove('_');
        const int from = list->metaObject()->indexOfSignal(source.toLatin1());
        ASSERT_GE(from, 0) << source.toStdString();
        // The "2" is the prefix the SIGNAL() macro adds, which QSignalSpy expects before a
        // signature given as text.
        QSignalSpy spy(&container, QByteArray("2") + signal.methodSignature());
        const QMetaMethod origin = list->metaObject()->method(from);
        // Invoking a signal emits it, here directly on the same thread, so the spy is filled
        // before its size is checked.
        if (origin.parameterCount() == 3)
            origin.invoke(list, Q_ARG(QString, "id"), Q_ARG(QString, "p"), Q_ARG(QString, "s"));
        else
            origin.invoke(list, Q_ARG(QString, "id"));
        ASSERT_EQ(spy.size(), 1) << source.toStdString();
        EXPECT_EQ(spy[0][0].toString(), "id");
        ++relayed;
    }
    // Without this count, a loop that found no signals would pass.
    EXPECT_EQ(relayed, 15);
}

TEST(ScanCameraWidget, HidingBothPartsHidesTheContainer)
{
    FakeDeviceListService s;
    QWidget window;
    ScanCameraWidget container(s, &window);
    // isVisible() is true only while every ancestor is shown, so the window must be shown before
    // the checks.
    window.show();
    container.setDetilWigVisiable(false);
    EXPECT_TRUE(container.isVisible());
    container.setCamWigVisiable(false);
    EXPECT_FALSE(container.isVisible());
    // Showing one part brings the container back, yet the list stays hidden.
    container.setDetilWigVisiable(true);
    EXPECT_TRUE(container.isVisible());
    EXPECT_FALSE(container.findChild<DeviceListWidget*>()->isVisible());
}

} // namespace
