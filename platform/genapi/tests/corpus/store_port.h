// StorePort: a device memory of any address range that answers zeros until written, counting its reads.
#pragma once

#include <GenApi/GenApi.h>
#include <array>
#include <cstring>
#include <map>
#include <unordered_map>
#include <utility>

namespace genapi_test {

// Backs a node map with sparse memory, so registers at widely spread addresses need no layout set
// up beforehand. Write fills pages that are created zeroed on first use, and Read clears the
// caller's buffer before copying in what the pages hold. Reads are tallied by exact address and
// length, which lets a test tell device accesses from cache hits; the test may clear the tally
// between steps.
class StorePort : public GenApi::CPortImpl {
public:
    GenApi::EAccessMode GetAccessMode() const override { return GenApi::RW; }
    void Read(void* buffer, int64_t address, int64_t length) override
    {
        ++reads[{ address, length }];
        auto* out = static_cast<uint8_t*>(buffer);
        std::memset(out, 0, static_cast<size_t>(length));
        if (pages_.empty())
            return;
        for (int64_t k = 0; k < length; ++k)
            out[k] = byte(static_cast<uint64_t>(address + k));
    }
    void Write(const void* buffer, int64_t address, int64_t length) override
    {
        ++writes;
        const auto* in = static_cast<const uint8_t*>(buffer);
        for (int64_t k = 0; k < length; ++k) {
            const auto a = static_cast<uint64_t>(address + k);
            // Working byte by byte lets a transfer cross pages: two bytes at 0x1FFF go to page 1
            // offset 4095 and page 2 offset 0.
            pages_[a / kPage][a % kPage] = in[k];
        }
    }

    std::map<std::pair<int64_t, int64_t>, int> reads; // by address and length
    int writes = 0;

private:
    static constexpr uint64_t kPage = 4096;
    uint8_t byte(uint64_t a) const
    {
        // Looks up without inserting, so reading untouched addresses creates no pages.
        auto it = pages_.find(a / kPage);
        return it == pages_.end() ? 0 : it->second[a % kPage];
    }
    std::unordered_map<uint64_t, std::array<uint8_t, kPage>> pages_;
};

} // namespace genapi_test
