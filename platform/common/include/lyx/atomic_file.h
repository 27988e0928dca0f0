// Saves that replace a file only with a complete one: a temporary file beside the target, renamed over it.
#pragma once

#include "lyx/unique_fd.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace lyx {

// One save in progress. The target is untouched until commit() succeeds; a save that is discarded or
// destroyed before that removes its temporary file. The first failure of any step is kept and returned.
// The temporary name is short whatever the target's length and has a random part
// (".lyx-<hash>-<random>.tmp<extension>"), made with O_EXCL, so no other user can foresee or block it. The
// file is locked while the save runs; the first save of a process into a folder removes the temporaries
// there that killed saves left (nobody holds their lock).
// The replacement is a new file under the target's name: at commit() it gets the old file's permissions,
// its "user." extended attributes and access ACL, and its owner and group, where the process may set
// them (until then the temporary is no more open than the old file, and writable by its owner); other
// hard links of the old file keep the old content. A read-only target of the user's own is replaced like
// any other, as the folder allows.
class AtomicFile {
public:
    // A target that is a symbolic link is saved through it: the file it names is the one replaced, or
    // created when it does not exist yet. A link into a missing folder or a loop of links is an error.
    explicit AtomicFile(std::filesystem::path target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file in the target's folder. Any number of saves of one target may run at once.
    std::error_code open();
    // Writes all of it, continuing after partial writes and interruptions; false once anything failed.
    bool write(const void* data, std::size_t size);
    // The same at `offset`, for headers completed at the end; the position of write() does not move.
    bool writeAt(std::uint64_t offset, const void* data, std::size_t size);
    bool write(std::string_view text) { return write(text.data(), text.size()); }

    // For writers that take a file name: they write this path (in place) and close it before commit().
    const std::filesystem::path& temporaryPath() const { return temporary_; }
    const std::filesystem::path& target() const { return target_; }

    // Flushes the data to the device, closes, renames over the target and flushes the folder entry.
    // On any error the target is as it was and the temporary file is gone.
    std::error_code commit();
    void discard();

    std::error_code error() const { return error_; }

private:
    void fail(int error);
    void takeOver();
    bool writeAll(const void* data, std::size_t size, std::uint64_t* offset);

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    UniqueFd fd_;
    std::error_code error_;
    bool committed_ = false;
};

// The whole save in one call.
std::error_code saveFileAtomically(const std::filesystem::path& target, std::string_view data);

} // namespace lyx
