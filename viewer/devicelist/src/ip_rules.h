// Address rules of the IP dialogs: proposal, status of an entered address, mask checks and the batch plan.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace devicelist {

// Status of an entered camera address against its adapter.
enum IpStatus : int { kIpOk = 0, kIpConflict = 1, kIpOtherSegment = 2, kIpIncorrect = 3 };

// The adapter's address with its last octet moved by one (.254 moves down), as the camera's proposal.
QString proposedCameraIp(const QString& adapterIp);
IpStatus checkIpStatus(const QString& ip, const QString& mask, const QString& adapterIp, const QString& adapterMask);

std::optional<uint32_t> parseIpv4(const QString& text);
QString formatIpv4(uint32_t address);
// The address with its leading zeros dropped ("010" is 10: the camera library takes no such text), or the text
// as it stands when it is no address.
QString decimalAddress(const QString& text);
// A mask whose ones all stand left of its zeros.
bool isContiguousMask(const QString& text);

// Why the text is not four numbers from 0 to 255 (`incomplete` when a number is missing), empty when it is.
QString addressTextProblem(const QString& text, const QString& incomplete);

// Why no device can live at the address under the (contiguous) mask, empty when one can: this network,
// loopback, multicast, reserved, limited broadcast, or the network or broadcast address of its subnet.
QString unusableHostAddress(const QString& ip, const QString& mask);
// Why the text cannot be the camera's mask, empty when it can.
QString unusableMask(const QString& mask);
// Why the gateway cannot serve the subnet of the address under the mask, empty when it can (0.0.0.0: none).
QString gatewayOutsideSubnet(const QString& gateway, const QString& ip, const QString& mask);
// Why the camera cannot use the gateway beside a usable address and mask: outside its subnet or its own address.
QString unusableGateway(const QString& gateway, const QString& ip, const QString& mask);

// One adapter of a batch run: its own address and the cameras behind it, in order.
struct BatchAdapter {
    QString adapterIp;
    QStringList cameras;
};
struct BatchAssignment {
    QString camera;
    QString ip; // empty: no free host address was left for this camera
};
// Consecutive host addresses for the cameras of each adapter, the n-th adapter in the block whose third
// octet is the start's plus n; network, broadcast and adapter addresses are skipped and nothing wraps.
std::vector<BatchAssignment> planBatchAddresses(
    const QString& startIp, const QString& mask, const std::vector<BatchAdapter>& adapters);
// Why the plan cannot be sent, empty when every camera gets a usable address of its own: a camera left without
// one, an address no device can use, one in `held` (address -> the adapter or camera using it), one planned twice,
// or the gateway's. Addresses and gateway in decimal.
QString batchPlanProblem(const std::vector<BatchAssignment>& plan, const QString& mask, const QString& gateway,
    const std::map<QString, QString>& held);

} // namespace devicelist

// Checks of the batch dialog's fields; dotted addresses read as decimal.
bool isValidIPAddress(const QString& text);
bool isValidSubnetMask(const QString& text);
