// Run and result-code vocabulary the rasteriser core is written against.
#pragma once

#include "visioncommon/vision_result_codes.h"
#include "visiondata/run.h"

namespace roiconv {

using Run = LyxRun;

using Code = VisionErrorCode;

// Short names for the result codes, each a compile-time constant of type Code, so rasteriser cases
// can return them directly. kOk is the value callers such as extractRect2 compare against to
// detect failure.
inline constexpr Code kOk = VisionCode::Success;
inline constexpr Code kRoiTypeRefused = VisionCode::RoiTypeRefused;
inline constexpr Code kOutside = VisionCode::OutOfRange;
inline constexpr Code kMaskNoRuns = VisionCode::MaskWithoutRuns;
inline constexpr Code kEmptyRuns = VisionCode::RoiWithoutRuns;
inline constexpr Code kNoRunLists = VisionCode::RunListsEmpty;
inline constexpr Code kEmptyRunList = VisionCode::RunListEmpty;
inline constexpr Code kDegenerate = VisionCode::DegenerateShape;
inline constexpr Code kArg1Range = VisionCode::InvalidArgument1;
inline constexpr Code kArg2Range = VisionCode::InvalidArgument2;
inline constexpr Code kNotFinite = VisionCode::NotFinite;
inline constexpr Code kGetterRefused = VisionCode::RoiParamsUnreadable;
inline constexpr Code kWidthTooSmall = VisionCode::ClippedWidthTooSmall;
inline constexpr Code kHeightTooSmall = VisionCode::ClippedHeightTooSmall;
inline constexpr Code kException = VisionCode::RasteriserException;
// rasterRect2 returns this for side lengths over its limit, whereas a centre beyond the limit
// gives kOutside; rasterTorus uses it for the centre and both radii.
inline constexpr Code kBeyondLimit = VisionCode::CoordinateTooLarge;

} // namespace roiconv
