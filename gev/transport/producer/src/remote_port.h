// CRemote: the remote device port, the camera's own registers and memory and its description URL.
#pragma once

#include "gev/device.h"
#include "module.h"

#include <string>

namespace GenTL {

class CRemote : public CPortBase {
public:
    CRemote(CPortBase* parent, std::string id, gev::IDevice* device)
        : CPortBase(parent, std::move(id))
        , device_(device)
    {
    }
    GC_ERROR GCReadPort(uint64_t address, void* buffer, size_t* size) override;
    GC_ERROR GCWritePort(uint64_t address, const void* buffer, size_t* size) override;
    GC_ERROR GCGetPortURL(char* url, size_t* size) override;
    GC_ERROR GCGetPortURLInfo(
        uint32_t index, URL_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size) override;
    GC_ERROR GCGetNumPortURLs(uint32_t* number) override;
    GC_ERROR GCGetPortInfo(PORT_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size) override;
    // The device module's own release of its port, waiting for calls in progress.
    void Destroy() { CPortBase::Release(); }

protected:
    // Closing the handle leaves the port working for its device.
    void BeginClose() override { }
    void FinishClose() override { }
    std::string UrlText() override { return ReadURL(); }

private:
    // The camera's first URL register as text; empty when it cannot be read.
    std::string ReadURL();

    gev::IDevice* device_;
};

} // namespace GenTL
