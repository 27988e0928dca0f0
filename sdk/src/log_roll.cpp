// CLog4Roll: finding and reading the rolling-log settings file.
#include "log_roll.h"

#include <cctype>
#include <cstdlib>
#include <dlfcn.h>
#include <lyx/bounded_read.h>
#include <optional>
#include <sstream>
#include <string_view>
#include <unistd.h>

namespace LYXSDK {

// Finds a small settings file and takes a level, a size limit and a path from it. Without a file
// name, ReadCfg builds one from GetProcessInfo and GetModuleInfo, then passes each line through
// Setting and checks the value with IsNumber or PathValue. ReadCfg fills only outputs that still
// hold their unset values, so a caller has to preset them to kNotSet, an empty string and 0, as is
// done here.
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
    // Levels 1 to 8 become 0 to 700 in steps of 100, and larger ones count as 8: 4 gives 300 and
    // 20 gives 700. No real level therefore reaches kNotSet, and the zero check above keeps the
    // unsigned subtraction from wrapping.
    return (std::min<std::uint32_t>(level, 8) - 1) * 100;
}

// Splits the path of the library or program that contains the address. The directory keeps its
// trailing slash so that a file name can be appended directly: "/opt/lib/libx.so" gives
// "/opt/lib/" and "libx.so".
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
    // readlink adds no terminating zero, so the string below is built from the returned length.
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
    // The extension is dropped and the process id added, so "app.bin" in process 42 becomes
    // "app_42_camsdk". A name without a dot is kept whole, because substr accepts npos as a
    // length.
    name = name.substr(0, name.rfind('.')) + "_" + std::to_string(::getpid()) + "_camsdk";
}

namespace {

// A settings file is a few lines; anything far larger is not one.
constexpr std::uint64_t kMostConfigBytes = 1u << 20;

bool IsBlank(char c)
{
    // isspace is undefined for negative values, which a plain char above 127 can be, hence the
    // cast.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string_view SkipBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

// What follows "<key> =" on a line of blanks, the key, blanks, "=" and blanks. Read by hand: the regex matcher
// recursed once a character, and a long line overflowed the stack.
std::optional<std::string_view> Setting(std::string_view line, std::string_view key)
{
    line = SkipBlanks(line);
    // This matches only a prefix. A longer key such as "levels = 3" is turned away below, where
    // "s" stands in place of the "=".
    if (line.substr(0, key.size()) != key) {
        return std::nullopt;
    }
    line = SkipBlanks(line.substr(key.size()));
    if (line.empty() || line.front() != '=') {
        return std::nullopt;
    }
    // The result is a view into the caller's line and is valid only as long as that line is.
    return SkipBlanks(line.substr(1));
}

// Digits, then blanks, an optional "," or ";", and blanks to the end.
bool IsNumber(std::string_view value)
{
    std::size_t at = 0;
    while (at < value.size() && value[at] >= '0' && value[at] <= '9') {
        ++at;
    }
    if (at == 0) {
        return false;
    }
    std::string_view rest = SkipBlanks(value.substr(at));
    // One separator at most is accepted: "10 ;" is a number, while "10;;" and "10 MB" are not.
    if (!rest.empty() && (rest.front() == ',' || rest.front() == ';')) {
        rest = SkipBlanks(rest.substr(1));
    }
    return rest.empty();
}

// A path runs to the line's end; after a carriage return only blanks may follow, and are not part of it.
std::optional<std::string> PathValue(std::string_view value)
{
    // Lines are split at the newline only, so a file with CRLF endings leaves a carriage return
    // here. Blanks before it stay part of the path.
    const auto end = value.find('\r');
    if (end != std::string_view::npos && !SkipBlanks(value.substr(end)).empty()) {
        return std::nullopt;
    }
    value = value.substr(0, end);
    if (value.empty()) {
        return std::nullopt;
    }
    return std::string(value);
}

} // namespace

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
        // The file is sought beside the running program, not beside the module. With a null module
        // the name is "unknown", so a program in /usr/bin reads /usr/bin/unknown.ini.
        file = processDirectory + moduleName.substr(0, moduleName.rfind('.')) + ".ini";
    }
    std::string text;
    if (lyx::readWholeFile(file, kMostConfigBytes, text) != lyx::ReadResult::Ok) {
        return false;
    }
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (const auto value = Setting(line, "level"); value && IsNumber(*value)) {
            // The first usable line wins. A level of 0 maps back to kNotSet, so a later level line
            // can still set it.
            if (level == kNotSet) {
                // The view is copied because atoi needs a terminated string. It stops at the first
                // character that is not a digit, so an accepted trailing "," or ";" does no harm.
                level = Level2Priority(static_cast<std::uint32_t>(std::atoi(std::string(*value).c_str())));
            }
        } else if (const auto size = Setting(line, "max_size"); size && IsNumber(*size)) {
            if (maxSize == 0) {
                maxSize = static_cast<std::uint32_t>(std::atol(std::string(*size).c_str()));
            }
        } else if (const auto named = Setting(line, "path_name")) {
            if (const auto path = PathValue(*named); path && pathName.empty()) {
                pathName = *path;
            }
        }
    }
    // Success means that the file was read, even if it held none of the settings.
    return true;
}

std::string GetDeviceSnString(const char* serial)
{
    return serial != nullptr ? "[" + std::string(serial) + "] " : "[--------] ";
}

} // namespace LYXSDK
