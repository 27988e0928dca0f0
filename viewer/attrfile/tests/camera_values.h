// The values the attribute tests give the selector camera before an export.
#pragma once

#include "attr_device.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace attrfile_test {

// Shared ground for the tests: known register values for the selector camera, whole-file reading
// and writing, and a folder that lives as long as its object. The values are poked, so they do not
// show in the write counts, and the expected texts of the export tests depend on them.
inline void giveValues(CountingPort& port)
{
    port.poke<uint32_t>(kSelector, 0); // entry A
    port.poke<int32_t>(kSelectedA, 7);
    port.poke<int32_t>(kSelectedB, -3);
    port.poke<double>(kExposure, 1234.123456);
    port.poke<uint32_t>(kEnabled, 1);
    port.pokeText(kLabel, "cam one");
    port.poke<uint32_t>(kFlags, 0x1F);
    port.poke<double>(kTemperature, 36.5);
    port.poke<uint32_t>(kCurrentIP, 0xC0A80164); // 192.168.1.100
    port.poke<uint32_t>(kPersistentIP, 0x0A000002); // 10.0.0.2
    port.poke<uint64_t>(kMac, 0x001C2B3A4D5EULL);
    port.poke<uint32_t>(kPacketSize, 1500);
    port.poke<uint32_t>(kUserSet, 1); // UserSet1
    port.poke<uint64_t>(kRange, 0x180000000ULL); // High, beyond 32 bits
}

inline std::string readText(const std::filesystem::path& path)
{
    // Binary mode keeps line ends as they are, so that files can be compared byte by byte. A file
    // that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeText(const std::filesystem::path& path, const std::string& text)
{
    // The stream is a temporary and closes at the end of the statement, so the text can be read
    // back right away.
    std::ofstream(path, std::ios::binary) << text;
}

// A folder of its own per test, removed afterwards.
struct TempDir {
    // The process id separates test programs running side by side, the counter separates folders
    // within one of them.
    TempDir()
        : path(std::filesystem::temp_directory_path()
            / ("attrfile_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++)))
    {
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string file(const std::string& name) const { return (path / name).string(); }
    static int& counter()
    {
        static int n = 0;
        return n;
    }
    std::filesystem::path path;
};

} // namespace attrfile_test
