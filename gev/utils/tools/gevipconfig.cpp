// gevipconfig: makes sure the filter driver is installed, lists cameras and gives one a persistent address.
#include "device_text.h"
#include "gevutil/address_text.h"
#include "gevutil/gev_camera_api.h"

#include <arpa/inet.h>
#include <cstring>
#include <iostream>
#include <list>
#include <string>

namespace {

// The tool runs an install check once and then loops over discovery, listing and address change.
// ModifyIpTest fills a fresh camera list on each 'd', show numbers the entries from 1, and mod
// turns the typed digit into an entry and hands its serial number and adapter mask to modify. Text
// from the camera is made printable for the screen, while the raw serial number identifies the
// camera to SetCameraIP. Single characters and whole lines are read from the same input, so
// leftovers between the two matter.
std::string text(const char* field, size_t size)
{
    return gevutil::printable_text(field, size);
}

// The serial number as the camera reports it, for finding it again.
std::string raw_text(const char* field, size_t size)
{
    // strnlen stops at the field's size, so a field filled to the last byte without a terminator
    // is not read past its end.
    return std::string(field, strnlen(field, size));
}

std::string i4toss(uint64_t value)
{
    // Only the low 32 bits are used. They are copied as they lie in memory, so the first byte
    // becomes the first group of the dotted text.
    const auto word = static_cast<uint32_t>(value);
    in_addr address {};
    std::memcpy(&address, &word, sizeof word);
    char out[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, out, sizeof out);
    return out;
}

char read_choice()
{
    char c = 0;
    // End of input counts as 'q', which ends the loop in ModifyIpTest.
    return std::cin >> c ? c : 'q';
}

std::string read_line()
{
    std::string line;
    std::getline(std::cin, line);
    if (line.size() > 255) {
        line.resize(255);
    }
    return line;
}

void DriverInstallTest()
{
    const bool installed = IsDriverInstalled();
    std::cout << "IsDriverInstalled: " << (installed ? 1 : 0) << std::endl;
    if (!installed) {
        InstallDriver("gevfilter.tar");
    }
}

void show(const std::list<CameraInformation>& cameras)
{
    int n = 0;
    for (const auto& c : cameras) {
        std::cout << "id:" << ++n << "; ip:" << i4toss(c.ip) << "; model: " << text(c.model, sizeof c.model)
                  << "; vendor: " << text(c.vendor, sizeof c.vendor)
                  << "; version: " << text(c.version, sizeof c.version) << "; sn: " << text(c.sn, sizeof c.sn)
                  << "; mac: ";
        for (int i = 0; i < 6; ++i) {
            std::cout << (i ? ":" : "") << unsigned { c.mac[i] };
        }
        std::cout << "; subnet:" << i4toss(c.subnet) << "; gateway:" << i4toss(c.gateway)
                  << "; adapterName:" << text(c.adapterName, sizeof c.adapterName)
                  << "; adapterIp:" << i4toss(c.adapterIp) << "; adapterMask:" << i4toss(c.adapterMask) << std::endl;
    }
    std::cout << std::endl;
}

void modify(const std::string& serial, uint64_t mask)
{
    const std::string shown = gevutil::printable_text(serial.data(), serial.size());
    std::cout << "Please input ip of cam[" << shown << "]: " << std::flush;
    // read_choice takes one character and leaves the line break behind; without this call the next
    // read_line would return that remainder instead of the address.
    read_line(); // the rest of the line that held the index
    const std::string address = read_line();
    // Four groups of 0..255 only: a group above 255 would be stored in the camera as its address; nor any address
    // the camera could not be reached at in the adapter's subnet.
    const auto word = gevutil::parse_address(address);
    // The empty result is tested first, because *word may only be read when parsing succeeded.
    if (!word || !gevutil::usable_host_address(*word, static_cast<uint32_t>(mask))) {
        std::cout << "input Err:" << address << std::endl;
    } else {
        std::cout << "--> modify " << shown << " ip to " << address << " ... " << std::endl;
        // The adapter's mask serves twice: for the check above and as the subnet mask given to the
        // camera.
        const long result = SetCameraIP(serial, address, i4toss(mask), "0.0.0.0", true);
        if (result == 0) {
            std::cout << "<-- modify success" << std::endl;
        } else {
            std::cout << "<-- modify error: " << result << std::endl;
        }
    }
    std::cout << std::endl;
}

void mod(const std::list<CameraInformation>& cameras)
{
    std::cout << "Please select index to mod ip: " << std::flush;
    const char c = read_choice();
    // The digit must match a number printed by show: with three cameras '4' returns without a
    // change, and '1' selects offset 0.
    if (c < '1' || c > '9' || static_cast<size_t>(c - '0') > cameras.size()) {
        return;
    }
    const CameraInformation& camera = *std::next(cameras.begin(), c - '1');
    modify(raw_text(camera.sn, sizeof camera.sn), camera.adapterMask);
}

void ModifyIpTest()
{
    for (;;) {
        std::cout << "Please input 'd' to discovery, 'q' to quit: " << std::flush;
        const char c = read_choice();
        if (c == 'q') {
            return;
        }
        if (c == 'd') {
            std::list<CameraInformation> cameras;
            SearchCamera(&cameras);
            if (cameras.empty()) {
                std::cout << "no cameras!" << std::endl;
            } else {
                show(cameras);
                mod(cameras);
            }
        }
        std::cout << std::endl;
    }
}

} // namespace

int main()
{
    DriverInstallTest();
    ModifyIpTest();
    return 0;
}
