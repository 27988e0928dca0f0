// SearchCamera and SetCameraIP over the transport core's discovery and IP configuration.
#include "camera_record.h"
#include "gev/discovery.h"
#include "gevutil/address_text.h"
#include "gevutil/gev_camera_api.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr unsigned kSearchMs = 1000;

gev::DiscoveryOptions discovery_options()
{
    gev::DiscoveryOptions options;
#ifdef GEVUTIL_SOCKET_ONLY
    // The IP libraries keep the record seen first.
    options.prefer_device_subnet = false;
#endif
    return options;
}

} // namespace

extern "C" void SearchCamera(std::list<CameraInformation>* cameras)
{
    if (cameras == nullptr) {
        return;
    }
    std::list<gev::DeviceParam> found;
    gev::discovery(&found, kSearchMs, true, discovery_options());
    for (const auto& device : found) {
        cameras->push_back(gevutil::camera_record(device));
    }
}

extern "C" long SetCameraIP(const std::string& serial, const std::string& ip, const std::string& mask,
    const std::string& gateway, bool persistent)
{
    // A malformed text would otherwise become the camera's (persistent) address.
    const auto ip_word = gevutil::parse_address(ip);
    const auto mask_word = gevutil::parse_address(mask);
    const auto gateway_word = gevutil::parse_address(gateway);
    if (!ip_word || !mask_word || !gateway_word) {
        return kSetIpBadAddressText;
    }
    // Well-formed but unusable: the camera would keep (persistently) an address it cannot be reached at. All three 0
    // is no address but the request to start the camera's own configuration (DHCP, link-local) again.
    const bool restart = *ip_word == 0 && *mask_word == 0 && *gateway_word == 0;
    if (!restart
        && (!gevutil::usable_mask(*mask_word) || !gevutil::usable_host_address(*ip_word, *mask_word)
            || (*gateway_word != 0 && !gevutil::usable_host_address(*gateway_word, *mask_word)))) {
        return kSetIpBadAddressText;
    }
    gev::DeviceParam device {};
    std::memcpy(device.serial, serial.data(), std::min(serial.size(), sizeof device.serial));
    if (!gev::patternDiscovery(&device, gev::kMatchSerial, kSearchMs)) {
        return kSetIpNoCamera;
    }
    const int result = gev::setDeviceIp(&device, *ip_word, *mask_word, *gateway_word, persistent, false);
    switch (result) {
    case 0:
    case -2:
    case -3:
    case -4:
    case -5:
        return result;
    default:
        return kSetIpIncomplete;
    }
}
