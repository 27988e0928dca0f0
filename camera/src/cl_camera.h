// CCLCamera: a frame grabber's GenTL device, opened without remote device; CCLRemote: its camera behind the
// grabber's serial line, which no protocol of this system can reach.
#pragma once

#include "camera.h"

#include <memory>
#include <string>

namespace RODIDEZORI {

class CCLRemote : public GenApi::CPortImpl, public IXml {
public:
    CCLRemote()
        : m_nodeMap("Device")
    {
    }
    ~CCLRemote() override = default;

    // No Camera Link protocol is available: always -1.
    int SetParam(const char* protocol, const char* serialPort);
    void StartGrab(std::uint64_t imageCount);
    void StopGrab();

    GenApi::EAccessMode GetAccessMode() const override;
    void Read(void* buffer, int64_t address, int64_t length) override;
    void Write(const void* buffer, int64_t address, int64_t length) override;

    std::string GetFileName() override { return m_fileName; }
    std::string GetFileSuffix() override { return "xml"; }
    std::string GetFileContent() override { return m_fileContent; }
    GenApi::INodeMap* GetNodeMap() override;

private:
    void ExecuteIfPresent(const char* command);

    std::unique_ptr<GenApi::IPort> m_inner; // the serial connection; never created here
    std::string m_fileContent;
    std::string m_secondText;
    std::string m_fileName;
    GenApi::CNodeMapRef m_nodeMap;
};

class CCLCamera : public CCamera {
public:
    CCLCamera(CCameraInfo* info, CCameraManager* manager)
        : CCamera(info, manager)
    {
    }
    ~CCLCamera() override;

    bool IsOnline() override;
    IXml* GetRMXml() override;
    int SetCLParam(const char* protocol, const char* serialPort) override;

protected:
    int OpenAction(DEVICE_OPEN_MODE mode) override;
    void CloseAction() override;
    int StartGrabAction(std::uint64_t imageCount) override;
    void StopGrabAction() override;

private:
    // Extra room after the raw image in every buffer the camera allocates.
    static constexpr std::uint64_t kBufferSlack = 0x100000;

    std::unique_ptr<CCLRemote> m_remote;
};

} // namespace RODIDEZORI
