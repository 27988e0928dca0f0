// The camera and card information items that the main program reads from the viewer logic.
#pragma once

namespace info {

constexpr int kCamDisplayId = 0;
constexpr int kCamCard = 1;
constexpr int kCamOnline = 3;
constexpr int kCamOpened = 4;
constexpr int kCamGrabbing = 10;

constexpr int kCardId = 0;
constexpr int kCardType = 1;
constexpr int kCardOpened = 3;
constexpr int kCardCamera = 19;

} // namespace info
