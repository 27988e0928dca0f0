// CCtiPort: one opened GenTL module as register port and as accessor of its register description.
#pragma once

#include <RODIDEZORI/interfaces.h>

#include <cstdint>
#include <string>

class CCti;

class CCtiPort : public RODIDEZORI::IXml {
public:
    CCtiPort(CCti* cti, void* handle) : m_cti(cti), m_handle(handle) {}
    virtual ~CCtiPort() = default;

    CCtiPort(const CCtiPort&) = delete;
    CCtiPort& operator=(const CCtiPort&) = delete;

    CCti* GetCti() const { return m_cti; }
    void* GetPort() const { return m_handle; }

    std::string GetFileName() override;
    std::string GetFileSuffix() override;
    std::string GetFileContent() override;
    GenApi::INodeMap* GetNodeMap() override;

    // Loads the description once per port object, successful or not.
    void init();
    // Reads the description from the module's registers; false on a failure found here.
    bool SetXml();

private:
    CCti* m_cti;
    void* m_handle;
    bool m_loaded = false;
    std::string m_fileName;
    std::string m_fileSuffix;
    std::string m_fileContent;
};
