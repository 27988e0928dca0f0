// An opened physical camera over a fake connection whose remote description is the test description.
#pragma once

#include "fake_access.h"
#include "physic_camera.h"
#include "test_description.h"

#include <GenApi/GenApi.h>
#include <fake_devices.h>
#include <gtest/gtest.h>
#include <lyx/clock.h>

namespace sdktest {

class DescriptionXml final : public RODIDEZORI::IXml {
public:
    explicit DescriptionXml(const char* xml)
        : m_xml(xml)
    {
        m_map._LoadXMLFromString(xml);
    }
    std::string GetFileName() override { return "test.xml"; }
    std::string GetFileSuffix() override { return "xml"; }
    std::string GetFileContent() override { return m_xml; }
    // The node map belongs to m_map, so the pointer is valid only as long as this object lives.
    GenApi::INodeMap* GetNodeMap() override { return m_map._Ptr; }

private:
    std::string m_xml;
    GenApi::CNodeMapRef m_map;
};

class OpenCameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The description and serial must be in place before Open, which is given the same info
        // whose serial is the key in the access layer's camera table.
        connection.remote = &xml;
        connection.info.serial = "S1";
        access.cameras["S1"] = &connection;
        ASSERT_EQ(physic.Open(&connection.info), 0);
    }

    // The remote device's node map, to check what the camera wrote.
    GenApi::INodeMap& Map() { return *xml.GetNodeMap(); }
    // The name must be that of an integer node, because the cast yields an empty pointer for other
    // node types.
    std::int64_t IntOf(const char* name) { return GenApi::CIntegerPtr(Map().GetNode(name))->GetValue(); }
    double FloatOf(const char* name) { return GenApi::CFloatPtr(Map().GetNode(name))->GetValue(); }

    // The order of these members matters: each is built from those above it, and physic, declared
    // last, is destroyed first while its connection, description and access layer still exist.
    lyx::ManualClock clock;
    viewerlogic::testing::FrameLedger ledger;
    viewerlogic::testing::FakeCamera connection { clock, ledger };
    DescriptionXml xml { kTestDescription };
    FakeAccess access;
    LYXSDK::PhysicCamera physic { access, clock };
};

} // namespace sdktest
