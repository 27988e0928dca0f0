// A payload made from fuzz input: a few setting bytes, then length-prefixed chunks.
#pragma once

#include <RODIDEZORI/interfaces.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <memory>
#include <vector>

// An outcome no input may change, checked in every build so that the replays without sanitizers catch it too.
#define SDKFUZZ_CHECK(condition)                                                                                       \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);                         \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

namespace sdkfuzz {

// Output room of exactly the size a call was promised, followed by guard bytes it must leave alone.
class Room {
public:
    // The pattern fills the promised bytes as well as the guard, and even a size of 0 leaves 64
    // bytes, so data() is never null.
    explicit Room(std::size_t size)
        : m_size(size)
        , m_bytes(size + kGuard, kPattern)
    {
    }
    std::uint8_t* data() { return m_bytes.data(); }
    bool GuardIntact() const
    {
        // Starts at the first byte past the promise: for a size of 10 it compares indexes 10 to
        // 73.
        for (std::size_t k = m_size; k < m_bytes.size(); ++k) {
            if (m_bytes[k] != kPattern) {
                return false;
            }
        }
        return true;
    }

private:
    static constexpr std::size_t kGuard = 64;
    static constexpr std::uint8_t kPattern = 0xA5;
    std::size_t m_size;
    std::vector<std::uint8_t> m_bytes;
};

class Chunk final : public RODIDEZORI::IChunk {
public:
    // Copies the bytes, so the chunk does not depend on the input buffer afterwards.
    Chunk(std::uint64_t id, const std::uint8_t* data, std::size_t length)
        : m_id(id)
        , m_bytes(data, data + length)
    {
    }
    std::uint64_t GetID() override { return m_id; }
    // Empty chunks have no data address, as a camera's may not.
    void* GetData() override { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    std::size_t GetLength() override { return m_bytes.size(); }

private:
    std::uint64_t m_id;
    std::vector<std::uint8_t> m_bytes;
};

class Payload final : public RODIDEZORI::IImage {
public:
    // settings bytes, then chunks of [2-byte little-endian length][bytes] while the input lasts.
    Payload(const std::uint8_t* data, std::size_t size, std::size_t settings)
    {
        // An input shorter than the settings is used up here and padded with zeros, so a target
        // may index each setting it asked for. With 2 input bytes and 8 settings, six are zero and
        // no chunk follows.
        const std::size_t taken = size < settings ? size : settings;
        // The parameter hides the member of the same name, hence this->.
        this->settings.assign(data, data + taken);
        this->settings.resize(settings, 0);
        std::size_t at = taken;
        // A lone last byte cannot form a length and is dropped. The limit of 300 lies above
        // LYX_MAX_CHUNK_COUNT (256), so an input can hold more chunks than the SDK's list has room
        // for.
        while (at + 2 <= size && m_chunks.size() < 300) {
            // The bytes 2C 01 give 0x2C | 0x100 = 300.
            std::size_t length = static_cast<std::size_t>(data[at] | (data[at + 1] << 8));
            at += 2;
            // A length beyond the input is cut to what is left: 300 with 10 bytes remaining makes
            // a 10-byte chunk, and the loop then ends.
            length = length < size - at ? length : size - at;
            // The id is the chunk's index, from 0. Holding chunks by pointer keeps their addresses
            // fixed while the vector grows.
            m_chunks.push_back(std::make_unique<Chunk>(m_chunks.size(), data + at, length));
            at += length;
        }
    }

    bool IsComplete() override { return true; }
    std::size_t GetPayloadType() override { return 1; }
    void* GetPayloadBuf() override { return settings.data(); }
    std::size_t GetPayloadSize() override { return settings.size(); }
    bool IsImagePresent() override { return true; }
    std::uint64_t GetImageFrameId() override { return 1; }
    std::size_t GetImageOffset() override { return 0; }
    std::size_t GetImageWidth() override { return 1; }
    std::size_t GetImageHeight() override { return 1; }
    // The same code as LyxCamPixel_Mono8: one byte for the single pixel, in line with the depth of
    // 8 and the step of 1.
    std::uint64_t GetPixelFormat() override { return 0x01080001; }
    std::size_t GetOffsetX() override { return 0; }
    std::size_t GetOffsetY() override { return 0; }
    std::size_t GetPaddingX() override { return 0; }
    std::size_t GetPaddingY() override { return 0; }
    // The pointers are borrowed: the payload keeps ownership, so they end with it.
    std::list<RODIDEZORI::IChunk*> GetChunks() override
    {
        std::list<RODIDEZORI::IChunk*> chunks;
        for (auto& chunk : m_chunks) {
            chunks.push_back(chunk.get());
        }
        return chunks;
    }
    std::uint64_t GetTimeStamp() override { return 0; }
    std::uint64_t GetImageDepth() override { return 8; }
    std::uint64_t GetImageChannel() override { return 1; }
    std::uint64_t GetImageStep() override { return 1; }
    void* GetImageData() override { return settings.data(); }
    void SetTag(void*) override { }
    void* GetTag() override { return nullptr; }
    // The targets keep the payload on the stack, so releasing it must not delete it.
    void Release() override { }

    std::vector<std::uint8_t> settings;
    std::size_t ChunkCount() const { return m_chunks.size(); }
    // k is not checked and must be below ChunkCount().
    std::size_t ChunkLength(std::size_t k) const { return m_chunks[k]->GetLength(); }
    // Null for an empty chunk, so test it before reading.
    const std::uint8_t* ChunkBytes(std::size_t k) const
    {
        return static_cast<const std::uint8_t*>(m_chunks[k]->GetData());
    }

private:
    std::vector<std::unique_ptr<Chunk>> m_chunks;
};

} // namespace sdkfuzz
