// AttributeFiles: export, read and import of .camcfg files over a node map.
#include "attribute_files.h"

#include <attrfile/node_map_transfer.h>
#include <attrfile/xml_utils.h>

namespace LYXSDK::capi {

int AttributeFiles::Export(GenApi::INode* start, const char* path)
{
    attrfile::NodeMapTransfer transfer;
    // The pause goes in before run(), which does the export and whose result is returned
    // unchanged.
    transfer.setPause(m_pause);
    transfer.setExport(start, path);
    return transfer.run();
}

bool AttributeFiles::Readable(const char* path)
{
    attrfile::NodeMapItem root;
    // A file that parses but leaves the root childless is refused here, though Import would still
    // run it.
    return attrfile::XMLUtils().importXML(root, path) == attrfile::kReadOk && root.childCount() > 0;
}

int AttributeFiles::Import(GenApi::INodeMap* map, const char* path)
{
    attrfile::NodeMapItem root;
    // An unreadable file ends here with -1, before the transfer is given the map.
    if (attrfile::XMLUtils().importXML(root, path) != attrfile::kReadOk) {
        return -1;
    }
    attrfile::NodeMapTransfer transfer;
    transfer.setPause(m_pause);
    // Passed by address, so root must outlive run().
    transfer.setImport(&root, map);
    return transfer.run();
}

} // namespace LYXSDK::capi
