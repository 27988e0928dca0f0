// CNodeMapRef: a shared handle of a node map, with loading from XML and zipped XML.
#pragma once

#include "GenApi/INodeMap.h"

#include <memory>

namespace GenApi_3_4 {

class GENAPI_EXPORT CNodeMapRef {
public:
    explicit CNodeMapRef(const gcstring& DeviceName = "Device");
    CNodeMapRef(const CNodeMapRef& other);
    CNodeMapRef& operator=(const CNodeMapRef& other);
    virtual ~CNodeMapRef();

    void _LoadXMLFromFile(const gcstring& FileName);
    void _LoadXMLFromString(const gcstring& XmlText);
    void _LoadXMLFromZIPData(const void* zipData, size_t zipSize);
    void _LoadXMLFromZIPFile(const gcstring& ZipFileName);

    bool _Connect(IPort* pPort, const gcstring& PortName) const;
    bool _Connect(IPort* pPort) const;
    INode* _GetNode(const gcstring& Name) const;
    INode* GetNode(const gcstring& Name) const { return _GetNode(Name); }
    void _GetNodes(NodeList_t& Nodes) const;
    void _InvalidateNodes() const;
    void _Poll(int64_t ElapsedTime) const;
    gcstring _GetDeviceName() const;
    void _Destroy();
    bool _IsLoaded() const { return _Ptr != nullptr; }

    operator INodeMap*() const { return _Ptr; }

    // The loaded node map, null before a load.
    INodeMap* _Ptr = nullptr;

private:
    void adopt(std::shared_ptr<INodeMap> map);

    gcstring m_deviceName;
    std::shared_ptr<INodeMap> m_map;
};

} // namespace GenApi_3_4
