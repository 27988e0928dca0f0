// CCtiPort: one opened GenTL module as GenApi port and as accessor of its register description and node map.
#pragma once

#include "port_calls.h"

#include <GenApi/GenApi.h>
#include <RODIDEZORI/interfaces.h>
#include <cstdint>
#include <mutex>
#include <string>

class CCtiPort : public GenApi::CPortImpl, public RODIDEZORI::IXml {
public:
    CCtiPort(IPortCalls* cti, void* handle)
        : m_cti(cti)
        , m_handle(handle)
        , m_nodeMap("Device")
    {
    }
    ~CCtiPort() override = default;

    CCtiPort(const CCtiPort&) = delete;
    CCtiPort& operator=(const CCtiPort&) = delete;

    void* GetPort() const
    {
        std::lock_guard lock(m_handleLock);
        return m_handle;
    }
    // The connection is closed: later register accesses throw, and one under way ends first. Users may still
    // hold the port and its node map.
    void Detach();
    // Serves a new connection of the same module: true when its description is the one this port loaded (or none
    // was loaded yet), so the node map users hold stays theirs, with its cached values dropped.
    bool Rebind(IPortCalls* cti, void* handle);

    // GenApi port over GCReadPort / GCWritePort; a refused access throws.
    GenApi::EAccessMode GetAccessMode() const override { return GenApi::RW; }
    void Read(void* buffer, int64_t address, int64_t length) override;
    void Write(const void* buffer, int64_t address, int64_t length) override;

    std::string GetFileName() override;
    std::string GetFileSuffix() override;
    std::string GetFileContent() override;
    // Null when no description could be loaded.
    GenApi::INodeMap* GetNodeMap() override;

    // Loads the description once per port object, successful or not; safe from any thread.
    void init();
    // Reads the description and builds the node map; false on a failure found here, GenApi errors throw.
    bool SetXml();

private:
    // Guards the connection; a register access holds it, so a close waits for the access under way.
    mutable std::mutex m_handleLock;
    IPortCalls* m_cti;
    void* m_handle;
    // Guards the loading; the description's fields are not written again once m_loaded is set.
    std::mutex m_loadLock;
    bool m_loaded = false;
    std::string m_fileName;
    std::string m_fileSuffix;
    std::string m_fileContent;
    GenApi::CNodeMapRef m_nodeMap;
};
