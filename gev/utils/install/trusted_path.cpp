// Ownership checks of the files that root is given, in the manner of sudo's and ssh's checks of their own files.
#include "trusted_path.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace gev::install {

namespace {

// One path's owner and mode; `dir` tells which kind it must be.
bool root_only(const std::string& path, bool dir, std::string* why)
{
    struct stat st { };
    const auto fail = [&](const std::string& what) {
        if (why != nullptr) {
            *why = path + ": " + what;
        }
        return false;
    };
    // lstat does not follow a link, so a link put in place after realpath ran is refused as the
    // wrong kind.
    if (::lstat(path.c_str(), &st) != 0) {
        return fail(std::strerror(errno));
    }
    if (dir ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) {
        return fail(dir ? "not a folder" : "not a regular file");
    }
    if (st.st_uid != 0) {
        return fail("owned by uid " + std::to_string(st.st_uid) + ", not by root");
    }
    // Mode 0755 has neither bit and passes; 0775 has the group's bit and 1777 has both, so they
    // fail.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return fail("writable by group or others");
    }
    return true;
}

} // namespace

bool root_only_file(const std::string& path, std::string* resolved_path, std::string* why)
{
    char resolved[PATH_MAX];
    // realpath needs an existing file. An empty path skips the call and leaves errno unset, which
    // is why the message below supplies ENOENT itself.
    if (path.empty() || ::realpath(path.c_str(), resolved) == nullptr) {
        if (why != nullptr) {
            *why = path + ": " + std::strerror(path.empty() ? ENOENT : errno);
        }
        return false;
    }
    std::filesystem::path p(resolved);
    if (resolved_path != nullptr) {
        *resolved_path = p.string();
    }
    if (!root_only(p.string(), false, why)) {
        return false;
    }
    // For /opt/gev/a.tar this checks /opt/gev, /opt and then /. The root is its own parent, so the
    // loop must end there, and it does so only after the root has been checked too.
    for (p = p.parent_path();; p = p.parent_path()) {
        if (!root_only(p.string(), true, why)) {
            return false;
        }
        if (p == p.root_path()) {
            return true;
        }
    }
}

std::string archive_in_own_folder(
    const std::string& requested, const std::vector<std::string>& own_folders, std::string* why)
{
    const std::filesystem::path asked(requested);
    const std::string name = asked.filename().string();
    std::error_code error;
    // Links and ".." are resolved on both sides before comparing, so /opt/x/../gev/a.tar matches
    // the own folder /opt/gev. A bare name leaves asked_folder empty, which lets each own folder
    // be tried.
    const std::filesystem::path asked_folder
        = asked.has_parent_path() ? std::filesystem::weakly_canonical(asked.parent_path(), error) : "";
    std::string looked;
    std::vector<std::filesystem::path> seen;
    for (const std::string& folder : own_folders) {
        // A request ending in "/" has an empty file name and is skipped here, as are relative own
        // folders.
        if (folder.empty() || folder[0] != '/' || name.empty() || name == "." || name == "..") {
            continue;
        }
        const std::filesystem::path own = std::filesystem::weakly_canonical(folder, error);
        if (error || (!asked_folder.empty() && asked_folder != own)) {
            continue;
        }
        if (std::find(seen.begin(), seen.end(), own) != seen.end()) {
            continue; // the library lies in the program's folder
        }
        seen.push_back(own);
        const std::filesystem::path candidate = own / name;
        if (std::filesystem::exists(candidate, error)) {
            return candidate.string();
        }
        // Only folders that were really searched are listed; when none qualified, looked stays
        // empty and selects the first message below.
        looked += (looked.empty() ? "" : ", ") + own.string();
    }
    if (why != nullptr) {
        *why = looked.empty() ? requested + ": not in the folder of this program or library"
                              : name + ": not found in " + looked;
    }
    return {};
}

} // namespace gev::install
