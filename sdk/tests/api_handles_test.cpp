// The C++ camera handles' node lists by register description, Camera Link texts, buffers and node maps.
#include "logic_fixture.h"

#include <LYXSDK/LyxTypes.h>

namespace sdktest {
namespace {

// Both handles point at the fixture's one camera, so what is opened through either is the same
// camera seen through the 2D or the 3D interface.
class ApiHandles : public LogicFixture {
protected:
    void SetUp() override
    {
        LogicFixture::SetUp();
        LYXSDK::SetWrapperValue(&handle, camera.get());
        LYXSDK::SetWrapperValue(&handle3D, camera.get());
    }
    LYXSDK::LyxCamera handle;
    LYXSDK::Lyx3DCamera handle3D;
};

TEST_F(ApiHandles, EmptyHandlesAnswerWithoutACamera)
{
    LYXSDK::LyxCamera empty;
    LYXSDK::Lyx3DCamera empty3D;
    LYXSDK::LyxNodeArray nodes;
    // A recognisable start value: a refused call must not write its output, so 7 is still expected
    // at the end.
    std::uint32_t count = 7;
    void* image = nullptr;
    char protocol[256], port[256];
    // Initialisers in braces run from left to right, so every call is made before the first code
    // is checked.
    const std::int64_t codes[] = { empty.GetTLNodes(&nodes), empty.GetIFNodes(&nodes), empty.GetDevNodes(&nodes),
        empty.GetDSNodes(&nodes), empty.SetCLCameraParam("Base", "ttyS0"), empty.GetCLCameraParam(protocol, port),
        empty3D.ClearPayloadBuffer(), empty3D.GetGrabBufferCount(&count), empty3D.SetGrabBufferCount(4),
        empty3D.GetIimage(&image), empty3D.ReleaseIimage(nullptr) };
    for (std::int64_t code : codes) {
        EXPECT_EQ(code, 100100001);
    }
    EXPECT_EQ(count, 7u);
    // A null handle and a handle without a camera both give a null node map instead of failing.
    EXPECT_EQ(LYXSDK::Get2DCameraNodeMap(nullptr, LyxXmlSource_RemoteDevice), nullptr);
    EXPECT_EQ(LYXSDK::Get2DCameraNodeMap(&empty, LyxXmlSource_RemoteDevice), nullptr);
    EXPECT_EQ(LYXSDK::Get3DCameraNodeMap(&empty3D, LyxXmlSource_RemoteDevice), nullptr);
}

TEST_F(ApiHandles, NodeListsPerRegisterDescription)
{
    ASSERT_EQ(handle.Open(nullptr), 0);
    LYXSDK::LyxNodeArray remote, device;
    ASSERT_EQ(handle.GetRemoteNodes(&remote), 0);
    ASSERT_EQ(handle.GetDevNodes(&device), 0);
    EXPECT_GT(remote.length(), 0);
    EXPECT_GT(device.length(), 0);
    // Reduces a node list to its names, which can be compared as a whole.
    const auto names = [](LYXSDK::LyxNodeArray& nodes) {
        std::vector<std::string> list;
        for (std::int32_t i = 0; i < nodes.length(); ++i) {
            list.emplace_back(nodes[static_cast<std::uint32_t>(i)].Name());
        }
        return list;
    };
    EXPECT_NE(names(remote), names(device));
    LYXSDK::LyxNodeArray none;
    EXPECT_NE(handle.GetTLNodes(&none), 0);
    // A missing output answers 100100002, distinct from the 100100001 of a handle without a
    // camera.
    EXPECT_EQ(handle.GetDSNodes(nullptr), 100100002);
    // Compares addresses: callers get the camera's own node map, not a copy, through either kind
    // of handle.
    EXPECT_EQ(LYXSDK::Get2DCameraNodeMap(&handle, LyxXmlSource_RemoteDevice), &stream.Remote());
    EXPECT_EQ(LYXSDK::Get3DCameraNodeMap(&handle3D, LyxXmlSource_RemoteDevice), &stream.Remote());
}

TEST_F(ApiHandles, ThreeDimensionalHandlesReachBuffersAndFrames)
{
    ASSERT_EQ(handle3D.Open(), 0);
    EXPECT_EQ(handle3D.SetGrabBufferCount(6), 0);
    std::uint32_t count = 0;
    EXPECT_EQ(handle3D.GetGrabBufferCount(&count), 0);
    EXPECT_EQ(handle3D.ClearPayloadBuffer(), 0);
    // With a camera behind the handle, giving back null is accepted; the same call on an empty
    // handle answers 100100001.
    EXPECT_EQ(handle3D.ReleaseIimage(nullptr), 0);
}

} // namespace
} // namespace sdktest
