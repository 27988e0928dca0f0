// Item numbers of the card and camera information that the device list reads.
#pragma once

namespace devicelist {

enum CardItem : int {
    kCardDisplayId = 0,
    kCardType = 1,
    kCardOpened = 3,
    kCardMac = 7,
    kCardIp = 8,
    kCardMask = 9,
    kCardGateway = 10,
    kCardManufacturer = 13,
    kCardModel = 14,
    kCardSerial = 15,
    kCardBus = 16,
    kCardLinkSpeed = 17,
    kCardLinkWidth = 18,
    kCardCamera = 19,
};

enum CamItem : int {
    kCamDisplayId = 0,
    kCamCard = 1,
    kCamOccupied = 2,
    kCamOnline = 3,
    kCamOpened = 4,
    kCamKind = 6,
    kCamGrabbing = 10,
    kCamInSubnet = 30,
    kCamMac = 31,
    kCamIp = 32,
    kCamMask = 33,
    kCamGateway = 34,
    kCamModel = 35,
    kCamManufacturer = 36,
    kCamVersion = 37,
    kCamSerial = 38,
    kCamClModel = 62,
    kCamClManufacturer = 63,
    kCamClSerial = 64,
    kCamClProtocol = 65,
    kCamClSerialPort = 66,
};

// Card types as text, equal to the ids of the transport-layer roots they hang under.
inline constexpr const char* kFrameGrabberCard = "4";
inline constexpr const char* kCameraLinkKind = "4";

} // namespace devicelist
