// Result codes of the transport core's operations, one table per operation: (name, code, meaning).
// The codes the core's classes give their callers (producer, utility libraries, tools); a table of its
// own because the camera layer's and the viewer logic's numbers mean other things.
// Device statuses (0x8001 to 0x8FFF) pass through unchanged and are not listed here.
#pragma once

// CDevice::OpenDevice, Close, OpenStream and the packet-size search's MTU check.
#define GEV_DEVICE_RESULTS(X)                                                                                          \
    X(kOpenBadAccessMode, -1, "access mode not 1 or 2 in bits 0-1")                                                    \
    X(kOpenNoControlSocket, -2, "control socket not opened")                                                           \
    X(kOpenCcpNotWritten, -3, "CCP not written")                                                                       \
    X(kOpenHeartbeatNotWritten, -4, "heartbeat timeout not written")                                                   \
    X(kCloseNotOpen, -1, "the control socket is not open")                                                             \
    X(kStreamNoControl, -3, "the device's control socket is not open")                                                 \
    X(kMtuBelowLowerBound, -11, "the adapter's MTU leaves no room for the lower bound")                                \
    X(kStreamNotStopped, -1, "the stream channel did not stop or close")

// Opening, starting and sizing a stream or message channel.
#define GEV_CHANNEL_RESULTS(X)                                                                                         \
    X(kChannelNoSocket, -1, "socket not opened")                                                                       \
    X(kChannelNoDestination, -2, "destination not written")                                                            \
    X(kChannelNoSourcePort, -3, "capability or source port not read, or connect refused")                              \
    X(kStartNotOpen, -1, "socket not open")                                                                            \
    X(kStartScpsNotRead, -2, "SCPS not read")                                                                          \
    X(kSearchBadBounds, -1, "upper bound below lower bound, or step 0")                                                \
    X(kSearchStreamOpen, -2, "stream already open")                                                                    \
    X(kSearchStreamNotOpened, -3, "stream not opened")                                                                 \
    X(kSearchNoTestPacket, -4, "no test packet arrived at any size")                                                   \
    X(kSearchScpsNotWritten, -5, "SCPS not written")                                                                   \
    X(kCheckScpsNotWritten, -1, "SCPS not written")                                                                    \
    X(kDatagramTooShort, -1, "a datagram too short for its header")

// CUdp::Send, Recv and Wait.
#define GEV_UDP_RESULTS(X)                                                                                             \
    X(kUdpBadArgument, -1, "no data, a length below 1, or (Send) the socket is not open")                              \
    X(kUdpNoDestination, -2, "Send without a destination")                                                             \
    X(kUdpNotOpen, -2, "Recv on a socket that is not open")                                                            \
    X(kUdpWaitNotOpen, -1, "Wait on a socket that is not open")

// Discovery and the IP change of a device.
#define GEV_DISCOVERY_RESULTS(X)                                                                                       \
    X(kDiscoveryNoList, -1, "no result list")                                                                          \
    X(kDiscoveryNoAdapter, -2, "no usable adapter")                                                                    \
    X(kDiscoveryNotSent, -3, "the DISCOVERY could not be sent on any adapter")                                         \
    X(kCcpAnswerInvalid, -1, "not a CCP read answer to the discovery's request")                                       \
    X(kIpNoRecord, -1, "no device record")                                                                             \
    X(kIpNotChanged, -2, "FORCEIP failed and the device is not found at the new address")                              \
    X(kIpNoControlSocket, -3, "no control socket to the new address")                                                  \
    X(kIpIncomplete, -4, "the device holds the new address but the change is not complete")                            \
    X(kIpPersistentFailed, -5, "the persistent address could not be stored")                                           \
    X(kIpDhcpFailed, -6, "DHCP could not be switched on")

namespace gev::result {

// Turns the operation tables into integer constants, so a code is added or changed in its table
// alone. Each X(name, code, meaning) row becomes one enumerator and the meaning text is dropped:
// X(kChannelNoSocket, -1, "socket not opened") yields kChannelNoSocket = -1. The enums are
// unscoped, so their values convert to the int that methods return without a cast, and a name must
// be unique across all the tables because they share this namespace. Numbers may repeat, so a code
// can be read only together with the operation that returned it.
#define GEV_RESULT_ENUM(name, code, meaning) name = code,
// Here -1 stands for a bad access mode, a close without an open socket, or a stream that did not
// stop, and -3 for an unwritten CCP or a missing control socket. The codes are negative, so they
// cannot collide with the device statuses from 0x8001 that pass through as positive numbers.
enum DeviceResult : int { GEV_DEVICE_RESULTS(GEV_RESULT_ENUM) };
// A step's code may need translating before it leaves the operation: CheckPacketSize returns -1
// when SCPS is not written, and FindMaxPacketSize turns that into -5, since its own -1 means bad
// bounds. For OnRcv, -1 stays distinct from 0, which is a datagram with no complete entry.
enum ChannelResult : int { GEV_CHANNEL_RESULTS(GEV_RESULT_ENUM) };
// A closed socket gives -1 from Send and Wait but -2 from Recv, while -2 from Send means there is
// no destination. Compare with the name that belongs to the call made.
enum UdpResult : int { GEV_UDP_RESULTS(GEV_RESULT_ENUM) };
// Discovery and the IP change both count from -1, so -3 is either a DISCOVERY that was not sent or
// a missing control socket to the new address. After kIpIncomplete the device already holds the
// new address, so look for it there.
enum DiscoveryResult : int { GEV_DISCOVERY_RESULTS(GEV_RESULT_ENUM) };
#undef GEV_RESULT_ENUM

} // namespace gev::result
