// One INI file as the viewer settings use it: SimpleIni, 8-bit text, the byte-order-mark rule.
#pragma once

// 8-bit text as it stands: no character conversion.
#define SI_NO_CONVERSION
#include <SimpleIni.h>
#include <filesystem>
#include <string>

namespace viewerlogic {

class IniFile {
public:
    // Larger files are refused as not loadable rather than read into memory.
    static constexpr std::uintmax_t kMaxBytes = 4u << 20;

    IniFile();

    // False for a missing, unreadable, oversized or malformed file, and for one with NUL bytes (UTF-16 text).
    bool Load(const std::filesystem::path& path);

    // The value of section/key, or `fallback` when there is none.
    std::string Get(const std::string& section, const std::string& key, const std::string& fallback) const;
    // Replaces an existing key or appends a new one at the end of its section.
    void Set(const std::string& section, const std::string& key, const std::string& value);

    // Writes the whole store back; a file that began with a byte-order mark, or was empty when
    // loaded, gets one. The file is replaced in one step, so a failed write keeps the old one.
    bool Save(const std::filesystem::path& path) const;

private:
    CSimpleIniA m_ini;
    bool m_byteOrderMark = false;
};

} // namespace viewerlogic
