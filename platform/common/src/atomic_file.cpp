// AtomicFile: checked writes to a temporary file beside the target, and one rename over it.
#include "lyx/atomic_file.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/limits.h>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace lyx {
namespace {

// Fresh names tried before a save gives up: a clash of random names is all but impossible, so more than
// one means that somebody is making names in the way.
constexpr unsigned kNameTries = 16;
// Longer extensions are dropped from the temporary name so that it always fits NAME_MAX.
constexpr std::size_t kLongestExtension = 32;
constexpr int kMostLinks = 40;
// Folders this process remembers as swept of stale temporaries.
constexpr std::size_t kSweptFolders = 256;

constexpr char kPrefix[] = ".lyx-";

// ".lyx-<hash of the name>-<random>.tmp<extension>": short whatever the target's length, unknown to other
// users before it is made, and found again by the sweep of the folder. The extension stays last because
// writers that take a file name choose the format by it. (No std::to_string or thread-local state here:
// they would keep a library that links this from ever being unloaded.)
std::string temporaryName(const std::filesystem::path& target, std::uint64_t random)
{
    std::uint32_t hash = 2166136261u;
    const std::filesystem::path filename = target.filename();
    for (const char c : filename.native())
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    std::string extension = target.extension().native();
    if (extension.size() > kLongestExtension)
        extension.clear();
    char name[48];
    std::snprintf(name, sizeof name, "%s%08x-%016llx.tmp", kPrefix, static_cast<unsigned>(hash),
        static_cast<unsigned long long>(random));
    return name + extension;
}

bool randomWord(std::uint64_t& word)
{
    for (;;) {
        const ssize_t got = ::getrandom(&word, sizeof word, 0);
        if (got == static_cast<ssize_t>(sizeof word))
            return true;
        if (got < 0 && errno != EINTR)
            return false;
    }
}

// Names this helper gives temporaries, of this form and of the earlier one with a slot number:
// ".lyx-" 8 hex digits "-" hex digits ".tmp", then any extension.
bool isTemporaryName(const char* name)
{
    const std::size_t prefix = sizeof kPrefix - 1;
    if (std::strncmp(name, kPrefix, prefix) != 0)
        return false;
    const char* p = name + prefix;
    for (int k = 0; k < 8; ++k, ++p) {
        if (!std::isxdigit(static_cast<unsigned char>(*p)))
            return false;
    }
    if (*p++ != '-' || !std::isxdigit(static_cast<unsigned char>(*p)))
        return false;
    while (std::isxdigit(static_cast<unsigned char>(*p)))
        ++p;
    return std::strncmp(p, ".tmp", 4) == 0;
}

// True when `fd` is still the file that `path` names: a file that was renamed or removed after it was
// opened is not.
bool stillNamed(int fd, const std::filesystem::path& path)
{
    struct stat opened {
    }, named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev
        && opened.st_ino == named.st_ino;
}

// A temporary file is in use exactly while its save holds the lock on it; one nobody holds was left by a
// save that died, whatever process id it had.
UniqueFd lockedIfStale(const std::filesystem::path& path)
{
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || !stillNamed(fd.get(), path))
        return {};
    return fd;
}

// The file a chain of symbolic links ends at, existing or not; empty past kMostLinks links.
std::filesystem::path followLinks(std::filesystem::path path)
{
    for (int hop = 0; hop <= kMostLinks; ++hop) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(path, ec))
            return path;
        const std::filesystem::path next = std::filesystem::read_symlink(path, ec);
        if (ec)
            return path;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return {};
}

// One folder as it exists now: a folder removed and made again under the same name is another one.
struct FolderId {
    std::uint64_t dev, ino, born;
    bool operator==(const FolderId&) const = default;
};

bool folderId(const std::filesystem::path& folder, FolderId& id)
{
    struct statx sx { };
    if (::statx(AT_FDCWD, folder.c_str(), 0, STATX_INO | STATX_BTIME, &sx) != 0)
        return false;
    id.dev = (std::uint64_t { sx.stx_dev_major } << 32) | sx.stx_dev_minor;
    id.ino = sx.stx_ino;
    id.born = (sx.stx_mask & STATX_BTIME) != 0
        ? static_cast<std::uint64_t>(sx.stx_btime.tv_sec) * 1000000000u + sx.stx_btime.tv_nsec
        : 0;
    return true;
}

// True the first time a save of this process goes into `folder`. Temporaries are left only by saves that
// were killed, and a kill ends the process that saved: a later process sweeps them on its first save.
bool firstSaveInto(const std::filesystem::path& folder)
{
    FolderId id {};
    if (!folderId(folder, id))
        return false;
    static std::mutex mutex;
    static std::vector<FolderId> swept;
    static pid_t owner = 0;
    const std::lock_guard<std::mutex> lock(mutex);
    // A forked child is a process of its own: what its parent swept may have changed since.
    if (owner != ::getpid()) {
        swept.clear();
        owner = ::getpid();
    }
    for (const FolderId& known : swept) {
        if (known == id)
            return false;
    }
    if (swept.size() >= kSweptFolders)
        swept.erase(swept.begin());
    swept.push_back(id);
    return true;
}

// Removes the temporaries in `folder` that no running save holds.
void sweep(const std::filesystem::path& folder, const std::filesystem::path& keep)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemporaryName(entry->d_name))
            continue;
        const std::filesystem::path name = folder / entry->d_name;
        struct stat st { };
        if (name == keep || ::lstat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (lockedIfStale(name))
            ::unlink(name.c_str());
    }
    ::closedir(dir);
}

// The old file's extended attributes that a replacement can carry: the user's own and its access ACL.
// Others (security labels, capabilities) belong to the content or the policy, not to the name.
void copyAttributes(const std::filesystem::path& from, int to)
{
    UniqueFd source(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!source)
        return;
    const ssize_t length = ::flistxattr(source.get(), nullptr, 0);
    if (length <= 0 || length > XATTR_LIST_MAX)
        return;
    std::vector<char> names(static_cast<std::size_t>(length));
    const ssize_t listed = ::flistxattr(source.get(), names.data(), names.size());
    std::vector<char> value;
    for (ssize_t at = 0; listed > 0 && at < listed;) {
        const char* name = names.data() + at;
        at += static_cast<ssize_t>(std::strlen(name)) + 1;
        if (std::strncmp(name, "user.", 5) != 0 && std::strcmp(name, "system.posix_acl_access") != 0)
            continue;
        const ssize_t size = ::fgetxattr(source.get(), name, nullptr, 0);
        if (size < 0 || size > XATTR_SIZE_MAX)
            continue;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::fgetxattr(source.get(), name, value.data(), value.size());
        // Where the process may not set one (another owner's file, a file system without them), the
        // replacement goes without it, as a rename would.
        if (got >= 0)
            static_cast<void>(::fsetxattr(to, name, value.data(), static_cast<std::size_t>(got), 0));
    }
}

} // namespace

AtomicFile::AtomicFile(std::filesystem::path target)
    : target_(std::move(target))
{
    if (!target_.empty() && !target_.filename().empty()) {
        target_ = followLinks(target_);
        if (target_.empty())
            fail(ELOOP);
    }
}

AtomicFile::~AtomicFile()
{
    discard();
}

void AtomicFile::fail(int error)
{
    if (!error_)
        error_ = std::error_code(error, std::generic_category());
}

std::error_code AtomicFile::open()
{
    if (fd_ || committed_ || error_)
        return error_ ? error_ : std::make_error_code(std::errc::operation_not_permitted);
    if (target_.empty() || target_.filename().empty()) {
        fail(EINVAL);
        return error_;
    }
    struct stat existing { };
    const bool replaces = ::stat(target_.c_str(), &existing) == 0;
    if (replaces && !S_ISREG(existing.st_mode)) {
        // Renaming over a folder or a device would not be a save.
        fail(S_ISDIR(existing.st_mode) ? EISDIR : EINVAL);
        return error_;
    }
    const std::filesystem::path folder = target_.parent_path();
    int error = EEXIST;
    for (unsigned tries = 0; tries < kNameTries; ++tries) {
        std::uint64_t random = 0;
        if (!randomWord(random)) {
            error = errno;
            break;
        }
        const std::filesystem::path name = folder / temporaryName(target_, random);
        // 0666 under the umask, as a new file would get; a replaced file's permissions come at commit().
        UniqueFd fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!fd && errno != EEXIST) {
            error = errno;
            break;
        }
        // Locked while the save runs: a sweep takes only files nobody holds for stale ones. One may have
        // taken this file before the lock: then it is gone.
        if (!fd || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || !stillNamed(fd.get(), name))
            continue;
        temporary_ = name;
        fd_ = std::move(fd);
        break;
    }
    if (!fd_) {
        fail(error);
        return error_;
    }
    // Until then no more open than the old file, and writable by its owner: writers that take the name
    // open it for writing whatever the old mode.
    if (replaces && ::fchmod(fd_.get(), (existing.st_mode & 0777) | S_IRUSR | S_IWUSR) != 0)
        fail(errno);
    if (firstSaveInto(folder.empty() ? "." : folder))
        sweep(folder, temporary_);
    return error_;
}

bool AtomicFile::write(const void* data, std::size_t size)
{
    return writeAll(data, size, nullptr);
}

bool AtomicFile::writeAt(std::uint64_t offset, const void* data, std::size_t size)
{
    return writeAll(data, size, &offset);
}

bool AtomicFile::writeAll(const void* data, std::size_t size, std::uint64_t* offset)
{
    if (error_)
        return false;
    if (!fd_) {
        fail(EBADF);
        return false;
    }
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = offset != nullptr ? ::pwrite(fd_.get(), bytes, size, static_cast<off_t>(*offset))
                                                  : ::write(fd_.get(), bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            fail(written < 0 ? errno : ENOSPC);
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
        if (offset != nullptr)
            *offset += static_cast<std::uint64_t>(written);
    }
    return true;
}

std::error_code AtomicFile::commit()
{
    if (committed_)
        return error_;
    if (!fd_ && !error_)
        fail(EBADF);
    if (!error_)
        takeOver();
    // Space on tmpfs and delayed allocation on disks run out here rather than at write().
    if (!error_ && ::fsync(fd_.get()) != 0)
        fail(errno);
    // Renamed while the lock is held, so that no other save takes the file for a stale one meanwhile.
    if (!error_ && ::rename(temporary_.c_str(), target_.c_str()) != 0)
        fail(errno);
    if (error_) {
        discard();
        return error_;
    }
    committed_ = true;
    temporary_.clear();
    // The data reached the device with fsync: a failing close cannot lose any of it now.
    fd_.reset();
    // The rename itself reaches the device with the folder; a failure here leaves a complete file.
    const std::filesystem::path folder = target_.parent_path().empty() ? "." : target_.parent_path();
    UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir)
        ::fsync(dir.get());
    return error_;
}

void AtomicFile::takeOver()
{
    struct stat existing { };
    if (::stat(target_.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode))
        return;
    // The owner first: a change of owner clears the set-id bits that the mode then restores. Only a
    // process with the right may give a file away; for others the new file stays their own.
    [[maybe_unused]] const int given = ::fchown(fd_.get(), existing.st_uid, existing.st_gid);
    copyAttributes(target_, fd_.get());
    if (::fchmod(fd_.get(), existing.st_mode & 07777) != 0)
        fail(errno);
}

void AtomicFile::discard()
{
    // Removed before the lock goes with the descriptor: a later save may by then use the same name.
    if (!committed_ && !temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
    fd_.reset();
}

std::error_code saveFileAtomically(const std::filesystem::path& target, std::string_view data)
{
    AtomicFile file(target);
    if (std::error_code ec = file.open())
        return ec;
    file.write(data);
    return file.commit();
}

} // namespace lyx
