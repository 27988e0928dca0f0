// Loading and saving INI files with SimpleIni.
#include "ini_file.h"

#include <lyx/atomic_file.h>
#include <lyx/bounded_read.h>
#include <system_error>

namespace viewerlogic {

namespace {
constexpr char kBom[] = "\xEF\xBB\xBF";
constexpr std::size_t kBomSize = 3;
} // namespace

IniFile::IniFile()
    : m_ini(/*isUtf8=*/false, /*multiKey=*/false, /*multiLine=*/false)
{
}

bool IniFile::Load(const std::filesystem::path& path)
{
    // One open that never waits, bounded by what it found: a pipe or a growing file swapped in after a check by
    // name would block the load or be read without bound.
    std::string data;
    if (lyx::readWholeFile(path, kMaxBytes, data) != lyx::ReadResult::Ok) {
        return false;
    }
    // SimpleIni's parse ends at a NUL byte (a UTF-16 file has one in every character): what follows would be
    // dropped by the next save.
    if (data.find('\0') != std::string::npos) {
        return false;
    }
    m_byteOrderMark = data.empty() || data.compare(0, kBomSize, kBom) == 0;
    if (data.compare(0, kBomSize, kBom) == 0) {
        data.erase(0, kBomSize);
    }
    m_ini.Reset();
    return m_ini.LoadData(data) >= 0;
}

std::string IniFile::Get(const std::string& section, const std::string& key, const std::string& fallback) const
{
    return m_ini.GetValue(section.c_str(), key.c_str(), fallback.c_str());
}

void IniFile::Set(const std::string& section, const std::string& key, const std::string& value)
{
    m_ini.SetValue(section.c_str(), key.c_str(), value.c_str());
}

bool IniFile::Save(const std::filesystem::path& path) const
{
    std::string text;
    if (m_ini.Save(text, false) < 0) {
        return false;
    }
    if (m_byteOrderMark) {
        text.insert(0, kBom, kBomSize);
    }
    return !lyx::saveFileAtomically(path, text);
}

} // namespace viewerlogic
