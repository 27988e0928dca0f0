// Loading a module's register description through its GenTL port URL.
#include "cti_port.h"

#include "cti.h"
#include "port_url.h"

#include <vector>

std::string CCtiPort::GetFileName()
{
    init();
    return m_fileName;
}

std::string CCtiPort::GetFileSuffix()
{
    init();
    return m_fileSuffix;
}

std::string CCtiPort::GetFileContent()
{
    init();
    return m_fileContent;
}

GenApi::INodeMap* CCtiPort::GetNodeMap()
{
    init();
    return nullptr;
}

void CCtiPort::init()
{
    if (m_loaded) {
        return;
    }
    m_loaded = true;
    try {
        SetXml();
    } catch (...) {
        // A description that does not load leaves the port without node map; callers test for null.
    }
}

bool CCtiPort::SetXml()
{
    if (m_cti == nullptr || m_handle == nullptr) {
        return false;
    }
    std::size_t size = 0;
    if (m_cti->GCGetPortURL(m_handle, nullptr, &size) != GC_ERR_SUCCESS || size == 0 || size > 65536) {
        return false;
    }
    std::string url(size, '\0');
    if (m_cti->GCGetPortURL(m_handle, url.data(), &size) != GC_ERR_SUCCESS) {
        return false;
    }
    url.resize(std::min(url.size(), url.find('\0')));
    const auto parsed = RODIDEZORI::ParseLocalUrl(url);
    if (!parsed) {
        return false;
    }
    std::vector<char> bytes(parsed->length + 1, '\0');
    std::size_t read = parsed->length;
    if (m_cti->GCReadPort(m_handle, parsed->address, bytes.data(), &read) != GC_ERR_SUCCESS) {
        return false;
    }
    // The producer's answer replaces the length, but never beyond what was asked for.
    read = std::min<std::size_t>(read, parsed->length);
    if (parsed->suffix != "ZIP") {
        while (read > 0) {
            const auto last = static_cast<unsigned char>(bytes[read - 1]);
            if (last >= 10 && last < 127) {
                break;
            }
            --read;
        }
    }
    m_fileName = parsed->fileName;
    m_fileSuffix = parsed->suffix;
    m_fileContent.assign(bytes.data(), read);
    return true;
}
