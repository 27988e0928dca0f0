// Fakes of chunk-carrying frames: chunks of given lengths, frames with counted releases.
#pragma once

#include "fake_devices.h"

#include <RODIDEZORI/interfaces.h>
#include <atomic>
#include <cstdint>
#include <gtest/gtest.h>
#include <list>
#include <vector>

namespace viewerlogic::testing {

// Provides frames for code that asks a frame for its chunks, with lengths chosen by the test and
// no bytes behind them. ChunkImage builds its FakeChunk objects once, lends out pointers to them,
// and reports its making and its release to the FrameLedger it was given. The chunks belong to the
// frame, so those pointers end with it, and the ledger has to outlive both.
class FakeChunk final : public RODIDEZORI::IChunk {
public:
    FakeChunk(std::uint64_t id, std::size_t length)
        : m_id(id)
        , m_length(length)
    {
    }
    std::uint64_t GetID() override { return m_id; }
    void* GetData() override { return nullptr; }
    std::size_t GetLength() override { return m_length; }

private:
    std::uint64_t m_id;
    std::size_t m_length;
};

// A 100 x 10 Mono8 frame whose data travel as chunks.
class ChunkImage final : public RODIDEZORI::IImage {
public:
    ChunkImage(FrameLedger& ledger, std::uint64_t id, const std::vector<std::size_t>& chunkLengths)
        : m_ledger(ledger)
        , m_id(id)
    {
        // Ids count from 1 in the order of the lengths: { 600, 400 } gives chunk 1 with 600 bytes
        // and chunk 2 with 400.
        for (std::size_t i = 0; i < chunkLengths.size(); ++i) {
            m_chunks.emplace_back(i + 1, chunkLengths[i]);
        }
        ++m_ledger.made;
    }
    bool IsComplete() override { return true; }
    std::size_t GetPayloadType() override { return 4; }
    void* GetPayloadBuf() override { return nullptr; }
    // 100 x 10 pixels at one byte each. The chunk lengths do not enter into it, so a test may give
    // lengths that exceed the payload.
    std::size_t GetPayloadSize() override { return 1000; }
    bool IsImagePresent() override { return true; }
    std::uint64_t GetImageFrameId() override { return m_id; }
    std::size_t GetImageOffset() override { return 0; }
    std::size_t GetImageWidth() override { return 100; }
    std::size_t GetImageHeight() override { return 10; }
    std::uint64_t GetPixelFormat() override { return 0x01080001; } // Mono8
    std::size_t GetOffsetX() override { return 0; }
    std::size_t GetOffsetY() override { return 0; }
    std::size_t GetPaddingX() override { return 0; }
    std::size_t GetPaddingY() override { return 0; }
    std::list<RODIDEZORI::IChunk*> GetChunks() override
    {
        // The list is new on each call but points at the same chunks, so callers may change their
        // copy freely.
        std::list<RODIDEZORI::IChunk*> chunks;
        for (FakeChunk& chunk : m_chunks) {
            chunks.push_back(&chunk);
        }
        return chunks;
    }
    std::uint64_t GetTimeStamp() override { return 0; }
    std::uint64_t GetImageDepth() override { return 8; }
    std::uint64_t GetImageChannel() override { return 1; }
    std::uint64_t GetImageStep() override { return 100; }
    void* GetImageData() override { return nullptr; }
    void SetTag(void*) override { }
    void* GetTag() override { return nullptr; }
    void Release() override
    {
        // The exchange tests and marks in one step, so of two threads releasing at once exactly
        // one sees false and the other reports the failure.
        EXPECT_FALSE(m_released.exchange(true)) << "frame " << m_id << " released twice";
        ++m_ledger.released;
    }

private:
    FrameLedger& m_ledger;
    std::uint64_t m_id;
    std::list<FakeChunk> m_chunks;
    std::atomic<bool> m_released { false };
};

} // namespace viewerlogic::testing
