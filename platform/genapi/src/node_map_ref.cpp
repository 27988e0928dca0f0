// CNodeMapRef: loading descriptions into a shared node map and forwarding to it.
#include "Base/GCException.h"
#include "GenApi/NodeMapRef.h"
#include "description.h"
#include "node_map.h"

#include <cstdint>
#include <lyx/bounded_read.h>

namespace GenApi_3_4 {

namespace {

// Each loader ends in _LoadXMLFromString: the file and ZIP variants first turn their input into
// XML text, which is then parsed and built into a new map. m_map holds a share of that map, and
// copies of the reference share it too, while _Ptr is the raw pointer the forwarding calls use, so
// the two must change together. Without a map, connecting throws; the other calls do nothing, or
// return null, an empty list or the stored device name.
constexpr std::uint64_t kMaxFileSize = 256ull << 20;

// One open that never waits: a pipe or device named as a description is refused rather than blocking the load.
std::string readFile(const gcstring& fileName)
{
    std::string data;
    switch (lyx::readWholeFile(fileName.c_str(), kMaxFileSize, data)) {
    case lyx::ReadResult::Ok:
        return data;
    case lyx::ReadResult::NotRegular:
        throw RUNTIME_EXCEPTION("'%s' is not a regular file", fileName.c_str());
    case lyx::ReadResult::TooLarge:
    case lyx::ReadResult::Changed:
        throw RUNTIME_EXCEPTION("'%s' is too large", fileName.c_str());
    case lyx::ReadResult::CannotRead:
        throw RUNTIME_EXCEPTION("Cannot read '%s'", fileName.c_str());
    // Leaves the switch for the throw below, which also ends the function for a value that no case
    // names.
    case lyx::ReadResult::CannotOpen:
        break;
    }
    throw RUNTIME_EXCEPTION("Cannot open '%s'", fileName.c_str());
}

INodeMap* require(INodeMap* map)
{
    if (!map)
        throw ACCESS_EXCEPTION("Node map is not loaded");
    return map;
}

} // namespace

CNodeMapRef::CNodeMapRef(const gcstring& DeviceName)
    : m_deviceName(DeviceName)
{
}
CNodeMapRef::CNodeMapRef(const CNodeMapRef& other) = default;
CNodeMapRef& CNodeMapRef::operator=(const CNodeMapRef& other) = default;
CNodeMapRef::~CNodeMapRef() = default;

void CNodeMapRef::adopt(std::shared_ptr<INodeMap> map)
{
    // _Ptr owns nothing, so it is refreshed from m_map in the same step.
    m_map = std::move(map);
    _Ptr = m_map.get();
}

void CNodeMapRef::_LoadXMLFromString(const gcstring& XmlText)
{
    // A loaded reference has to be emptied with _Destroy before it can load again.
    if (_Ptr)
        throw RUNTIME_EXCEPTION("Node map is already loaded");
    // Parsing and building both finish before adopt, so an exception from either leaves this
    // reference unloaded.
    auto desc = detail::parseDescription(XmlText.data(), XmlText.size());
    adopt(std::make_shared<detail::NodeMapImpl>(m_deviceName, std::move(desc)));
}

void CNodeMapRef::_LoadXMLFromFile(const gcstring& FileName)
{
    // The file is read before the already-loaded check, so an unreadable file is reported first.
    _LoadXMLFromString(readFile(FileName));
}

void CNodeMapRef::_LoadXMLFromZIPData(const void* zipData, size_t zipSize)
{
    _LoadXMLFromString(detail::unzipDescription(zipData, zipSize));
}

void CNodeMapRef::_LoadXMLFromZIPFile(const gcstring& ZipFileName)
{
    const std::string data = readFile(ZipFileName);
    _LoadXMLFromZIPData(data.data(), data.size());
}

bool CNodeMapRef::_Connect(IPort* pPort, const gcstring& PortName) const
{
    return require(_Ptr)->Connect(pPort, PortName);
}
bool CNodeMapRef::_Connect(IPort* pPort) const
{
    return require(_Ptr)->Connect(pPort);
}
INode* CNodeMapRef::_GetNode(const gcstring& Name) const
{
    return _Ptr ? _Ptr->GetNode(Name) : nullptr;
}

void CNodeMapRef::_GetNodes(NodeList_t& Nodes) const
{
    // Clearing first gives an unloaded reference an empty list instead of the caller's old
    // entries.
    Nodes.clear();
    if (_Ptr)
        _Ptr->GetNodes(Nodes);
}

void CNodeMapRef::_InvalidateNodes() const
{
    if (_Ptr)
        _Ptr->InvalidateNodes();
}

void CNodeMapRef::_Poll(int64_t ElapsedTime) const
{
    if (_Ptr)
        _Ptr->Poll(ElapsedTime);
}

gcstring CNodeMapRef::_GetDeviceName() const
{
    return _Ptr ? _Ptr->GetDeviceName() : m_deviceName;
}

void CNodeMapRef::_Destroy()
{
    // Gives up only this reference's share; copies keep the map alive.
    m_map.reset();
    _Ptr = nullptr;
}

} // namespace GenApi_3_4
