// Device identity between discoveries, and the mapping of transport-layer type strings.
#include "camera_info.h"

#include <gtest/gtest.h>

using namespace RODIDEZORI;

namespace {

// Infos delete themselves; the fixture hands back its references at the end.
struct InfoFixture : ::testing::Test {
    CCameraInfo* Make(CCti* cti, TL_TYPE type, const char* ip = nullptr, const char* mac = nullptr)
    {
        auto* info = new CCameraInfo(cti);
        info->SetTLType(type);
        info->SetID("DEV_1");
        info->SetSN("SN1");
        info->SetManufacture("Lyx");
        info->SetModel("M1");
        // An address left null is not set at all, which lets a test tell a missing item from a
        // different one.
        if (ip) {
            info->SetExInfo(EX_INFO_IP, ip);
        }
        if (mac) {
            info->SetExInfo(EX_INFO_MAC, mac);
        }
        made.push_back(info);
        return info;
    }
    ~InfoFixture() override
    {
        for (auto* info : made) {
            info->Release();
        }
    }
    std::vector<CCameraInfo*> made;
    // No object lies behind these pointers; they only have to differ, so nothing the tests call
    // may look through them.
    CCti* producerA = reinterpret_cast<CCti*>(0x1000);
    CCti* producerB = reinterpret_cast<CCti*>(0x2000);
};

} // namespace

TEST_F(InfoFixture, EqualComparesIdentityNotNamesAndAddressesOnlyForGigE)
{
    auto* gev = Make(producerA, TL_GEV, "192.168.1.10", "00:1A:2B:3C:4D:5E");

    auto* renamed = Make(producerA, TL_GEV, "192.168.1.10", "00:1A:2B:3C:4D:5E");
    // Names and version may change between discoveries without making it another device.
    renamed->SetUserDefineName("other");
    renamed->SetDisplayName("other");
    renamed->SetVersion("2");
    EXPECT_TRUE(gev->Equal(renamed));

    // The next four infos each differ from gev in one point: another address, no address, another
    // producer, another transport layer. A failure therefore names the rule that broke.
    EXPECT_FALSE(gev->Equal(Make(producerA, TL_GEV, "192.168.1.11", "00:1A:2B:3C:4D:5E")));
    EXPECT_FALSE(gev->Equal(Make(producerA, TL_GEV, nullptr, "00:1A:2B:3C:4D:5E")));
    EXPECT_FALSE(gev->Equal(Make(producerB, TL_GEV, "192.168.1.10", "00:1A:2B:3C:4D:5E")));
    EXPECT_FALSE(gev->Equal(Make(producerA, TL_U3V, "192.168.1.10", "00:1A:2B:3C:4D:5E")));
    EXPECT_FALSE(gev->Equal(nullptr));

    auto* serial = Make(producerA, TL_GEV, "192.168.1.10", "00:1A:2B:3C:4D:5E");
    serial->SetSN("sn1"); // exact comparison, with case
    EXPECT_FALSE(gev->Equal(serial));

    // Extra items do not count outside GigE Vision.
    EXPECT_TRUE(Make(producerA, TL_CL, "1.1.1.1")->Equal(Make(producerA, TL_CL, "2.2.2.2", "AA")));
}

TEST_F(InfoFixture, UnsetItemsReadAsEmptyTextsAndNullExtras)
{
    // Make would fill in items this test needs unset, so the info is built by hand and put into
    // made for its release.
    auto* info = new CCameraInfo(producerA);
    made.push_back(info);
    EXPECT_STREQ(info->GetVersion(), "");
    EXPECT_EQ(info->GetTLType(), TL_UNKNOWN);
    // An unset extra item reads as null, unlike the empty text of the version, so callers must
    // check it before use.
    EXPECT_EQ(info->GetExInfo(EX_INFO_IP), nullptr);
}
