// FullDisk: a private tmpfs mount and a filler file that takes all of it.
#include "full_disk.h"

#include "lyx/unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <stdexcept>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace lyx::testing {
namespace {
// Shared by fill(), which writes this file, drain(), which removes it, and entries(), which hides
// it from the tests.
constexpr const char* kFiller = "filler";
}

// Returns null, with the failed step in whyNot if given, where the process may not make mounts;
// tests then skip. The new mount namespace belongs to the calling thread and to threads it starts
// later, so threads already running do not see the disk.
std::unique_ptr<FullDisk> FullDisk::make(std::string* whyNot, std::size_t bytes)
{
    // Reads errno, so it has to run straight after the failed call.
    auto refuse = [&](const char* step) {
        if (whyNot)
            *whyNot = std::string("no private tmpfs (") + step + ": " + std::strerror(errno) + ")";
        return nullptr;
    };
    if (::unshare(CLONE_NEWNS) != 0)
        return refuse("unshare");
    // Mounts made here must not reach the rest of the system.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return refuse("private mounts");
    // mkdtemp writes the chosen name over the X characters, hence a string that can be changed.
    std::string dir = (std::filesystem::temp_directory_path() / "full-disk-XXXXXX").string();
    if (::mkdtemp(dir.data()) == nullptr)
        return refuse("mkdtemp");
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        // rmdir may overwrite errno, and the message should give the mount's error.
        const int error = errno;
        ::rmdir(dir.c_str());
        errno = error;
        return refuse("mount tmpfs");
    }
    return std::unique_ptr<FullDisk>(new FullDisk(dir));
}

FullDisk::FullDisk(std::filesystem::path dir)
    : dir_(std::move(dir))
{
}

// The unmount comes first, as a mount point cannot be removed. Detaching works even while a file
// on the disk is still open.
FullDisk::~FullDisk()
{
    ::umount2(dir_.c_str(), MNT_DETACH);
    ::rmdir(dir_.c_str());
}

void FullDisk::fill(std::size_t leave)
{
    UniqueFd fd(::open((dir_ / kFiller).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (!fd)
        throw std::runtime_error("cannot create the filler file");
    std::vector<char> block(64 * 1024, 'f');
    // Each size is written until it no longer fits whole, then halved, from 65536 bytes down to 1,
    // so that not even a single byte is left over.
    for (std::size_t size = block.size(); size > 0; size /= 2) {
        while (::write(fd.get(), block.data(), size) == static_cast<ssize_t>(size)) { }
    }
    // The room is given back from the filler's end: tmpfs frees whole pages.
    const off_t filled = ::lseek(fd.get(), 0, SEEK_END);
    const auto page = static_cast<off_t>(::sysconf(_SC_PAGESIZE));
    // Rounding down to a page frees at least what was asked. With 1048576 bytes filled, 5000 to
    // leave and 4096-byte pages, 1040384 are kept and 8192 come free.
    const off_t keep = std::max<off_t>(0, (filled - static_cast<off_t>(leave)) / page * page);
    if (leave > 0 && ::ftruncate(fd.get(), keep) != 0)
        throw std::runtime_error("cannot shorten the filler file");
}

void FullDisk::drain()
{
    // Removing a missing file is no error, so draining before the first fill is allowed.
    std::filesystem::remove(dir_ / kFiller);
}

std::vector<std::string> FullDisk::entries() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
        if (entry.path().filename() != kFiller)
            names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

// A file that cannot be opened reads as an empty string.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::filesystem::path& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Flushing here turns a failed open or a full disk into an exception; the destructor would
    // swallow it.
    if (!out.flush())
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace lyx::testing
