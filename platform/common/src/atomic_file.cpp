// AtomicFile: checked writes to a temporary file beside the target, and one rename over it.
#include "lyx/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace lyx {
namespace {

// Names differ per process, per save and per run, so that saves racing on one folder never share one.
// The extension stays last: writers that take a file name choose the format by it. (No std::to_string or
// thread-local state here: they would keep a library that links this from ever being unloaded.)
std::string temporaryName(const std::filesystem::path& target, unsigned attempt)
{
    static std::atomic<unsigned> counter { 0 };
    char middle[64];
    std::snprintf(middle, sizeof middle, ".%d-%u-%08x.tmp", static_cast<int>(::getpid()),
        counter.fetch_add(1) + attempt, static_cast<unsigned>(std::random_device {}()));
    return "." + target.stem().string() + middle + target.extension().string();
}

int closeChecked(UniqueFd& fd)
{
    // A close that fails may still have closed the descriptor (Linux always does): never close twice.
    const int raw = fd.release();
    return raw >= 0 && ::close(raw) != 0 && errno != EINTR ? errno : 0;
}

} // namespace

AtomicFile::AtomicFile(std::filesystem::path target)
    : target_(std::move(target))
{
    std::error_code ec;
    if (std::filesystem::is_symlink(target_, ec)) {
        const std::filesystem::path resolved = std::filesystem::weakly_canonical(target_, ec);
        if (!ec)
            target_ = resolved;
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
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        temporary_ = folder / temporaryName(target_, attempt);
        // 0666 under the umask, as a new file would get; a replaced file keeps its own permissions.
        fd_.reset(::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd_ || errno != EEXIST)
            break;
    }
    if (!fd_) {
        fail(errno);
        temporary_.clear();
        return error_;
    }
    if (replaces && ::fchmod(fd_.get(), existing.st_mode & 07777) != 0)
        fail(errno);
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
    if (const int closed = closeChecked(fd_); closed != 0)
        fail(closed);
    if (!error_ && ::rename(temporary_.c_str(), target_.c_str()) != 0)
        fail(errno);
    if (error_) {
        discard();
        return error_;
    }
    committed_ = true;
    temporary_.clear();
    // The rename itself reaches the device with the folder; a failure here leaves a complete file.
    const std::filesystem::path folder = target_.parent_path().empty() ? "." : target_.parent_path();
    UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir)
        ::fsync(dir.get());
    return error_;
}

void AtomicFile::discard()
{
    fd_.reset();
    if (!committed_ && !temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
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
