// Address rules of the IP dialogs.
#include "ip_rules.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QRegularExpression>
#include <set>

namespace devicelist {

namespace {
const QRegularExpression& notDigit()
{
    static const QRegularExpression pattern("[^0-9]");
    return pattern;
}
QString translated(const char* text)
{
    return QCoreApplication::translate("IpConfigDlg", text);
}
} // namespace

std::optional<uint32_t> parseIpv4(const QString& text)
{
    const QStringList parts = text.split('.');
    if (parts.size() != 4)
        return std::nullopt;
    uint32_t address = 0;
    for (const QString& part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok);
        if (!ok || value > 255 || part.size() > 3 || part.contains(notDigit()))
            return std::nullopt;
        address = (address << 8) | value;
    }
    return address;
}

QString formatIpv4(uint32_t a)
{
    return QString("%1.%2.%3.%4").arg(a >> 24).arg((a >> 16) & 0xff).arg((a >> 8) & 0xff).arg(a & 0xff);
}

QString decimalAddress(const QString& text)
{
    const std::optional<uint32_t> address = parseIpv4(text);
    return address ? formatIpv4(*address) : text;
}

bool isContiguousMask(const QString& text)
{
    const std::optional<uint32_t> mask = parseIpv4(text);
    if (!mask)
        return false;
    const uint32_t inverted = ~*mask;
    // The zeros form one run at the right end exactly when inverted + 1 is a power of two. An all-zero mask
    // puts every address in one subnet: no device is set up that way, and it would skip every subnet check.
    return *mask != 0 && (inverted & (inverted + 1)) == 0;
}

// Reports the first problem from the left, or an empty string when there is none. It has to reject
// each text that parseIpv4 rejects: callers go on with value_or(0), which would turn an unnoticed
// bad text into 0.0.0.0.
QString addressTextProblem(const QString& text, const QString& incomplete)
{
    const QStringList parts = text.split('.');
    if (parts.size() != 4)
        return incomplete;
    for (const QString& part : parts) {
        if (part.isEmpty())
            return incomplete;
        bool ok = false;
        const uint value = part.toUInt(&ok);
        if (!ok || part.size() > 3 || part.contains(notDigit()))
            return translated("\"%1\" is not a number from 0 to 255.").arg(part);
        if (value > 255)
            return translated("%1 is above 255, the largest number of an address.").arg(part);
    }
    return QString();
}

// The special ranges are tested on the address alone, before the mask is looked at. A mask that is
// not contiguous turns into netmask 0 and skips the subnet tests, so an empty result says nothing
// about the mask; unusableMask judges that.
QString unusableHostAddress(const QString& ip, const QString& mask)
{
    const std::optional<uint32_t> address = parseIpv4(ip);
    if (!address)
        return addressTextProblem(ip, translated("The IP address is not complete."));
    const uint32_t first = *address >> 24;
    if (first == 0)
        return translated("Addresses 0.x.x.x stand for this network, not for a device.");
    if (first == 127)
        return translated("Addresses 127.x.x.x are the computer's own loopback addresses.");
    if (first >= 224 && first <= 239)
        return translated("Addresses 224.x.x.x to 239.x.x.x are multicast groups, not devices.");
    // Stands before the test for 240 and above, which would catch this address too and give the
    // wider reason.
    if (*address == 0xffffffffu)
        return translated("255.255.255.255 is the broadcast address.");
    if (first >= 240)
        return translated("Addresses 240.x.x.x and above are reserved.");
    const uint32_t netmask = isContiguousMask(mask) ? parseIpv4(mask).value_or(0) : 0;
    // Subnets of one or two addresses have neither a network nor a broadcast address.
    if (netmask != 0 && ~netmask > 1) {
        if ((*address & ~netmask) == 0)
            return translated("The IP address is the network address of its subnet.");
        if ((*address & ~netmask) == ~netmask)
            return translated("The IP address is the broadcast address of its subnet.");
    }
    return QString();
}

QString unusableMask(const QString& mask)
{
    if (const QString problem = addressTextProblem(mask, translated("A number of the mask is missing."));
        !problem.isEmpty())
        return problem;
    // Zero is asked first because isContiguousMask refuses it too, which would lead to the reason
    // about ones and zeros below.
    if (parseIpv4(mask).value_or(0) == 0)
        return translated("A mask of zeros puts every address into one subnet.");
    if (!isContiguousMask(mask))
        return translated("Its ones do not all stand left of its zeros.");
    return QString();
}

QString gatewayOutsideSubnet(const QString& gateway, const QString& ip, const QString& mask)
{
    if (const QString problem = addressTextProblem(gateway, translated("A number of the gateway is missing."));
        !problem.isEmpty())
        return problem;
    const uint32_t address = parseIpv4(gateway).value_or(0);
    // 0.0.0.0 is no gateway at all: the camera only talks within its subnet.
    if (address == 0)
        return QString();
    const uint32_t netmask = parseIpv4(mask).value_or(0), host = parseIpv4(ip).value_or(0);
    if ((address & netmask) != (host & netmask))
        return translated("It is not in the subnet of the IP address %1 with the mask %2.").arg(ip, mask);
    if (~netmask > 1 && (address & ~netmask) == 0)
        return translated("It is the network address of the subnet.");
    if (~netmask > 1 && (address & ~netmask) == ~netmask)
        return translated("It is the broadcast address of the subnet.");
    return QString();
}

QString unusableGateway(const QString& gateway, const QString& ip, const QString& mask)
{
    if (const QString problem = gatewayOutsideSubnet(gateway, ip, mask); !problem.isEmpty())
        return problem;
    // The camera would send what leaves its subnet back to itself.
    const uint32_t address = parseIpv4(gateway).value_or(0);
    if (address != 0 && address == parseIpv4(ip).value_or(0))
        return translated("It is the camera's own IP address.");
    return QString();
}

QString proposedCameraIp(const QString& adapterIp)
{
    QStringList parts = adapterIp.split('.');
    if (parts.size() != 4)
        return QString();
    // Steps up by one, or down from 254 on, so 254 does not lead to 255: 10 gives 11, 254 gives
    // 253, 255 gives 254. The result is not checked against other devices.
    const uint last = parts[3].toUInt();
    parts[3] = QString::number(last < 254 ? last + 1 : last - 1);
    return parts.join('.');
}

IpStatus checkIpStatus(const QString& ip, const QString& mask, const QString& adapterIp, const QString& adapterMask)
{
    if (ip == "0.0.0.0" || ip == "255.255.255.255")
        return kIpIncorrect;
    if (ip == adapterIp)
        return kIpConflict;
    const QStringList entered = ip.split('.'), enteredMask = mask.split('.');
    const QStringList adapter = adapterIp.split('.'), adapterM = adapterMask.split('.');
    // Missing octets read as 0, like empty fields.
    auto octet = [](const QStringList& list, int i) { return i < list.size() ? list[i].toUInt() : 0u; };
    if (octet(entered, 0) == 0)
        return kIpIncorrect;
    // Comes before the masking, which could hide the excess: 300 & 255 is 44, so an octet of 300
    // could pass for 44.
    for (const QString& part : entered) {
        if (part.toUInt() > 255)
            return kIpIncorrect;
    }
    for (int i = 0; i < 4; ++i) {
        if ((octet(entered, i) & octet(enteredMask, i)) != (octet(adapter, i) & octet(adapterM, i)))
            return kIpOtherSegment;
    }
    return kIpOk;
}

std::vector<BatchAssignment> planBatchAddresses(
    const QString& startIp, const QString& mask, const std::vector<BatchAdapter>& adapters)
{
    std::vector<BatchAssignment> plan;
    const std::optional<uint32_t> start = parseIpv4(startIp);
    const bool maskOk = isContiguousMask(mask);
    const uint32_t netmask = maskOk ? parseIpv4(mask).value_or(0) : 0;
    // Holds the adapters' own addresses, not the ones handed out. With a wide mask a long camera
    // list can run into the next adapter's block; batchPlanProblem finds such doubles.
    std::set<uint32_t> taken;
    for (const BatchAdapter& adapter : adapters) {
        if (const std::optional<uint32_t> own = parseIpv4(adapter.adapterIp))
            taken.insert(*own);
    }
    for (size_t n = 0; n < adapters.size(); ++n) {
        const uint32_t startAddress = start.value_or(0);
        // Past 255 there is no block: starting at 192.168.254.x, the third adapter would need 256,
        // and its cameras get empty entries.
        const uint32_t third = ((startAddress >> 8) & 0xff) + uint32_t(n);
        const bool blockExists = start && maskOk && third <= 255;
        const uint32_t base = (startAddress & 0xffff00ffu) | (third << 8);
        const uint32_t network = base & netmask;
        const uint32_t broadcast = network | ~netmask;
        uint64_t next = uint64_t(base) + 1;
        for (const QString& camera : adapters[n].cameras) {
            while (blockExists && next < broadcast && (next == network || taken.count(uint32_t(next)) != 0))
                ++next;
            if (!blockExists || next >= broadcast || next <= network) {
                plan.push_back({ camera, QString() });
                continue;
            }
            plan.push_back({ camera, formatIpv4(uint32_t(next)) });
            ++next;
        }
    }
    return plan;
}

// Returns the first problem in plan order, or an empty string when none is found. Addresses are
// compared as text; those from planBatchAddresses carry no leading zeros, so the keys of held and
// the gateway match only in that form, which decimalAddress produces.
QString batchPlanProblem(const std::vector<BatchAssignment>& plan, const QString& mask, const QString& gateway,
    const std::map<QString, QString>& held)
{
    std::map<QString, QString> planned;
    for (const BatchAssignment& a : plan) {
        if (a.ip.isEmpty())
            return translated("No address is left for the camera %1: the range runs past the last host of its subnet.")
                .arg(a.camera);
        if (const QString reason = unusableHostAddress(a.ip, mask); !reason.isEmpty())
            return translated("No camera can use the IP address %1.").arg(a.ip) + "\n" + reason;
        if (const auto holder = held.find(a.ip); holder != held.end())
            return translated("The address %1 planned for the camera %2 is already used by %3.")
                .arg(a.ip, a.camera, holder->second);
        if (const auto [first, fresh] = planned.emplace(a.ip, a.camera); !fresh)
            return translated("The address %1 would go to two cameras, %2 and %3.").arg(a.ip, first->second, a.camera);
        if (a.ip == gateway)
            return translated("The gateway %1 is the address planned for the camera %2.").arg(gateway, a.camera);
    }
    return QString();
}

} // namespace devicelist

bool isValidIPAddress(const QString& text)
{
    // Four numbers read as decimal, as the batch plan reads them ("010" is 10, not octal 8).
    if (!text.contains(':')) {
        const std::optional<uint32_t> address = devicelist::parseIpv4(text);
        return address && (*address & 0xff) != 0xff;
    }
    QHostAddress address;
    if (!address.setAddress(text))
        return false;
    if (address.protocol() == QAbstractSocket::IPv4Protocol)
        return (address.toIPv4Address() & 0xff) != 0xff;
    return true;
}

bool isValidSubnetMask(const QString& text)
{
    // Accepts the prefix form from /1 to /32; /0, /33 and /08 do not match.
    static const QRegularExpression prefix("^/([1-9]|[1-2][0-9]|3[0-2])$");
    // The octets alone would let 0.255.0.255 through; only a contiguous mask is one.
    return prefix.match(text).hasMatch() || devicelist::isContiguousMask(text);
}
