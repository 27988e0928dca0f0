// Small node maps made from description snippets, for tests that need features.
#pragma once

#include <GenApi/GenApi.h>
#include <string>

inline GenApi::CNodeMapRef nodeMapOf(const std::string& nodes)
{
    GenApi::CNodeMapRef map;
    map._LoadXMLFromString(
        ("<?xml version=\"1.0\"?><RegisterDescription ModelName=\"T\" VendorName=\"L\" SchemaMajorVersion=\"1\" "
         "SchemaMinorVersion=\"1\" SchemaSubMinorVersion=\"0\" MajorVersion=\"1\" MinorVersion=\"0\" "
         "SubMinorVersion=\"0\" ToolTip=\"\" StandardNameSpace=\"None\" ProductGuid=\"0\" VersionGuid=\"0\">"
            + nodes + "</RegisterDescription>")
            .c_str());
    return map;
}
