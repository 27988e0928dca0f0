// A Motion-JPEG AVI file written chunk by chunk through a checked file, extended past 1 GiB by OpenDML.
#pragma once

#include <cstdint>
#include <lyx/atomic_file.h>
#include <string>
#include <vector>

namespace cvbridge {

// Sizes are the file's own limits; tests make them small to cross them quickly.
struct AviLimits {
    // Each RIFF list holds at most this many bytes: 1 GiB keeps the first one readable by AVI 1.0 players,
    // and every one well below the 4 GiB that its 32-bit size can tell.
    std::uint64_t riffBytes = std::uint64_t { 1 } << 30;
    // Entries reserved in the header for the RIFF lists after the first: a bound on the length (1 TiB).
    std::uint32_t riffs = 1024;
};

// Frames arrive encoded (one JPEG each). Every write goes through `file`; the first failure stops the
// writer and is kept in the file. The caller commits the file after finish() answered true.
class AviWriter {
public:
    AviWriter(lyx::AtomicFile& file, std::uint32_t width, std::uint32_t height, bool isColor, double fps,
        AviLimits limits = {});

    // Writes the headers; false when the file could not take them.
    bool start();
    // Appends one frame; false when it could not be written whole (the file is then failed) or the file is
    // at its greatest length (then the frame is refused and the file stays whole).
    bool add(const std::vector<unsigned char>& jpeg);
    // Writes the indexes and the final sizes.
    bool finish();

    std::uint64_t frames() const { return frames_; }

private:
    struct Entry {
        std::uint64_t offset; // of the chunk's data, from the file's start
        std::uint32_t size;
    };
    bool put(const void* data, std::size_t size);
    bool putAt(std::uint64_t offset, const void* data, std::size_t size);
    bool put32(std::uint32_t value);
    bool patch32(std::uint64_t offset, std::uint32_t value);
    bool openRiff();
    bool closeRiff();
    std::uint64_t closingBytes(std::size_t entries) const;

    lyx::AtomicFile& file_;
    std::uint32_t width_, height_;
    bool isColor_;
    std::uint32_t rate_ = 0, scale_ = 1;
    AviLimits limits_;
    bool failed_ = false;
    bool riffOpen_ = false;

    std::uint64_t at_ = 0; // bytes written so far: the file's length
    std::uint64_t riffStart_ = 0, moviStart_ = 0;
    std::uint32_t riffCount_ = 0;
    std::vector<Entry> riffEntries_; // frames of the open RIFF list
    std::uint64_t firstRiffFrames_ = 0;
    std::uint64_t frames_ = 0;
    std::uint32_t largest_ = 0;
    // Where the header fields that are known only at the end lie.
    std::uint64_t avihFrames_ = 0, avihBuffer_ = 0, strhLength_ = 0, strhBuffer_ = 0, superIndex_ = 0, dmlhFrames_ = 0;
    std::vector<unsigned char> superEntries_; // 16 bytes per closed RIFF list
};

} // namespace cvbridge
