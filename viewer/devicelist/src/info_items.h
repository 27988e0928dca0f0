// Item numbers of the card and camera information that the device list reads.
#pragma once

namespace devicelist {

enum CardItem : int { kCardDisplayId = 0, kCardType = 1, kCardOpened = 3, kCardMac = 7 };

enum CamItem : int {
    kCamDisplayId = 0,
    kCamCard = 1,
    kCamOccupied = 2,
    kCamOnline = 3,
    kCamOpened = 4,
    kCamKind = 6,
    kCamGrabbing = 10,
    kCamInSubnet = 30,
    kCamClProtocol = 65,
    kCamClSerial = 66,
};

// Card types as text, equal to the ids of the transport-layer roots they hang under.
inline constexpr const char* kFrameGrabberCard = "4";
inline constexpr const char* kCameraLinkKind = "4";

} // namespace devicelist
