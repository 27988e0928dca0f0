// Fuzz target: arbitrary chunk lists into the chunk list, attributes and conversion size queries.
#include "fuzz_payload.h"
#include "payload_access.h"

#include <LYXSDK/LyxPayloadImage.h>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    sdkfuzz::Payload payload(data, size, 8);
    auto chunks = std::make_unique<_LYX_CAM_CHUNK_LIST_>();
    SDKFUZZ_CHECK(LYXSDK::capi::GetChunkList(&payload, chunks.get()) == 0);
    // The list is the payload's chunks in order, as many as fit.
    const std::size_t listed = payload.ChunkCount() < LYX_MAX_CHUNK_COUNT ? payload.ChunkCount() : LYX_MAX_CHUNK_COUNT;
    SDKFUZZ_CHECK(chunks->chunkCount == listed);
    for (std::size_t k = 0; k < listed; ++k) {
        SDKFUZZ_CHECK(chunks->chunks[k].chunkLength == payload.ChunkLength(k));
        SDKFUZZ_CHECK(chunks->chunks[k].chunkData == payload.ChunkBytes(k));
    }
    _LYX_CAM_IMAGE_ATTRIBUTE_ attribute {};
    LYXSDK::capi::GetAttribute(&payload, &attribute);
    // A pixel type and a small frame from the settings; the source holds the largest frame any type needs.
    const auto& s = payload.settings;
    attribute.pixelType = static_cast<std::uint32_t>(s[0] | (s[1] << 8) | (s[2] << 16) | (s[3] << 24));
    attribute.width = s[4] % 17;
    attribute.height = s[5] % 17;
    const std::uint32_t target = static_cast<std::uint32_t>(s[6]) % 2 == 0 ? 0u : 0x01100007u;
    std::vector<std::uint8_t> source(attribute.width * attribute.height * 6 + 8, s[7]);
    std::uint64_t needed = 0;
    LYXSDK::capi::ConvertImage(&attribute, source.data(), target, nullptr, &needed, true, -1);
    for (const std::uint32_t imageTarget : { 0x01080001u, 0x01100007u, 0x02180015u, 0x0230004Bu }) {
        std::uint64_t room = 0;
        CPayloadIMG(&attribute, source.data(), imageTarget, nullptr, &room).ConvertImage();
        // Exactly the room the size query gave: a conversion that writes more is caught.
        sdkfuzz::Room out(room);
        CPayloadIMG(&attribute, source.data(), imageTarget, out.data(), &room).ConvertImage();
        SDKFUZZ_CHECK(out.GuardIntact());
    }
    return 0;
}
