// Enumerations and codes that cross the viewer logic's boundary; the numbers are the contract.
#pragma once

#include <cstdint>

namespace ZuvozaVuv3 {

// Kind of the focused device-list item: 1 transport-layer group, 2 card, 3 camera (0: none).
enum FOCUS_TYPE : int {
    FOCUS_NONE = 0,
    FOCUS_TL = 1,
    FOCUS_CARD = 2,
    FOCUS_CAMERA = 3,
};

// Image-window layout given as its pane count: 1, 2, 4, 9 or 16.
enum LAYOUT_TYPE : int {
    LAYOUT_1 = 1,
    LAYOUT_2 = 2,
    LAYOUT_4 = 4,
    LAYOUT_9 = 9,
    LAYOUT_16 = 16,
};

// Which node map of a device: system, interface, local device, remote device, data stream.
enum NodeMapType : int {
    NODEMAP_SYSTEM = 0,
    NODEMAP_INTERFACE = 1,
    NODEMAP_DEVICE = 2,
    NODEMAP_REMOTE = 3,
    NODEMAP_STREAM = 4,
};

// Numbered camera information items (0 display id ... 68); callers pass the number.
enum CAM_INFO : int {};
// Numbered card information items (0 card id ... 19).
enum CARD_INFO : int {};
// Settings ids 0 to 33 of the configuration file's section "User".
enum PARAMETER_INFO : int {};

// Transport-layer mask bits: 1 GigE Vision, 2 USB3 Vision, 4 Camera Link (GenTL), 8 CoaXPress,
// 0x8000 Camera Link through a serial port.
enum TL_TYPE : std::uint64_t {
    TL_GEV = 0x1,
    TL_U3V = 0x2,
    TL_CL = 0x4,
    TL_CXP = 0x8,
    TL_CL_SERIAL = 0x8000,
};

} // namespace ZuvozaVuv3
