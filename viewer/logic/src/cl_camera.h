// CLCamera: a Camera Link camera reached over a frame grabber's serial port, and a grabber card's device.
#pragma once

#include "camera.h"

#include <string>

namespace viewerlogic {

class CLCamera : public Camera {
public:
    explicit CLCamera(
        RODIDEZORI::ICamera* connection, CameraHost* host = nullptr, lyx::Clock& clock = lyx::Clock::steady());
    ~CLCamera() override;

    // 0, -1 already open, -2 a card without device node map, else the connection's or SetCLParam's code.
    int OpenCamera(int mode) override;
    // The watchdog of a Camera Link camera never reports it lost.
    bool IsOnline() override;
    // The remote flag picks the remote-device map (true) or the device map (false).
    int GetNodeValue(std::string name, std::string& value, bool remote) override;
    int SetNodeValue(std::string name, std::string value, bool remote) override;

    // True without a connection, else whether the connection is open.
    bool cardIsOpen();
    // Connects with a protocol and serial port, or disconnects with two empty texts:
    // 0, -1 without a connection, else the connection's result.
    int SetCLParam(const std::string& protocol, const std::string& port);
    int CloseCLCamera(bool notify);
};

} // namespace viewerlogic
