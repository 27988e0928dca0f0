// Fuzz target: arbitrary chunk lists into the line-profile payload parser, in every mode and depth type.
#include "fuzz_payload.h"
#include "payload_lp3d.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    sdkfuzz::Payload payload(data, size, 3);
    const std::uint32_t mode = 10 + payload.settings[0] % 5;
    const std::uint32_t depth = payload.settings[1] % 4;
    const std::int64_t scaler = static_cast<std::int8_t>(payload.settings[2]) * 1024;
    const LYXSDK::capi::CPayloadLP3D parser(&payload, mode, depth, scaler);
    _LYX_CAM_LP3D_META_ meta;
    parser.GetMeta(&meta);
    std::uint32_t count = 0;
    if (parser.GetPointCounts(&count) != 0) {
        count = 0;
    }
    // Exactly the room the point count asks for, so a write past it is caught.
    static constexpr std::size_t kElementSize[] = { 1, 1, 2, 2, 4, 4, 8, 8 };
    const std::int64_t fill = payload.settings[0] % 2 == 0 ? -1 : 0;
    for (unsigned int type = 0; type <= 7; ++type) {
        std::vector<std::uint8_t> values(count * kElementSize[type] + (count == 0 ? 1 : 0));
        parser.GetContour(type, values.data(), payload.settings[1] % 3 == 0 ? nullptr : &fill);
    }
    std::vector<std::uint8_t> gray(count + (count == 0 ? 1 : 0));
    parser.GetGray(gray.data());
    return 0;
}
