// CLog4Roll: finding and reading the rolling-log settings file.
#include "log_roll.h"

#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <lyx/regex.h>
#include <unistd.h>

namespace LYXSDK {

bool CLog4Roll::Open(const void* module, const char* fileName)
{
    std::uint32_t level = kNotSet;
    std::string pathName;
    std::uint32_t maxSize = 0;
    if (!ReadCfg(module, fileName, level, pathName, maxSize)) {
        return false;
    }
    return Open(module, level, pathName, maxSize);
}

bool CLog4Roll::Open(const void*, std::uint32_t, const std::string&, std::uint32_t)
{
    return false;
}

std::uint32_t CLog4Roll::Level2Priority(std::uint32_t level)
{
    if (level == 0) {
        return kNotSet;
    }
    return (std::min<std::uint32_t>(level, 8) - 1) * 100;
}

void CLog4Roll::GetModuleInfo(const void* address, std::string& directory, std::string& name)
{
    Dl_info info {};
    if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fname == nullptr) {
        directory = "./";
        name = "unknown";
        return;
    }
    const std::string path = info.dli_fname;
    const auto slash = path.rfind('/');
    directory = slash != std::string::npos ? path.substr(0, slash + 1) : std::string();
    name = slash != std::string::npos ? path.substr(slash + 1) : path;
}

void CLog4Roll::GetProcessInfo(std::string& directory, std::string& name)
{
    char buffer[1024] = {};
    const std::string link = "/proc/" + std::to_string(::getpid()) + "/exe";
    const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (length <= 0) {
        directory = "./";
        name = "unknown";
        return;
    }
    const std::string path(buffer, static_cast<std::size_t>(length));
    const auto slash = path.rfind('/');
    directory = path.substr(0, slash + 1);
    name = path.substr(slash + 1);
    name = name.substr(0, name.rfind('.')) + "_" + std::to_string(::getpid()) + "_camsdk";
}

bool CLog4Roll::ReadCfg(
    const void* module, const char* fileName, std::uint32_t& level, std::string& pathName, std::uint32_t& maxSize)
{
    std::string file;
    if (fileName != nullptr && *fileName != '\0') {
        file = fileName;
    } else {
        std::string moduleDirectory, moduleName, processDirectory, processName;
        GetModuleInfo(module, moduleDirectory, moduleName);
        GetProcessInfo(processDirectory, processName);
        file = processDirectory + moduleName.substr(0, moduleName.rfind('.')) + ".ini";
    }
    std::ifstream in(file);
    if (!in) {
        return false;
    }
    static const std::regex levelLine(R"(\s*level\s*=\s*(\d+)\s*[,;]?\s*)");
    static const std::regex sizeLine(R"(\s*max_size\s*=\s*(\d+)\s*[,;]?\s*)");
    static const std::regex pathLine(R"(\s*path_name\s*=\s*(\S+.*)\s*)");
    std::string line;
    std::smatch match;
    while (std::getline(in, line)) {
        if (std::regex_match(line, match, levelLine)) {
            if (level == kNotSet) {
                level = Level2Priority(static_cast<std::uint32_t>(std::atoi(match[1].str().c_str())));
            }
        } else if (std::regex_match(line, match, sizeLine)) {
            if (maxSize == 0) {
                maxSize = static_cast<std::uint32_t>(std::atol(match[1].str().c_str()));
            }
        } else if (std::regex_match(line, match, pathLine)) {
            if (pathName.empty()) {
                pathName = match[1].str();
            }
        }
    }
    return true;
}

std::string GetDeviceSnString(const char* serial)
{
    return serial != nullptr ? "[" + std::string(serial) + "] " : "[--------] ";
}

} // namespace LYXSDK
