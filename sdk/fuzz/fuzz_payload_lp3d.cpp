// Fuzz target: arbitrary chunk lists into the line-profile payload parser, in every mode and depth type.
#include "fuzz_payload.h"
#include "payload_lp3d.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    sdkfuzz::Payload payload(data, size, 3);
    const std::uint32_t mode = 10 + payload.settings[0] % 5;
    const std::uint32_t depth = payload.settings[1] % 4;
    const std::int64_t scaler = static_cast<std::int8_t>(payload.settings[2]) * 1024;
    const LYXSDK::capi::CPayloadLP3D parser(&payload, mode, depth, scaler);
    _LYX_CAM_LP3D_META_ meta;
    const unsigned int metaCode = parser.GetMeta(&meta);
    // What the chunk layout alone says: three chunks with points make a payload of that many points.
    const bool usable = payload.ChunkCount() == 3 && payload.ChunkLength(1) > 0 && mode >= 11 && mode <= 13;
    const std::size_t bytesPerPoint = mode == 11 ? 4 : depth == 2 ? 4 : depth == 1 ? 2 : 0;
    const std::size_t expected = usable && bytesPerPoint != 0 ? payload.ChunkLength(1) / bytesPerPoint : 0;
    std::uint32_t count = 0;
    const unsigned int countCode = parser.GetPointCounts(&count);
    SDKFUZZ_CHECK((countCode == 0) == usable);
    SDKFUZZ_CHECK(count == expected);
    if (metaCode == 0) {
        SDKFUZZ_CHECK(usable && payload.ChunkLength(0) == 24);
        const std::uint8_t* d = payload.ChunkBytes(0);
        SDKFUZZ_CHECK(meta.framNum == (std::uint32_t { d[12] } << 24 | d[13] << 16 | d[14] << 8 | d[15]));
        SDKFUZZ_CHECK(meta.endMark == (d[16] != 0));
    }
    // Exactly the room the point count asks for: a write past it is caught.
    static constexpr std::size_t kElementSize[] = { 1, 1, 2, 2, 4, 4, 8, 8 };
    const std::int64_t fill = payload.settings[0] % 2 == 0 ? -1 : 0;
    for (unsigned int type = 0; type <= 7; ++type) {
        sdkfuzz::Room values(count * kElementSize[type]);
        parser.GetContour(type, values.data(), payload.settings[1] % 3 == 0 ? nullptr : &fill);
        SDKFUZZ_CHECK(values.GuardIntact());
    }
    sdkfuzz::Room gray(count);
    parser.GetGray(gray.data());
    SDKFUZZ_CHECK(gray.GuardIntact());
    return 0;
}
