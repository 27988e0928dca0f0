// The device list container as a real window with cards and cameras in every state, for review.
#include "devicelist/scan_camera_widget.h"
#include "fake_device_list_service.h"
#include "guitest/screenshot.h"

#include <gtest/gtest.h>

namespace {

TEST(DeviceListScreenshots, ContainerWithDevices)
{
    FakeDeviceListService s;
    s.card("en0[192.168.1.10]", "1"), s.card("usbCard", "2"), s.card("grabber", "4", "1");
    s.camera("Left(SN1234)", "en0[192.168.1.10]", "0", "00011");
    s.camera("Right(SN1235)", "en0[192.168.1.10]", "0", "11111");
    s.camera("Profile(SN77)", "en0[192.168.1.10]", "1", "11011");
    s.camera("Far(SN9)", "en0[192.168.1.10]", "0", "00001");
    s.camera("Usb(SN5)", "usbCard", "3", "10011");
    ScanCameraWidget container(s, nullptr);
    container.resize(380, 600);
    s.deviceList(0, { "en0[192.168.1.10]", "usbCard", "grabber" },
        { "Left(SN1234)", "Right(SN1235)", "Profile(SN77)", "Far(SN9)", "Usb(SN5)" });
    EXPECT_FALSE(lyx::guitest::saveScreenshot(container, "devicelist").isEmpty());
}

} // namespace
