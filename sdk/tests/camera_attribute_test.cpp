// Camera attributes: model families, status, transport-specific fields, copied texts and address change.
#include "camera_attribute.h"
#include "fake_access.h"
#include "logic_camera.h"

#include <gtest/gtest.h>

namespace {

using LYXSDK::CameraAttribute;
using sdktest::FakeInfo;

TEST(ModelFamily, DecidedByPrefix)
{
    struct Case {
        const char* model;
        bool is3D;
        bool isSL;
    };
    // C1 and D1 models are both 3D and SL, while A1, E1 and F1 are 3D only. The false rows mark
    // the limits of the match: B1 belongs to neither family, the prefix must stand at the very
    // start, its case counts, and "KX-A" without the digit is too short.
    for (const Case c : { Case { "KX-C1-200", true, true }, Case { "KX-D1", true, true },
             Case { "KX-A1-X", true, false }, Case { "KX-E1", true, false }, Case { "KX-F1", true, false },
             Case { "KX-B1", false, false }, Case { "XKX-A1", false, false }, Case { "kx-a1", false, false },
             Case { "KX-A", false, false }, Case { "", false, false } }) {
        FakeInfo info;
        info.model = c.model;
        CameraAttribute attribute(nullptr, &info);
        EXPECT_EQ(attribute.Is3DCamera(), c.is3D) << c.model;
        EXPECT_EQ(attribute.IsSLCamera(), c.isSL) << c.model;
    }
    // Without a description the attribute must still answer with defaults. The model is an empty
    // text and not null, because EXPECT_STREQ tells the two apart.
    CameraAttribute none(nullptr, nullptr);
    EXPECT_FALSE(none.Is3DCamera());
    EXPECT_EQ(none.CameraStatus(), LYXSDK::LyxCameraStatus_Unavailable);
    EXPECT_STREQ(none.CameraModel(), "");
    EXPECT_EQ(none.ProtocolType(), LYXSDK::LyxProtocol_Unknown);
}

void SetAddresses(FakeInfo& info, const char* camera, const char* adapter)
{
    info.exInfo[RODIDEZORI::EX_INFO_IP] = camera;
    info.exInfo[RODIDEZORI::EX_INFO_SUBNET_MASK] = "255.255.255.0";
    info.exInfo[RODIDEZORI::EX_INFO_ADAPTER_IP] = adapter;
    info.exInfo[RODIDEZORI::EX_INFO_ADAPTER_MASK] = "255.255.255.0";
}

TEST(CameraStatus, FromAccessStatusAndSubnet)
{
    using RODIDEZORI::DEVICE_STATUS;
    struct Case {
        DEVICE_STATUS access;
        const char* adapter;
        LYXSDK::LyxCameraStatus expected;
    };
    for (const Case c : {
             Case { RODIDEZORI::DEVICE_STATUS_READWRITE, "192.168.1.5", LYXSDK::LyxCameraStatus_Available },
             Case { RODIDEZORI::DEVICE_STATUS_READONLY, "192.168.1.5", LYXSDK::LyxCameraStatus_Available },
             Case { RODIDEZORI::DEVICE_STATUS_READWRITE, "192.168.2.5", LYXSDK::LyxCameraStatus_OtherSubnet },
             Case { RODIDEZORI::DEVICE_STATUS_BUSY, "192.168.2.5", LYXSDK::LyxCameraStatus_InUse },
             Case { RODIDEZORI::DEVICE_STATUS_OPEN_READWRITE, "192.168.1.5", LYXSDK::LyxCameraStatus_InUse },
             Case { RODIDEZORI::DEVICE_STATUS_OPEN_READONLY, "192.168.1.5", LYXSDK::LyxCameraStatus_InUse },
             Case { RODIDEZORI::DEVICE_STATUS_UNKNOWN, "192.168.1.5", LYXSDK::LyxCameraStatus_Unavailable },
             Case { RODIDEZORI::DEVICE_STATUS_NOACCESS, "192.168.1.5", LYXSDK::LyxCameraStatus_Unavailable },
             Case { static_cast<DEVICE_STATUS>(42), "192.168.1.5", LYXSDK::LyxCameraStatus_Unavailable },
             // A missing or unreadable address fails the subnet check.
             Case { RODIDEZORI::DEVICE_STATUS_READWRITE, "", LYXSDK::LyxCameraStatus_OtherSubnet },
         }) {
        FakeInfo info;
        info.status = c.access;
        SetAddresses(info, "192.168.1.20", c.adapter);
        CameraAttribute attribute(nullptr, &info);
        EXPECT_EQ(attribute.CameraStatus(), c.expected) << c.access << " behind " << c.adapter;
    }

    // No addresses are set here, which for a network camera ends in OtherSubnet. Available
    // therefore shows that the subnet check is left out for USB.
    FakeInfo usb;
    usb.tlType = RODIDEZORI::TL_U3V;
    CameraAttribute attribute(nullptr, &usb);
    EXPECT_EQ(attribute.CameraStatus(), LYXSDK::LyxCameraStatus_Available);
}

TEST(CameraAttribute, FieldsOfTheOtherTransportAreEmpty)
{
    FakeInfo gige;
    gige.version = "2.1";
    gige.userName = "left";
    SetAddresses(gige, "192.168.1.20", "192.168.1.5");
    gige.exInfo[RODIDEZORI::EX_INFO_MAC] = "00:11:22:33:44:55";
    CameraAttribute g(nullptr, &gige);
    EXPECT_STREQ(g.GigeCameraVersion(), "2.1");
    EXPECT_STREQ(g.GigeUserdefName(), "left");
    EXPECT_STREQ(g.GigeCameraIp(), "192.168.1.20");
    EXPECT_STREQ(g.GigeCameraMac(), "00:11:22:33:44:55");
    // The gateway was not filled in above, so a missing entry reads as an empty text even on the
    // matching transport.
    EXPECT_STREQ(g.GigeCameraGateway(), "");
    EXPECT_STREQ(g.Usb3CameraVersion(), "");
    EXPECT_STREQ(g.Usb3UserdefName(), "");
    EXPECT_STREQ(g.Usb3DisplayName(), "");
    EXPECT_FALSE(g.Usb3SpeedSupport());

    FakeInfo usb;
    usb.tlType = RODIDEZORI::TL_U3V;
    usb.version = "3.0";
    CameraAttribute u(nullptr, &usb);
    EXPECT_STREQ(u.Usb3CameraVersion(), "3.0");
    // The test sets no display name, so M1 comes from the defaults of the fake description.
    EXPECT_STREQ(u.Usb3DisplayName(), "M1");
    EXPECT_STREQ(u.GigeCameraVersion(), "");
    EXPECT_STREQ(u.GigeCameraIp(), "");
    EXPECT_STREQ(u.GigeCameraID(), "");
    EXPECT_FALSE(u.GigeIsNetSegmentConsistent());
    EXPECT_EQ(u.ProtocolType(), LYXSDK::LyxProtocol_Usb3);
}

// Texts handed out stay valid and unchanged when discovery replaces and releases the description.
TEST(CameraAttribute, TextsOutliveTheDescriptionTheyCameFrom)
{
    sdktest::FakeAccess access;
    access.Plug({ .serial = "S1", .model = "Model-One", .exInfo = { { RODIDEZORI::EX_INFO_IP, "10.0.0.7" } } });
    auto found = access.Discovery();
    LYXSDK::LogicCamera camera(found.front(), access);
    const auto attribute = camera.getCurrentCamAttribute();
    // Both pointers are taken before the description is replaced and are compared again only after
    // it was released, which is the span a caller may hold them.
    const char* model = attribute->CameraModel();
    const char* ip = attribute->GigeCameraIp();

    access.Unplug("S1");
    access.Plug({ .serial = "S1", .model = "Model-Two", .exInfo = { { RODIDEZORI::EX_INFO_IP, "10.0.0.8" } } });
    // Replacing the description hands the former one back to the access layer, hence the count of
    // one release that follows.
    camera.replaceAttribute(access.Discovery().front());
    ASSERT_EQ(access.Released(), 1);
    // This has to come after the release: a text still pointing into the old description would
    // then no longer read as it did when it was fetched.
    access.ScribbleReleased();

    EXPECT_STREQ(model, "Model-One");
    EXPECT_STREQ(ip, "10.0.0.7");
    // The attribute object itself survives the replacement and reads from the new description, so
    // the pointer fetched at the start now answers Model-Two, while the texts taken earlier keep
    // their old content.
    EXPECT_STREQ(attribute->CameraModel(), "Model-Two");
    EXPECT_STREQ(attribute->GigeCameraIp(), "10.0.0.8");
}

class AddressChange : public ::testing::Test {
protected:
    void SetUp() override
    {
        sdktest::DeviceSpec spec { .serial = "S1" };
        spec.exInfo = { { RODIDEZORI::EX_INFO_IP, "192.168.5.9" }, { RODIDEZORI::EX_INFO_SUBNET_MASK, "255.255.255.0" },
            { RODIDEZORI::EX_INFO_ADAPTER_IP, "192.168.5.1" }, { RODIDEZORI::EX_INFO_ADAPTER_MASK, "255.255.255.0" } };
        access.Plug(spec);
        camera = std::make_unique<LYXSDK::LogicCamera>(access.Discovery().front(), access);
    }
    CameraAttribute& Attribute() { return *camera->getCurrentCamAttribute(); }

    // The access layer is declared before the camera built on it, so the camera is destroyed
    // first, while the layer still exists.
    sdktest::FakeAccess access;
    std::unique_ptr<LYXSDK::LogicCamera> camera;
};

TEST_F(AddressChange, DefaultsToTheAdapterMaskAndTheNetworksFirstHost)
{
    ASSERT_TRUE(Attribute().GigeSetCameraAddress("192.168.5.20", nullptr, nullptr, true));
    ASSERT_TRUE(access.ipChange);
    EXPECT_EQ(access.ipChange->serial, "S1");
    EXPECT_EQ(access.ipChange->ip, "192.168.5.20");
    EXPECT_EQ(access.ipChange->mask, "255.255.255.0");
    EXPECT_EQ(access.ipChange->gateway, "192.168.5.1");
    EXPECT_TRUE(access.ipChange->persistent);

    // A mask and gateway given by the caller are passed on as they are, and the new address may
    // lie outside the adapter's present network.
    ASSERT_TRUE(Attribute().GigeSetCameraAddress("10.1.2.3", "255.0.0.0", "10.9.9.9", false));
    EXPECT_EQ(access.ipChange->mask, "255.0.0.0");
    EXPECT_EQ(access.ipChange->gateway, "10.9.9.9");
}

TEST_F(AddressChange, RefusesBadAddressesAndReportsAFailedChange)
{
    // Each call spoils one argument: no address, a letter in the address, a mask of three parts
    // and a gateway of three parts. The empty ipChange afterwards proves that they were refused
    // before the access layer was asked.
    EXPECT_FALSE(Attribute().GigeSetCameraAddress(nullptr, nullptr, nullptr, false));
    EXPECT_FALSE(Attribute().GigeSetCameraAddress("192.168.5.x", nullptr, nullptr, false));
    EXPECT_FALSE(Attribute().GigeSetCameraAddress("192.168.5.20", "255.255.0", nullptr, false));
    EXPECT_FALSE(Attribute().GigeSetCameraAddress("192.168.5.20", nullptr, "1.2.3", false));
    EXPECT_FALSE(access.ipChange);

    // Here the arguments are good and the layer itself reports failure. The recorded ipChange
    // shows that the request got through, so the false comes from its result code.
    access.ipResult = -2;
    EXPECT_FALSE(Attribute().GigeSetCameraAddress("192.168.5.20", nullptr, nullptr, false));
    EXPECT_TRUE(access.ipChange);
}

TEST(AddressChangeElsewhere, NeedsAGigeDescriptionWithAnAdapterMask)
{
    sdktest::FakeAccess access;
    access.Plug({ .serial = "U1", .tlType = RODIDEZORI::TL_U3V });
    access.Plug({ .serial = "G1" });
    auto found = access.Discovery();
    // Taking front as the USB camera and back as the other one relies on discovery returning
    // cameras in the order they were plugged.
    LYXSDK::LogicCamera usb(found.front(), access);
    LYXSDK::LogicCamera bare(found.back(), access);
    // The USB camera is refused although a full mask is supplied, so the transport alone decides.
    // The next call fails for another reason: no mask is given and the description has no adapter
    // mask to fall back on.
    EXPECT_FALSE(usb.getCurrentCamAttribute()->GigeSetCameraAddress("10.0.0.2", "255.0.0.0", nullptr, false));
    EXPECT_FALSE(bare.getCurrentCamAttribute()->GigeSetCameraAddress("10.0.0.2", nullptr, nullptr, false));
    EXPECT_TRUE(bare.getCurrentCamAttribute()->GigeSetCameraAddress("10.0.0.2", "255.0.0.0", nullptr, false));
    EXPECT_EQ(access.ipChange->gateway, "10.0.0.1");
}

} // namespace
