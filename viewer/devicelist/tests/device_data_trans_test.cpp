// Camera states and types from the logic's texts, and the adapters' conversions.
#include "device_data_trans.h"
#include "fake_device_list_service.h"
#include "listener_adapters.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Feeds item texts into a fake service and checks what the static conversions make of them, then
// calls the two listener adapters directly and reads what they emit. In the table tests each case
// gets a fresh service, so no text is left from the case before. Texts are keyed by camera id and
// item number, and a text never set takes part as well as an empty or malformed one.
TEST(DeviceDataTrans, ConnectStatusTable)
{
    // kind, occupied, opened, grabbing, in subnet -> state
    const struct {
        // The kind changes what the other flags mean: with all four at "0", kind "4" is Normal and
        // kind "0" is NotSameNet. Opened counts only together with occupied, so "0", "1", "0", "1"
        // after kind "0" stays Normal.
        const char *kind, *occupied, *opened, *grabbing, *subnet;
        int state;
    } cases[] = {
        { "0", "1", "0", "1", "1", DeviceDataTrans::Occupied },
        { "0", "1", "1", "1", "1", DeviceDataTrans::Grabbing },
        { "0", "1", "1", "0", "1", DeviceDataTrans::Opened },
        { "4", "0", "0", "0", "0", DeviceDataTrans::Normal },
        { "0", "0", "0", "0", "1", DeviceDataTrans::Normal },
        { "0", "0", "0", "0", "0", DeviceDataTrans::NotSameNet },
        { "0", "0", "1", "0", "1", DeviceDataTrans::Normal },
        { "", "", "", "", "", DeviceDataTrans::NotSameNet },
    };
    for (const auto& c : cases) {
        FakeDeviceListService s;
        s.cameraInfo = { { { "c", 6 }, c.kind }, { { "c", 2 }, c.occupied }, { { "c", 4 }, c.opened },
            { { "c", 10 }, c.grabbing }, { { "c", 30 }, c.subnet } };
        EXPECT_EQ(DeviceDataTrans::getCameraConnectStatus(s, "c"), c.state)
            << c.kind << c.occupied << c.opened << c.grabbing << c.subnet;
    }
}

TEST(DeviceDataTrans, TypeOnlyFromSingleDigits)
{
    // The whole text has to be the digit: " 1" ends in a usable one and still gives -1, as "6" and
    // the empty text do.
    const struct {
        const char* kind;
        int type;
    } cases[] = { { "2", 2 }, { "5", 5 }, { "6", -1 }, { " 1", -1 }, { "", -1 } };
    for (const auto& c : cases) {
        FakeDeviceListService s;
        s.cameraInfo[{ "c", 6 }] = c.kind;
        EXPECT_EQ(DeviceDataTrans::getCameraType(s, "c"), c.type) << c.kind;
    }
    // With nothing recorded for the id, the card type falls back to 0, not to the -1 of a camera
    // type.
    FakeDeviceListService s;
    EXPECT_EQ(DeviceDataTrans::getCardTlType(s, "none"), 0);
    EXPECT_FALSE(DeviceDataTrans::getCameraGrabingStatus(s, "none"));
}

TEST(ListenerAdapters, ConvertIdsAsUtf8)
{
    EventIDeviceListUpdate devices;
    QSignalSpy deviceSpy(&devices, &EventIDeviceListUpdate::DeviceListUpdateSig);
    // A call with empty lists still emits, which is why two signals are expected below.
    devices.OnUpdate(1, {}, {});
    devices.OnUpdate(0, { "en0" }, { "Kamera\xc3\xa4" });
    ASSERT_EQ(deviceSpy.size(), 2);
    EXPECT_EQ(deviceSpy[0][0].toInt(), 1);
    EXPECT_TRUE(deviceSpy[0][1].toStringList().isEmpty());
    EXPECT_EQ(deviceSpy[1][2].toStringList(), QStringList { QString::fromUtf8("Kamera\xc3\xa4") });

    EventIFocusUpdate focus;
    QSignalSpy focusSpy(&focus, &EventIFocusUpdate::FocusUpdateSig);
    focus.OnUpdate(ZuvozaVuv3::FOCUS_CAMERA, "\xe7\x9b\xb8\xe6\x9c\xba");
    EXPECT_EQ(focusSpy[0][0].toInt(), 3);
    EXPECT_EQ(focusSpy[0][1].toString(), QString::fromUtf8("\xe7\x9b\xb8\xe6\x9c\xba"));
}

} // namespace
