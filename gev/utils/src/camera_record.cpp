// Field-by-field copy of a DeviceParam into the zero-filled CameraInformation layout.
#include "camera_record.h"

#include <cstring>

namespace gevutil {

namespace {

// Builds the record by zeroing it and then filling it field by field. A text is copied to the
// target's full length: a longer source is cut, and one that fills the field gets no terminator of
// its own.
template <size_t N, size_t M> void copy_text(char (&to)[N], const char (&from)[M])
{
    // The copy reads N bytes from the source, so a shorter source would be overrun.
    static_assert(N <= M);
    std::memcpy(to, from, N);
}

} // namespace

CameraInformation camera_record(const gev::DeviceParam& device)
{
    CameraInformation info {};
    copy_text(info.adapterName, device.adapter_name);
    info.status = device.status;
    copy_text(info.userName, device.user_name);
    info.adapterIp = device.adapter_ip;
    info.adapterMask = device.adapter_mask;
    copy_text(info.model, device.model);
    copy_text(info.vendor, device.manufacturer);
    copy_text(info.sn, device.serial);
    copy_text(info.version, device.version);
    std::memcpy(info.mac, device.mac, sizeof info.mac);
    info.ip = device.device_ip;
    info.subnet = device.device_mask;
    info.gateway = device.device_gateway;
    return info;
}

} // namespace gevutil
