// PhysicCamera: the device connection of one logical camera, its acquisition and its features by name.
#pragma once

#include "device_access.h"
#include "sdk_codes.h"
#include "time_count.h"

#include <GenApi/GenApi.h>
#include <LYXSDK/LyxTypes.h>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <list>
#include <lyx/clock.h>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace LYXSDK {

using NodeList = std::vector<std::pair<std::string, LyxNodeType>>;

LyxNodeType NodeTypeOf(GenApi::INode* node);

class PhysicCamera {
public:
    // The connection and its users: one reference of the physical camera plus one per running operation.
    struct RefCamera {
        RODIDEZORI::ICamera* camera = nullptr;
        std::int64_t count = 1;
        std::string serial;
    };

    explicit PhysicCamera(DeviceAccess& access, lyx::Clock& clock = lyx::Clock::steady());
    // An open connection is left as it is: physical cameras end only with the process.
    virtual ~PhysicCamera();
    PhysicCamera(const PhysicCamera&) = delete;
    PhysicCamera& operator=(const PhysicCamera&) = delete;

    RefCamera* Ref();
    void UnRef(RefCamera* ref, bool release);
    std::int64_t NewRefCam(RODIDEZORI::ICameraInfo* info, const std::string& serial);
    bool DeleteRefCam();
    // Closes the connection for good and waits until no operation uses it; opening answers 100100001 after.
    void Retire();

    std::int64_t Open(RODIDEZORI::ICameraInfo* info);
    std::int64_t Open(const std::string& serial);
    bool IsOpen(RODIDEZORI::ICameraInfo* info = nullptr);
    std::int64_t Close();

    bool IsGrabbing();
    std::int64_t StartGrab(RODIDEZORI::GRAB_STRATEGY strategy, int frameCount);
    std::int64_t StopGrab();
    std::int64_t Grab(RODIDEZORI::IImage** image, int timeoutMs);
    std::int64_t GetGrabBufferCount(unsigned& count);
    std::int64_t SetGrabBufferCount(unsigned count);
    std::int64_t ClearPayloadBuffer();
    std::int64_t RegisterNotify(
        RODIDEZORI::NOTIFY_SRC source, RODIDEZORI::NOTIFY_TYPE type, RODIDEZORI::INotify* listener);

    std::int64_t GetNode(const std::string& name, LyxXmlSource source, GenApi::INode*& node);
    // Valid only while the camera stays open.
    GenApi::INodeMap* GetNodesMap(LyxXmlSource source);
    std::int64_t GetNodes(LyxXmlSource source, NodeList& nodes);
    std::int64_t GetNodeType(const std::string& name, LyxXmlSource source, LyxNodeType& type);

    std::int64_t GetBool(const std::string& name, LyxXmlSource source, bool& value);
    std::int64_t GetStr(const std::string& name, LyxXmlSource source, std::string& value);
    std::int64_t GetReg(const std::string& name, LyxXmlSource source, std::string& value);
    // Limits that are not wanted may be null.
    std::int64_t GetInt(const std::string& name, LyxXmlSource source, std::int64_t& value, std::int64_t* min,
        std::int64_t* max, std::int64_t* inc);
    std::int64_t GetFloat(
        const std::string& name, LyxXmlSource source, double& value, double* min, double* max, double* inc);
    std::int64_t GetEnum(
        const std::string& name, LyxXmlSource source, std::string& value, std::vector<std::string>& entries);

    // Setters pass GenICam exceptions (wrong type, not writable, refused value) on to the caller.
    std::int64_t SetBool(const std::string& name, LyxXmlSource source, bool value);
    std::int64_t SetInt(const std::string& name, LyxXmlSource source, std::int64_t value);
    std::int64_t SetFloat(const std::string& name, LyxXmlSource source, double value);
    std::int64_t SetEnumString(const std::string& name, LyxXmlSource source, const std::string& value);
    std::int64_t SetEnumIndex(const std::string& name, LyxXmlSource source, std::int64_t value);
    std::int64_t SetStr(const std::string& name, LyxXmlSource source, const std::string& value);
    std::int64_t SetReg(const std::string& name, LyxXmlSource source, const std::string& value);
    // Waits up to the timeout for the previous run to finish, then executes; -1 when the wait timed out.
    std::int64_t Execute(const std::string& name, LyxXmlSource source, int timeoutMs);

    std::int64_t SetCLCameraParam(const char* protocol, const char* serialPort);
    // Copies items 28 and 29 of the description, cut to the buffers' sizes and always terminated.
    std::int64_t GetCLCameraParam(
        char* protocol, std::size_t protocolSize, char* serialPort, std::size_t serialPortSize);
    std::int64_t SetGevIpAddress(
        RODIDEZORI::ICameraInfo& info, const char* ip, const char* mask, const char* gateway, bool persistent);

    std::int64_t SearchCameras(std::list<RODIDEZORI::ICameraInfo*>& cameras);
    std::int64_t SearchCamerasByProtocolType(std::uint64_t mask, std::list<RODIDEZORI::ICameraInfo*>& cameras);

    static std::int64_t GetEffectiveIntValue(GenApi::IInteger& node, std::int64_t value);
    static double GetEffectiveFloatValue(GenApi::IFloat& node, double value);

private:
    class Use;
    // The node of a name in the chosen description with the lookup's code; each feature operation keeps
    // its Use, and so the connection, until it is done with the node.
    struct Lookup {
        GenApi::INode* node = nullptr;
        std::int64_t code = kNotOpen;
    };
    Lookup LookUp(Use& use, const std::string& name, LyxXmlSource source);
    // Runs the operation on the named node viewed as Feature, with the connection held throughout.
    template <class Feature, class Operation>
    std::int64_t WithFeature(const std::string& name, LyxXmlSource source, Operation operation);
    // As WithFeature for a reader: 100100042 for a node of another type or one that is not readable.
    template <class Feature, class Operation>
    std::int64_t ReadFeature(const std::string& name, LyxXmlSource source, Operation operation);
    // Releases a holder nothing uses any more; the lock is held.
    void DropLocked(RefCamera* ref);
    RODIDEZORI::ICamera* OpenCamera(RODIDEZORI::ICameraInfo* info, const std::string& serial, std::int64_t& code);
    GenApi::INodeMap* NodeMapOf(RODIDEZORI::ICamera& camera, LyxXmlSource source);

    DeviceAccess& m_access;
    lyx::Clock& m_clock;
    std::mutex m_mutex;
    // The current holder, null while closed.
    RefCamera* m_holder = nullptr;
    // Every holder still alive: the current one and closed ones that operations still use.
    std::vector<std::unique_ptr<RefCamera>> m_holders;
    std::condition_variable m_holdersGone;
    bool m_retired = false;
    TimeCount m_grabTimer;
};

} // namespace LYXSDK
