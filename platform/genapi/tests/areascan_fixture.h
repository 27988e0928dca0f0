// The area-scan camera fixture: its description and a memory port filled with its power-up registers.
#pragma once

#include "memory_port.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace genapi_test {

// Test data files become a ready camera: the defaults file is parsed line by line into port
// memory, then the XML description is loaded and connected to that port. Lines hold a hexadecimal
// address, a length, a feature name and a value, where a "string:" or "float:" prefix selects the
// encoding.
inline std::string fixturePath(const char* name)
{
    return std::string(GENAPI_TEST_DATA) + "/" + name;
}

inline std::string readFixture(const char* name)
{
    std::ifstream in(fixturePath(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Fills the port from areascan_camera_defaults.txt (big-endian, as the device serves it).
inline void loadDefaults(MemoryPort& port)
{
    std::istringstream lines(readFixture("areascan_camera_defaults.txt"));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream in(line);
        std::string address, feature, value;
        size_t length = 0;
        in >> address >> length >> feature;
        // Skips the blanks but reads the rest of the line, so values may contain spaces.
        std::getline(in >> std::ws, value);
        const size_t a = std::stoul(address, nullptr, 16);
        if (value.rfind("string:", 0) == 0) {
            const std::string text = value.substr(7);
            // Longer text is cut at the register length; shorter text leaves the remaining bytes
            // untouched.
            std::memcpy(port.memory.data() + a, text.data(), std::min(text.size(), length));
            continue;
        }
        uint64_t raw = 0;
        if (value.rfind("float:", 0) == 0) {
            const float f = std::stof(value.substr(6));
            uint32_t bits = 0;
            std::memcpy(&bits, &f, 4);
            raw = bits;
        } else {
            raw = std::stoull(value);
        }
        // Highest byte first: 9000 is 0x2328, so a length of 4 stores 00 00 23 28.
        for (size_t k = 0; k < length; ++k)
            port.memory[a + k] = static_cast<uint8_t>(raw >> (8 * (length - 1 - k)));
    }
}

struct AreaScanCamera {
    AreaScanCamera()
        : port(0x20000)
    {
        loadDefaults(port);
        map._LoadXMLFromFile(fixturePath("areascan_camera.xml").c_str());
        map._Connect(&port, "Device");
    }
    GenApi::INode* node(const char* name) const { return map._GetNode(name); }

    // Declared before map, so the port outlives the map that holds its address.
    MemoryPort port;
    GenApi::CNodeMapRef map { "Device" };
};

} // namespace genapi_test
