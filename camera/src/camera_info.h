// CCameraInfo: one discovered device, filled once by its producer and reference counted.
#pragma once

#include <RODIDEZORI/interfaces.h>
#include <RODIDEZORI/ref.h>
#include <cstdint>
#include <string>
#include <unordered_map>

class CCti;
class CCtiPort;

namespace RODIDEZORI {

// The count inherited from CRef governs the lifetime: whoever keeps a pointer holds a reference
// and gives it back with Release or UnRef.
class CCameraInfo final : public ICameraInfo, public CRef {
public:
    explicit CCameraInfo(CCti* cti)
        : CRef(REF_MODE_DELETE)
        , m_cti(cti)
    {
    }

    TL_TYPE GetTLType() override { return m_tlType; }
    DEVICE_STATUS GetAccessStatus() override { return m_accessStatus; }
    // The text getters return pointers into the members, valid while the caller's reference lasts
    // and the matching setter is not called again.
    const char* GetID() override { return m_id.c_str(); }
    const char* GetSN() override { return m_sn.c_str(); }
    const char* GetManufacture() override { return m_manufacture.c_str(); }
    const char* GetModel() override { return m_model.c_str(); }
    const char* GetDisplayName() override { return m_displayName.c_str(); }
    const char* GetUserDefineName() override { return m_userDefineName.c_str(); }
    const char* GetVersion() override { return m_version.c_str(); }
    std::int64_t GetTimestampFrequency() override { return m_timestampFrequency; }
    const char* GetExInfo(EX_INFOID id) override;
    void Release() override { CRef::Release(); }

    // The setters take no lock. CCti fills an object completely before it publishes it in its
    // list, and that order keeps readers on other threads from seeing a half-written string.
    void SetID(std::string v) { m_id = std::move(v); }
    void SetSN(std::string v) { m_sn = std::move(v); }
    void SetManufacture(std::string v) { m_manufacture = std::move(v); }
    void SetModel(std::string v) { m_model = std::move(v); }
    void SetDisplayName(std::string v) { m_displayName = std::move(v); }
    void SetUserDefineName(std::string v) { m_userDefineName = std::move(v); }
    void SetVersion(std::string v) { m_version = std::move(v); }
    void SetTLType(TL_TYPE v) { m_tlType = v; }
    void SetAccessStatus(DEVICE_STATUS v) { m_accessStatus = v; }
    void SetTimestampFrequency(std::int64_t v) { m_timestampFrequency = v; }
    // Setting the same id again replaces the earlier text.
    void SetExInfo(EX_INFOID id, std::string v) { m_exInfo[id] = std::move(v); }
    void SetIFPort(CCtiPort* port) { m_ifPort = port; }

    CCti* GetCti() const { return m_cti; }
    CCtiPort* GetIFPort() const { return m_ifPort; }

    // Whether two discoveries saw the same device (a GigE Vision device with a new IP address is another one).
    bool Equal(const CCameraInfo* other) const;

private:
    // Private, so code outside cannot delete an object that others still reference, nor place one
    // on the stack.
    ~CCameraInfo() override = default;

    // These defaults stay in place for each item the producer refuses to answer.
    TL_TYPE m_tlType = TL_UNKNOWN;
    DEVICE_STATUS m_accessStatus = DEVICE_STATUS_UNKNOWN;
    std::string m_id;
    std::string m_sn;
    std::string m_manufacture;
    std::string m_model;
    std::string m_displayName;
    std::string m_userDefineName;
    std::string m_version;
    std::int64_t m_timestampFrequency = 0;
    std::unordered_map<int, std::string> m_exInfo;
    // Borrowed, never deleted here. It also takes part in Equal, so one device seen through two
    // producers counts as two.
    CCti* m_cti;
    // Borrowed from the interface ports CCti owns; SetCameraInfo does nothing while it is null.
    CCtiPort* m_ifPort = nullptr;
};

} // namespace RODIDEZORI
