// Test helpers of the installer: tar archives built member by member, a folder only root may write, a stand-in sudo
// and a run as another user.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace gev::install::test {

namespace fs = std::filesystem;

struct TarMember {
    std::string name;
    char type = '0'; // '0' file, '5' folder, '1' hard link, '2' symbolic link, '3' device, 'L' long name, 'x' pax
    std::string content;
    std::string link;
    unsigned mode = 0755;
};

// A POSIX tar archive of `members`, as tar writes one.
inline std::string tar_archive(const std::vector<TarMember>& members)
{
    std::string out;
    // Zero-padded octal digits and a closing zero, as the header's number fields hold them.
    const auto field = [](char* at, size_t size, unsigned long long value) {
        for (size_t i = size - 1; i-- > 0; value /= 8) {
            at[i] = static_cast<char>('0' + value % 8);
        }
        at[size - 1] = '\0';
    };
    for (const TarMember& m : members) {
        char h[512] = {};
        std::memcpy(h, m.name.data(), std::min<size_t>(m.name.size(), 100));
        field(h + 100, 8, m.mode);
        field(h + 108, 8, 0);
        field(h + 116, 8, 0);
        field(h + 124, 12, m.content.size());
        field(h + 136, 12, 0);
        h[156] = m.type;
        std::memcpy(h + 157, m.link.data(), std::min<size_t>(m.link.size(), 100));
        std::memcpy(h + 257,
            "ustar\0"
            "00",
            8);
        std::memset(h + 148, ' ', 8);
        unsigned sum = 0;
        for (unsigned char c : h) {
            sum += c;
        }
        field(h + 148, 7, sum);
        out.append(h, sizeof h);
        out += m.content;
        out.append((512 - m.content.size() % 512) % 512, '\0');
    }
    out.append(1024, '\0');
    return out;
}

inline void write_file(const fs::path& path, const std::string& text, unsigned mode = 0644)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    ::chmod(path.c_str(), mode);
}

// The archive of a service program that is a shell script doing `script`.
inline std::string service_archive(const std::string& script)
{
    return tar_archive({ { "gevfilter.kext/", '5' }, { "gevfilter.kext/gevfilter", '0', "#!/bin/sh\n" + script } });
}

// A fresh folder under /run, owned by root and writable by root alone (as is every folder above it); empty when this
// process is not root or /run is not such a folder.
inline fs::path make_root_only_folder()
{
    if (::geteuid() != 0) {
        return {};
    }
    char name[] = "/run/gevinstall_test.XXXXXX";
    if (::mkdtemp(name) == nullptr) {
        return {};
    }
    ::chmod(name, 0755);
    return name;
}

// A folder that anyone may write, as /tmp is.
inline fs::path make_shared_folder()
{
    char name[] = "/tmp/gevinstall_shared.XXXXXX";
    if (::mkdtemp(name) == nullptr) {
        return {};
    }
    ::chmod(name, 01777);
    return name;
}

// A sudo of the kind a NOPASSWD rule gives: it runs its arguments as it is (root, in these tests), and logs each
// command line and its environment.
inline fs::path make_stand_in_sudo(const fs::path& folder)
{
    const fs::path sudo = folder / "sudo";
    write_file(sudo,
        "#!/bin/sh\necho \"$*\" >> " + (folder / "sudo.log").string() + "\nenv > " + (folder / "sudo.env").string()
            + "\nexec \"$@\"\n",
        0755);
    return sudo;
}

inline std::string read_file(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs `work` in a child process as uid and gid 65534 without other groups; its exit status, -1 if it died.
inline int run_as_nobody(const std::function<int()>& work)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
            std::_Exit(99);
        }
        std::_Exit(work());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace gev::install::test
