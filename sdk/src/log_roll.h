// CLog4Roll: the rolling-log settings file (level, max_size, path_name) read when the library loads.
#pragma once

#include <cstdint>
#include <string>

namespace LYXSDK {

class CLog4Roll {
public:
    static constexpr std::uint32_t kNotSet = 800;

    CLog4Roll() = default;
    virtual ~CLog4Roll() = default;

    // Reads the settings; the values have no further effect, so both forms answer false.
    bool Open(const void* module, const char* fileName);
    bool Open(const void* module, std::uint32_t level, const std::string& pathName, std::uint32_t maxSize);
    bool ReadCfg(
        const void* module, const char* fileName, std::uint32_t& level, std::string& pathName, std::uint32_t& maxSize);
    static void GetModuleInfo(const void* address, std::string& directory, std::string& name);
    static void GetProcessInfo(std::string& directory, std::string& name);
    static std::uint32_t Level2Priority(std::uint32_t level);
};

// "[serial] ", or "[--------] " without one.
std::string GetDeviceSnString(const char* serial);

} // namespace LYXSDK
