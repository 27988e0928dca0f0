// AtomicFile: checked writes to a temporary file beside the target, and one rename over it.
#include "lyx/atomic_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lyx {
namespace {

// Saves of one target running at once each take one of these temporary names.
constexpr unsigned kSlots = 16;
// Longer extensions are dropped from the temporary name so that it always fits NAME_MAX.
constexpr std::size_t kLongestExtension = 32;
constexpr int kMostLinks = 40;

// A short fixed form per target and slot: ".lyx-<hash of the name>-<slot>.tmp<extension>". The extension
// stays last because writers that take a file name choose the format by it. Being fixed, the name of a
// save that was killed is found again by the next save of the same target. (No std::to_string or
// thread-local state here: they would keep a library that links this from ever being unloaded.)
std::string temporaryName(const std::filesystem::path& target, unsigned slot)
{
    std::uint32_t hash = 2166136261u;
    const std::filesystem::path filename = target.filename();
    for (const char c : filename.native())
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    std::string extension = target.extension().native();
    if (extension.size() > kLongestExtension)
        extension.clear();
    char name[32];
    std::snprintf(name, sizeof name, ".lyx-%08x-%u.tmp", static_cast<unsigned>(hash), slot);
    return name + extension;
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
    int error = EBUSY;
    for (unsigned slot = 0, tries = 0; slot < kSlots && tries < 4 * kSlots; ++tries) {
        const std::filesystem::path name = folder / temporaryName(target_, slot);
        // 0666 under the umask, as a new file would get; a replaced file keeps its own permissions.
        UniqueFd fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!fd && errno != EEXIST) {
            error = errno;
            break;
        }
        if (!fd) {
            // Left by a save that died: removed, and the slot taken afresh. One in use: the next slot.
            if (!lockedIfStale(name) || ::unlink(name.c_str()) != 0)
                ++slot;
            continue;
        }
        // Another save may have taken this file for a stale one before the lock: then it is gone.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || !stillNamed(fd.get(), name))
            continue;
        temporary_ = name;
        fd_ = std::move(fd);
        break;
    }
    if (!fd_) {
        fail(error);
        return error_;
    }
    // The other slots of this target hold only what died saves left.
    for (unsigned slot = 0; slot < kSlots; ++slot) {
        const std::filesystem::path name = folder / temporaryName(target_, slot);
        if (name != temporary_ && lockedIfStale(name))
            ::unlink(name.c_str());
    }
    if (replaces) {
        // The owner first: a change of owner clears the set-id bits that the mode then restores. Only a
        // process with the right may give a file away; for others the new file stays their own.
        [[maybe_unused]] const int given = ::fchown(fd_.get(), existing.st_uid, existing.st_gid);
        if (::fchmod(fd_.get(), existing.st_mode & 07777) != 0)
            fail(errno);
    }
    return error_;
}

bool AtomicFile::write(const void* data, std::size_t size)
{
    if (error_)
        return false;
    if (!fd_) {
        fail(EBADF);
        return false;
    }
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd_.get(), bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
            return false;
        }
        if (written == 0) {
            fail(ENOSPC);
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

std::error_code AtomicFile::commit()
{
    if (committed_)
        return error_;
    if (!fd_ && !error_)
        fail(EBADF);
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
