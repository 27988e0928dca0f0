// Whole-file reads bounded by the size found at the open.
#include "lyx/bounded_read.h"

#include "lyx/unique_fd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lyx {
namespace {

// Opens the path once and takes the type, the size and the bytes from that one descriptor, so a
// rename in between cannot swap the file. Both public overloads run this template and differ only
// in the container they fill. The container is emptied first and holds bytes only when the result
// is Ok.
template <typename Bytes> ReadResult readInto(const std::filesystem::path& path, std::uint64_t max_bytes, Bytes& out)
{
    out.clear();
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st { };
    if (!fd || ::fstat(fd.get(), &st) != 0)
        return ReadResult::CannotOpen;
    if (!S_ISREG(st.st_mode))
        return ReadResult::NotRegular;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > max_bytes)
        return ReadResult::TooLarge;
    // One byte past the size seen shows a file still growing.
    out.resize(static_cast<std::size_t>(size) + 1);
    std::size_t got = 0;
    // A read may return less than asked, so the loop runs until the buffer is full or the file
    // ends.
    while (got < out.size()) {
        const ssize_t n = ::read(fd.get(), reinterpret_cast<char*>(out.data()) + got, out.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            out.clear();
            return ReadResult::CannotRead;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    // For a size of 10 the buffer has 11 bytes: 11 read means Changed, while a file that shrank to
    // 7 is Ok with 7.
    if (got > size) {
        out.clear();
        return ReadResult::Changed;
    }
    out.resize(got);
    return ReadResult::Ok;
}

} // namespace

ReadResult readWholeFile(const std::filesystem::path& path, std::uint64_t max_bytes, std::string& out)
{
    return readInto(path, max_bytes, out);
}

ReadResult readWholeFile(const std::filesystem::path& path, std::uint64_t max_bytes, std::vector<unsigned char>& out)
{
    return readInto(path, max_bytes, out);
}

} // namespace lyx
