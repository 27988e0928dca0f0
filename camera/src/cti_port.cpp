// Register access of a GenTL module for GenApi, and its register description loaded through the port URL.
#include "cti_port.h"

#include "port_url.h"

#include <RODIDEZORI/simple_log.h>
#include <vector>

// Like the other getters, triggers the load on first use and returns an empty string when that
// load failed.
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
    // The node map object exists even without a description, so the empty content is what marks a
    // failed load.
    return m_fileContent.empty() ? nullptr : static_cast<GenApi::INodeMap*>(m_nodeMap);
}

// GenApi's port interface returns no status here, so a failure can reach the node map's user only
// as an exception.
void CCtiPort::Read(void* buffer, int64_t address, int64_t length)
{
    std::lock_guard lock(m_handleLock);
    if (m_cti == nullptr || m_handle == nullptr) {
        throw GENERIC_EXCEPTION("Read address failed: the module is not connected");
    }
    std::size_t size = static_cast<std::size_t>(length);
    if (m_cti->GCReadPort(m_handle, static_cast<std::uint64_t>(address), buffer, &size) != GC_ERR_SUCCESS) {
        throw GENERIC_EXCEPTION("Read address failed");
    }
}

void CCtiPort::Write(const void* buffer, int64_t address, int64_t length)
{
    std::lock_guard lock(m_handleLock);
    if (m_cti == nullptr || m_handle == nullptr) {
        throw GENERIC_EXCEPTION("Write address failed: the module is not connected");
    }
    std::size_t size = static_cast<std::size_t>(length);
    if (m_cti->GCWritePort(m_handle, static_cast<std::uint64_t>(address), buffer, &size) != GC_ERR_SUCCESS) {
        throw GENERIC_EXCEPTION("Write address failed");
    }
}

void CCtiPort::Detach()
{
    std::lock_guard lock(m_handleLock);
    // Clearing the handle alone is enough, as Read and Write test both pointers under the same
    // lock.
    m_handle = nullptr;
}

// Before any load the new connection is simply taken. Afterwards the descriptions must match; on a
// mismatch the method returns false and leaves the old connection in place.
bool CCtiPort::Rebind(IPortCalls* cti, void* handle)
{
    {
        // Held across both the test and the swap, so no load can start in between and read from
        // the old connection.
        std::lock_guard load(m_loadLock);
        if (!m_loaded) {
            std::lock_guard lock(m_handleLock);
            m_cti = cti;
            m_handle = handle;
            return true;
        }
    }
    // A temporary port reads the new connection's description, leaving this port's node map
    // untouched during the comparison. Two failed loads compare equal, both being empty.
    CCtiPort fresh(cti, handle);
    fresh.init();
    if (fresh.m_fileContent != m_fileContent || fresh.m_fileName != m_fileName) {
        return false;
    }
    {
        std::lock_guard lock(m_handleLock);
        m_cti = cti;
        m_handle = handle;
    }
    // Outside the connection's lock: an access under way holds the node map's lock while it waits for that one.
    m_nodeMap._InvalidateNodes();
    return true;
}

void CCtiPort::init()
{
    // Held for the whole load, so a second caller waits and then finds the finished result. SetXml
    // must therefore not call the getters, which would lock this non-recursive mutex again.
    std::lock_guard load(m_loadLock);
    if (m_loaded) {
        return;
    }
    // Set before the attempt, so a failed load is not repeated on each getter call.
    m_loaded = true;
    try {
        SetXml();
    } catch (const GenICam::GenericException& e) {
        // A description that does not load leaves the port without node map; callers test for null.
        _log(("Register description not loaded: " + std::string(e.GetDescription())).c_str());
    } catch (...) {
        _log("Register description not loaded");
    }
}

bool CCtiPort::SetXml()
{
    IPortCalls* cti = nullptr;
    void* handle = nullptr;
    {
        std::lock_guard lock(m_handleLock);
        cti = m_cti;
        handle = m_handle;
    }
    if (cti == nullptr || handle == nullptr) {
        return false;
    }
    std::size_t size = 0;
    // Called with a null buffer to learn the size, then again to fetch the text. The upper bound
    // limits what a producer's answer can make this allocate.
    if (cti->GCGetPortURL(handle, nullptr, &size) != GC_ERR_SUCCESS || size == 0 || size > 65536) {
        return false;
    }
    std::string url(size, '\0');
    if (cti->GCGetPortURL(handle, url.data(), &size) != GC_ERR_SUCCESS) {
        return false;
    }
    // Cuts at the first terminator: 12 bytes holding 11 characters and a zero become 11. Without a
    // zero, find gives npos and the minimum keeps the full size.
    url.resize(std::min(url.size(), url.find('\0')));
    const auto parsed = RODIDEZORI::ParseLocalUrl(url);
    if (!parsed) {
        return false;
    }
    std::vector<char> bytes(parsed->length + 1, '\0');
    std::size_t read = parsed->length;
    if (cti->GCReadPort(handle, parsed->address, bytes.data(), &read) != GC_ERR_SUCCESS) {
        _log(("Register description not read from " + url).c_str());
        return false;
    }
    // The producer's answer replaces the length, but never beyond what was asked for.
    read = std::min<std::size_t>(read, parsed->length);
    // Archive data is passed on untrimmed, since its last bytes may have any value.
    if (parsed->suffix == "ZIP") {
        m_nodeMap._LoadXMLFromZIPData(bytes.data(), read);
    } else {
        // Zero padding and other non-text bytes after the description.
        while (read > 0) {
            const auto last = static_cast<unsigned char>(bytes[read - 1]);
            // Stops at the last byte from 10 to 126: "</a>", a newline and two zeros lose the
            // zeros but keep the newline, which is 10.
            if (last >= 10 && last < 127) {
                break;
            }
            --read;
        }
        m_nodeMap._LoadXMLFromString(GenICam::gcstring(bytes.data(), read));
    }
    // Stored only after the node map accepted the description, so a GenApi exception above leaves
    // these fields empty and GetNodeMap returns null. For an archive the content is the compressed
    // bytes, not the XML.
    m_fileName = parsed->fileName;
    m_fileSuffix = parsed->suffix;
    m_fileContent.assign(bytes.data(), read);

    // Every port node of the description is served by this module.
    GenApi::NodeList_t nodes;
    m_nodeMap._GetNodes(nodes);
    for (GenApi::INode* node : nodes) {
        if (node != nullptr && node->GetPrincipalInterfaceType() == GenApi::intfIPort) {
            m_nodeMap._Connect(this, node->GetName());
        }
    }
    return true;
}
