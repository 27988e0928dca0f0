// A fresh folder per test, removed afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace viewerlogic::testing {

// Gives a test its own folder under the system's temporary path, named after suite, test and
// process id, and deletes it with all contents on destruction. It can't be copied, as two owners
// would remove the same folder.
class TempDir {
public:
    TempDir()
    {
        // Null outside a running test, so the object has to be created within one, for example as
        // a fixture member.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_path = std::filesystem::temp_directory_path()
            / ("viewerlogic-" + std::string(info->test_suite_name()) + "-" + info->name() + "-"
                + std::to_string(::getpid()));
        // Clears what an earlier process with the same id may have left.
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    void Write(const std::string& name, const std::string& text) const
    {
        std::ofstream(m_path / name, std::ios::binary) << text;
    }

    std::string Read(const std::string& name) const
    {
        // A missing file reads as an empty string.
        std::ifstream in(m_path / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    bool Exists(const std::string& name) const { return std::filesystem::exists(m_path / name); }

private:
    std::filesystem::path m_path;
};

} // namespace viewerlogic::testing
