// CompleteAvi: the file's own sizes and index, read back, against its length.
#include "avi_index.h"

#include "lyx/unique_fd.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace cvbridge {
namespace {

// Reads a finished AVI back from disk and accepts it only when its sizes, first movie list and
// legacy index agree with the file length and the expected frame count. CompleteAvi walks the top
// level first, then the first RIFF list, then the extensions, and last follows the index entries
// to the chunks they name. Each walk is bounded by the end its enclosing chunk gave, so a wrong
// size is caught before it is followed. A failed read or a mismatch ends the check with false.
struct Chunk {
    char id[4];
    std::uint32_t size;
};

std::uint32_t le32(const unsigned char* p)
{
    // The top byte is widened to unsigned first, because shifting it by 24 as an int could reach
    // the sign bit; 10 00 00 80 gives 0x80000010.
    return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t { p[3] } << 24;
}

bool readAt(int fd, std::uint64_t offset, void* data, std::size_t size)
{
    auto* bytes = static_cast<unsigned char*>(data);
    // pread may return fewer bytes than asked, so the loop continues from where it stopped. End of
    // file before size bytes is a failure, while a size of 0 succeeds without reading.
    while (size > 0) {
        const ssize_t got = ::pread(fd, bytes, size, static_cast<off_t>(offset));
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

bool chunkAt(int fd, std::uint64_t offset, Chunk& chunk)
{
    unsigned char header[8];
    if (!readAt(fd, offset, header, sizeof header))
        return false;
    std::memcpy(chunk.id, header, 4);
    chunk.size = le32(header + 4);
    return true;
}

bool is(const char* id, const char* name)
{
    return std::memcmp(id, name, 4) == 0;
}

// Chunks are padded to an even length.
std::uint64_t endOf(std::uint64_t offset, const Chunk& chunk)
{
    // The sum is 64-bit, so a size near 4 GiB does not wrap. A chunk at 100 with size 5 ends at
    // 100 + 8 + 5 + 1 = 114.
    return offset + 8 + chunk.size + (chunk.size & 1);
}

} // namespace

bool CompleteAvi(const std::filesystem::path& path, std::uint64_t frames)
{
    lyx::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st { };
    if (!fd || ::fstat(fd.get(), &st) != 0)
        return false;
    const auto length = static_cast<std::uint64_t>(st.st_size);

    // The top level: "RIFF" "AVI " first, then any "RIFF" "AVIX" extensions, ending at the file's end.
    std::uint64_t firstEnd = 0;
    std::vector<std::uint64_t> extensions;
    for (std::uint64_t at = 0; at < length;) {
        if (at != 0)
            extensions.push_back(at);
        Chunk riff {};
        char type[4];
        // AviWriter leaves a list's size at 0 until it closes the list, so an unclosed one fails
        // the minimum of 4, which is the room the type needs. A file cut short fails the
        // comparison with length.
        if (!chunkAt(fd.get(), at, riff) || !readAt(fd.get(), at + 8, type, 4) || !is(riff.id, "RIFF") || riff.size < 4
            || !is(type, at == 0 ? "AVI " : "AVIX") || endOf(at, riff) > length)
            return false;
        at = endOf(at, riff);
        if (firstEnd == 0)
            firstEnd = at;
        if (at == length)
            break;
    }
    // Only an empty file gets here with firstEnd still 0, since the loop above never ran.
    if (firstEnd == 0)
        return false;

    // Inside the first: the movie list and, after it, its index.
    std::uint64_t movi = 0, moviEnd = 0, index = 0;
    std::uint32_t indexSize = 0;
    // Chunks start at 12, after the RIFF id, size and type.
    for (std::uint64_t at = 12; at + 8 <= firstEnd;) {
        Chunk chunk {};
        if (!chunkAt(fd.get(), at, chunk) || endOf(at, chunk) > firstEnd)
            return false;
        char type[4] = {};
        if (is(chunk.id, "LIST") && (chunk.size < 4 || !readAt(fd.get(), at + 8, type, 4)))
            return false;
        if (is(chunk.id, "LIST") && is(type, "movi")) {
            // movi is the position of the list's type, not of its first chunk: a list at 1000 with
            // size 500 gives movi 1008 and moviEnd 1508.
            movi = at + 8;
            moviEnd = at + 8 + chunk.size;
        } else if (is(chunk.id, "idx1") && movi != 0) {
            index = at + 8;
            indexSize = chunk.size;
        }
        at = endOf(at, chunk);
    }
    // The frames of the extensions, each in the movie list of its own, come after those the index lists.
    std::uint64_t later = 0;
    for (const std::uint64_t riff : extensions) {
        Chunk outer {};
        if (!chunkAt(fd.get(), riff, outer))
            return false;
        const std::uint64_t riffEnd = endOf(riff, outer);
        std::uint64_t listFrames = 0;
        bool found = false;
        for (std::uint64_t at = riff + 12; at + 8 <= riffEnd;) {
            Chunk chunk {};
            char type[4] = {};
            if (!chunkAt(fd.get(), at, chunk) || endOf(at, chunk) > riffEnd)
                return false;
            if (is(chunk.id, "LIST") && chunk.size >= 4 && readAt(fd.get(), at + 8, type, 4) && is(type, "movi")) {
                found = true;
                const std::uint64_t listEnd = at + 8 + chunk.size;
                for (std::uint64_t in = at + 12; in + 8 <= listEnd;) {
                    Chunk frame {};
                    // When the list's end is odd, its last chunk may run one padding byte past it.
                    if (!chunkAt(fd.get(), in, frame) || endOf(in, frame) > listEnd + (listEnd & 1))
                        return false;
                    // Counts ids such as 00dc and 00db; the ix00 index that AviWriter puts in the
                    // same list is passed over.
                    if (frame.id[2] == 'd' && (frame.id[3] == 'c' || frame.id[3] == 'b'))
                        ++listFrames;
                    in = endOf(in, frame);
                }
            }
            at = endOf(at, chunk);
        }
        if (!found)
            return false;
        later += listFrames;
    }
    // Testing later > frames first keeps the unsigned subtraction from wrapping. With 100 frames
    // and 30 in extensions, the index must hold 70 entries, or 1120 bytes.
    if (movi == 0 || index == 0 || indexSize % 16 != 0 || later > frames || indexSize / 16 != frames - later)
        return false;
    frames -= later;

    // Each entry names a chunk in the movie list, counted from the list's type or from the file's start.
    std::vector<unsigned char> entries(indexSize);
    if (!readAt(fd.get(), index, entries.data(), entries.size()))
        return false;
    auto names = [&](std::uint64_t base, std::uint64_t k) {
        const unsigned char* entry = entries.data() + k * 16;
        const std::uint64_t at = base + le32(entry + 8);
        Chunk chunk {};
        // The first four bytes after movi are the list's type, so no chunk can start before movi +
        // 4.
        return at >= movi + 4 && chunkAt(fd.get(), at, chunk) && std::memcmp(chunk.id, entry, 4) == 0
            && chunk.size == le32(entry + 12) && endOf(at, chunk) <= moviEnd + (moviEnd & 1);
    };
    // The first entry decides the base for all of them. AviWriter counts from the type, so its
    // first frame has offset 4; if that reading fails, offsets are taken from the file's start and
    // the loop below checks entry 0 again.
    const std::uint64_t base = frames == 0 || names(movi, 0) ? movi : 0;
    for (std::uint64_t k = 0; k < frames; ++k) {
        if (!names(base, k))
            return false;
    }
    return true;
}

} // namespace cvbridge
