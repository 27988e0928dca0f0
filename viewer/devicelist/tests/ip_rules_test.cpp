// Address rules: proposal, status of an entered address, addresses no device can use, masks, batch plan.
#include "guitest/interface_checks.h"
#include "ip_rules.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using namespace devicelist;

// Runs the plain address functions of ip_rules.h over tables of dotted text, with no camera,
// service or widget involved. Most tests loop over rows of input and expected result and stream
// the input into the failure message, so a broken rule names its row. The functions that refuse an
// address or gateway return the reason as text, and an empty string means usable. For the batch
// plan, planned() first flattens the result into strings, so one comparison covers the order, the
// addresses and the cameras left without one.
TEST(IpRules, ProposalMovesTheAdapterOctet)
{
    // The proposal is a direct neighbour of the adapter's address: one up as long as that stays at
    // or below .254, otherwise one down. So .253 gives .254, while .254 gives .253 and .255 gives
    // .254, and the proposal is neither the adapter's own address nor .255. Text that is not four
    // octets gives an empty proposal.
    const std::pair<const char*, const char*> cases[]
        = { { "192.168.1.10", "192.168.1.11" }, { "192.168.1.1", "192.168.1.2" }, { "192.168.1.253", "192.168.1.254" },
              { "192.168.1.254", "192.168.1.253" }, { "192.168.1.255", "192.168.1.254" }, { "", "" }, { "1.2.3", "" } };
    for (const auto& [adapter, proposed] : cases)
        EXPECT_EQ(proposedCameraIp(adapter), proposed) << adapter;
}

TEST(IpRules, AddressesNoDeviceCanLiveAt)
{
    const struct {
        const char* ip;
        const char* mask;
        bool usable;
    } cases[] = {
        { "0.0.0.0", "255.0.0.0", false },
        { "0.213.0.50", "255.255.0.0", false },
        { "127.0.0.1", "255.0.0.0", false },
        { "224.0.0.1", "255.255.255.0", false },
        { "239.255.255.250", "255.255.255.0", false },
        { "240.0.0.1", "255.255.255.0", false },
        { "255.255.255.255", "255.255.255.255", false },
        { "172.16.0.0", "255.240.0.0", false },
        { "172.31.255.255", "255.240.0.0", false },
        { "172.31.255.254", "255.240.0.0", true },
        { "1.0.0.1", "255.0.0.0", true },
        { "223.255.255.254", "255.255.255.0", true },
        // Point-to-point and single-host subnets use every address.
        { "192.168.1.0", "255.255.255.254", true },
        { "192.168.1.255", "255.255.255.255", true },
        { "192.168.1", "255.255.255.0", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(unusableHostAddress(c.ip, c.mask).isEmpty(), c.usable) << c.ip << "/" << c.mask;
}

TEST(IpRules, RefusalsReadInChinese)
{
    // The translation has to be in place before the reasons are fetched, as they are turned into
    // text inside the call. Asserting that it loaded keeps a missing translation from showing up
    // as a row of wording failures.
    lyx::guitest::ChineseTranslation zh;
    ASSERT_TRUE(zh.loaded());
    for (const char* ip : { "1.2.3", "0.1.2.3", "127.0.0.1", "224.0.0.1", "255.255.255.255", "240.0.0.1", "10.0.0.0",
             "10.255.255.255" }) {
        const QString text = unusableHostAddress(ip, "255.0.0.0");
        // Three Latin letters in a row count as an untranslated word; a shorter run such as "IP"
        // may stay in the Chinese text.
        EXPECT_FALSE(text.contains(QRegularExpression("[A-Za-z]{3,}"))) << ip << ": " << text.toStdString();
    }
}

TEST(IpRules, StatusOfTheEnteredAddress)
{
    const struct {
        const char* ip;
        const char* mask;
        IpStatus status;
    } cases[] = {
        { "192.168.1.20", "255.255.255.0", kIpOk },
        { "0.0.0.0", "255.255.255.0", kIpIncorrect },
        { "255.255.255.255", "255.255.255.0", kIpIncorrect },
        { "0.168.1.20", "255.255.255.0", kIpIncorrect },
        { ".168.1.20", "255.255.255.0", kIpIncorrect },
        { "192.168.1.10", "255.255.255.0", kIpConflict },
        { "192.168.2.20", "255.255.255.0", kIpOtherSegment },
        // A wider mask on the camera's side still has to match the adapter's network.
        { "192.168.2.20", "255.255.0.0", kIpOtherSegment },
        { "192.168..5", "255.255.255.0", kIpOtherSegment },
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkIpStatus(c.ip, c.mask, "192.168.1.10", "255.255.255.0"), c.status) << c.ip << " " << c.mask;
}

TEST(IpRules, MasksMustBeContiguous)
{
    const std::pair<const char*, bool> cases[]
        = { { "255.255.255.0", true }, { "255.255.254.0", true }, { "255.255.255.255", true }, { "0.0.0.0", false },
              { "128.0.0.0", true }, { "255.255.255.1", false }, { "0.255.0.255", false }, { "255.0.255.0", false },
              { "255.255.255", false }, { "255.255.255.256", false }, { "...", false } };
    for (const auto& [mask, ok] : cases) {
        EXPECT_EQ(isContiguousMask(mask), ok) << mask;
        EXPECT_EQ(isValidSubnetMask(mask), ok) << mask;
    }
    EXPECT_TRUE(isValidSubnetMask("/24"));
    EXPECT_FALSE(isValidSubnetMask("/33"));
    EXPECT_FALSE(isValidSubnetMask("/0"));
}

TEST(IpRules, ValidAddressesForTheBatch)
{
    // No mask is passed, so a last octet of 255 is refused outright, also when written as 0255. An
    // IPv6 address passes, so a true result alone does not promise four octets.
    const std::pair<const char*, bool> cases[] = { { "192.168.1.1", true }, { "192.168.1.255", false },
        { "192.168.1.", false }, { "...", false }, { "300.1.1.1", false }, { "::1", true },
        // Decimal, as the plan reads it: Qt's parser would take 010 as 8 and refuse 09.
        { "192.168.1.09", true }, { "192.168.010.1", true }, { "192.168.1.0255", false } };
    for (const auto& [ip, ok] : cases)
        EXPECT_EQ(isValidIPAddress(ip), ok) << ip;
}

QStringList planned(const char* start, const char* mask, const std::vector<BatchAdapter>& adapters)
{
    // One "camera=address" entry per assignment, in plan order. A camera that got no address stays
    // in the list as "-", so a test sees it failed rather than vanished.
    QStringList out;
    for (const BatchAssignment& a : planBatchAddresses(start, mask, adapters))
        out << a.camera + "=" + (a.ip.isEmpty() ? "-" : a.ip);
    return out;
}

TEST(IpRules, BatchPlanStaysInsideTheHostRange)
{
    EXPECT_EQ(
        planned("192.168.1.1", "255.255.255.0", { { "10.0.0.1", { "a", "b", "c" } }, { "10.0.1.1", { "d", "e" } } }),
        QStringList({ "a=192.168.1.2", "b=192.168.1.3", "c=192.168.1.4", "d=192.168.2.2", "e=192.168.2.3" }));
    // No wrap from .255 to .0: the broadcast address and what lies beyond fail.
    EXPECT_EQ(planned("10.0.0.250", "255.255.255.0", { { "", { "a", "b", "c", "d", "e", "f" } } }),
        QStringList({ "a=10.0.0.251", "b=10.0.0.252", "c=10.0.0.253", "d=10.0.0.254", "e=-", "f=-" }));
    // The adapters' own addresses are skipped; a start on the network address begins at the first host.
    EXPECT_EQ(planned("192.168.1.0", "255.255.255.0", { { "192.168.1.2", { "a", "b" } } }),
        QStringList({ "a=192.168.1.1", "b=192.168.1.3" }));
    // A wider mask keeps going across the third octet inside its block.
    EXPECT_EQ(planned("10.1.0.254", "255.255.0.0", { { "", { "a", "b", "c" } } }),
        QStringList({ "a=10.1.0.255", "b=10.1.1.0", "c=10.1.1.1" }));
    // A block whose third octet would pass 255, and masks with gaps, give no addresses.
    EXPECT_EQ(planned("10.0.255.1", "255.255.255.0", { { "", { "a" } }, { "", { "b" } } }),
        QStringList({ "a=10.0.255.2", "b=-" }));
    EXPECT_EQ(planned("10.0.0.1", "0.255.0.255", { { "", { "a" } } }), QStringList({ "a=-" }));
    // A start with an empty last octet gives no address either, and the camera is still reported.
    EXPECT_EQ(planned("10.0.0.", "255.255.255.0", { { "", { "a" } } }), QStringList({ "a=-" }));
}

// The gateway beside a usable address: none at all, a host of the subnet, or refused with its reason.
TEST(IpRules, GatewaysTheCameraCanUse)
{
    const struct {
        const char* gateway;
        const char* ip;
        const char* mask;
        const char* reason; // "" usable
    } cases[] = {
        { "0.0.0.0", "192.168.1.20", "255.255.255.0", "" },
        { "192.168.1.1", "192.168.1.20", "255.255.255.0", "" },
        { "192.168.2.1", "192.168.1.20", "255.255.0.0", "" },
        { "192.168.2.1", "192.168.1.20", "255.255.255.0", "not in the subnet" },
        { "192.168.1.0", "192.168.1.20", "255.255.255.0", "network address" },
        { "192.168.1.255", "192.168.1.20", "255.255.255.0", "broadcast address" },
        // Point-to-point and single-host subnets have neither network nor broadcast address.
        { "10.0.0.0", "10.0.0.1", "255.255.255.254", "" },
        { "10.0.0.1", "10.0.0.1", "255.255.255.255", "own IP address" },
        { "192.168.1.20", "192.168.1.20", "255.255.255.0", "own IP address" },
        { "192.168.1.020", "192.168.1.20", "255.255.255.0", "own IP address" },
        { "10.0.0.2", "10.0.0.1", "255.255.255.255", "not in the subnet" },
        { "192.168.1.256", "192.168.1.20", "255.255.255.0", "256 is above 255" },
        { "192.168.1.", "192.168.1.20", "255.255.255.0", "gateway is missing" },
        { "192.168.1.01", "192.168.1.20", "255.255.255.0", "" },
    };
    for (const auto& c : cases) {
        const QString reason = unusableGateway(c.gateway, c.ip, c.mask);
        // Both checks are needed: every string contains the empty one, so the second check alone
        // would pass a usable gateway that was refused.
        EXPECT_EQ(reason.isEmpty(), QString(c.reason).isEmpty()) << c.gateway << ": " << reason.toStdString();
        EXPECT_TRUE(reason.contains(c.reason)) << c.gateway << ": " << reason.toStdString();
    }
    // Leading zeros are dropped, with 010 read as ten and not as octal eight. Text with an octet
    // above 255 comes back unchanged.
    EXPECT_EQ(decimalAddress("192.168.010.001"), "192.168.10.1");
    EXPECT_EQ(decimalAddress("192.168.1.256"), "192.168.1.256");
}

} // namespace
