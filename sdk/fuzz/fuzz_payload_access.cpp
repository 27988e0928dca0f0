// Fuzz target: arbitrary chunk lists into the chunk list, attributes and conversion size queries.
#include "fuzz_payload.h"
#include "payload_access.h"

#include <LYXSDK/LyxPayloadImage.h>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    sdkfuzz::Payload payload(data, size, 8);
    auto chunks = std::make_unique<_LYX_CAM_CHUNK_LIST_>();
    LYXSDK::capi::GetChunkList(&payload, chunks.get());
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
        std::vector<std::uint8_t> out(room);
        CPayloadIMG(&attribute, source.data(), imageTarget, out.data(), &room).ConvertImage();
    }
    return 0;
}
