// One camera object for several holders: it lives until the last one gives it back.
#include "camera_fixture.h"

#include <GenApi/GenApi.h>
#include <algorithm>
#include <atomic>
#include <future>
#include <string_view>
#include <thread>
#include <vector>

using namespace layertest;
using namespace RODIDEZORI;

TEST_F(CameraFixture, CameraOutlivesEveryHolderButTheLast)
{
    ICamera* first = Opened();
    ICamera* second = folder.api().CreateCameraBySN("SN1");
    ASSERT_EQ(second, first);

    first->Release();
    EXPECT_TRUE(Mock([](auto& d) { return d.open; })) << "the other holder's device was closed";
    EXPECT_TRUE(second->IsOpen());
    ASSERT_EQ(second->StartGrab(GRAB_ONE_BY_ONE, 1), 0);
    ASSERT_TRUE(producer->deliver(*device, MonoFrame(640, 480, 7)));
    IImage* image = nullptr;
    ASSERT_EQ(second->GrabImage(&image, 100), 0);
    EXPECT_EQ(image->GetImageFrameId(), 7u);
    image->Release();

    second->Release();
    EXPECT_FALSE(Mock([](auto& d) { return d.open; })) << "the last holder closes the device";
    camera = nullptr;
}

TEST_F(CameraFixture, CloseByOneHolderLeavesTheOtherAClosedCamera)
{
    ICamera* first = Opened();
    ICamera* second = folder.api().CreateCameraBySN("SN1");
    ASSERT_EQ(first->StartGrab(GRAB_ONE_BY_ONE, 1), 0);
    second->Close();
    EXPECT_FALSE(first->IsOpen());
    EXPECT_FALSE(first->IsGrabbing());
    IImage* image = nullptr;
    EXPECT_NE(first->GrabImage(&image, 10), 0);
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(first->Open(OPEN_CONTROL), 0) << "reopened through the other holder";
    second->Release();
    EXPECT_TRUE(first->IsOpen());
}

// An image held over the layer's stop keeps its buffer, the stream and device behind it, and the producer:
// its pixels read as they were, a restarted layer takes the same producer up again (its library is not
// initialised twice), and the image's release closes what it held.
TEST_F(CameraFixture, ImageHeldOverTheLayersStopKeepsItsProducerUntilReleased)
{
    ICamera* cam = Opened();
    IImage* first = nullptr;
    IImage* second = nullptr;
    StartAndGrabTwo(cam, first, second);
    second->Release();
    const auto* pixels = static_cast<const std::uint8_t*>(first->GetImageData());
    ASSERT_NE(pixels, nullptr);
    const std::vector<std::uint8_t> before(pixels, pixels + 640 * 480);

    folder.api().UnInit();
    camera = nullptr; // destroyed by the stop
    EXPECT_TRUE(Mock([](auto& d) { return d.open; })) << "the device of the held buffer was closed";
    EXPECT_TRUE(producer->initialised) << "the producer was closed under the held buffer";
    EXPECT_EQ(std::vector<std::uint8_t>(pixels, pixels + 640 * 480), before);

    folder.api().Init();
    auto infos = folder.api().Discovery(nullptr);
    EXPECT_EQ(infos.size(), 1u) << "the restarted layer lost the producer it kept";
    ReleaseAll(infos);
    ICamera* again = folder.api().CreateCameraBySN("SN1");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->Open(OPEN_CONTROL), 0) << "the held buffer's device is still open";

    first->Release();
    EXPECT_FALSE(Mock([](auto& d) { return d.open; }));
    EXPECT_EQ(again->Open(OPEN_CONTROL), 0);
    ASSERT_EQ(again->StartGrab(GRAB_ONE_BY_ONE, 1), 0);
    ASSERT_TRUE(producer->deliver(*device, MonoFrame(640, 480, 3)));
    IImage* image = nullptr;
    ASSERT_EQ(again->GrabImage(&image, 100), 0);
    EXPECT_EQ(image->GetImageFrameId(), 3u);
    image->Release();
    again->Release();
    folder.api().UnInit();
    EXPECT_FALSE(producer->initialised);
}

// A holder's close leaves an image of the other holder with its buffer; opening again is refused with its own
// code until that image is back, and works after.
TEST_F(CameraFixture, OpenWhileAnImageOfTheLastConnectionIsHeldSaysSo)
{
    ICamera* first = Opened();
    ICamera* second = folder.api().CreateCameraBySN("SN1");
    IImage* kept = nullptr;
    IImage* other = nullptr;
    StartAndGrabTwo(first, kept, other);
    other->Release();
    second->Close();
    EXPECT_EQ(second->Open(OPEN_CONTROL), -21);
    EXPECT_EQ(first->Open(OPEN_CONTROL), -21);
    kept->Release();
    EXPECT_EQ(second->Open(OPEN_CONTROL), 0);
    second->Release();
}

// The node maps a user got stay whole when another holder closes the camera: they refuse every access while
// it is closed, and serve the next connection with values read afresh.
TEST_F(CameraFixture, NodeMapsHeldOverAnotherHoldersCloseRefuseThenServeTheNextConnection)
{
    ICamera* first = Opened();
    ICamera* second = folder.api().CreateCameraBySN("SN1");
    struct Module {
        const char* name;
        IXml* (*xml)(ICamera*);
        const char* feature;
    };
    const Module modules[] = {
        { "remote device", [](ICamera* c) { return c->GetRMXml(); }, "Width" },
        { "data stream", [](ICamera* c) { return c->GetDSXml(); }, "PayloadSize" },
    };
    std::vector<GenApi::CIntegerPtr> features;
    for (const Module& m : modules) {
        IXml* xml = m.xml(first);
        ASSERT_NE(xml, nullptr) << m.name;
        ASSERT_NE(xml->GetNodeMap(), nullptr) << m.name;
        features.emplace_back(xml->GetNodeMap()->GetNode(m.feature));
        ASSERT_TRUE(features.back().IsValid()) << m.name;
        (void)features.back()->GetValue();
    }
    second->Close();
    for (std::size_t i = 0; i < features.size(); ++i) {
        EXPECT_THROW(features[i]->GetValue(false, true), GenICam::GenericException) << modules[i].name;
        EXPECT_THROW(features[i]->SetValue(100), GenICam::GenericException) << modules[i].name;
    }
    Mock([](mockcti::Device& d) {
        d.remote.regs.putU32(reg::kWidth, 320);
        d.stream.module.regs.putU32(reg::kStreamPayloadSize, 77);
        return 0;
    });
    ASSERT_EQ(second->Open(OPEN_CONTROL), 0);
    EXPECT_EQ(features[0]->GetValue(), 320) << "a cached value of the last connection";
    EXPECT_EQ(features[1]->GetValue(), 77) << "a cached value of the last connection";
    for (std::size_t i = 0; i < features.size(); ++i) {
        EXPECT_EQ(features[i]->GetNode(), modules[i].xml(first)->GetNodeMap()->GetNode(modules[i].feature))
            << modules[i].name << ": the same description is served by the same node map";
    }
    second->Release();
}

// A device whose description changed while it was closed gets a node map of the new one; the old one stays whole
// for whoever holds it, refusing every access.
TEST_F(CameraFixture, ChangedDescriptionGetsANewNodeMapAndTheOldOneStaysWhole)
{
    ICamera* cam = Opened();
    GenApi::CIntegerPtr width = cam->GetRMXml()->GetNodeMap()->GetNode("Width");
    ASSERT_TRUE(width.IsValid());
    cam->Close();
    remote.tuning = true;
    Mock([&](mockcti::Device& d) {
        InstallRemote(d, remote);
        return 0;
    });
    ASSERT_EQ(cam->Open(OPEN_CONTROL), 0);
    GenApi::INodeMap* now = cam->GetRMXml()->GetNodeMap();
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now->GetNode("Width"), width->GetNode());
    EXPECT_NE(now->GetNode("Gain"), nullptr);
    EXPECT_THROW(width->GetValue(false, true), GenICam::GenericException);
}

// Descriptions loaded on first use, by several threads at once: each is read once and every caller gets the
// one node map.
TEST_F(CameraFixture, DescriptionsAskedForByManyThreadsAtOnceLoadOnce)
{
    InstallGrabber(*device, 64, 8);
    Serve(producer->system, "system.xml", Describe(""));
    ICamera* cam = Opened();
    struct Module {
        const char* name;
        IXml* (*xml)(ICamera*);
        mockcti::Module* module;
    };
    const Module modules[] = {
        { "device", [](ICamera* c) { return c->GetDEVXml(); }, &device->dev },
        { "system", [](ICamera* c) { return c->GetTLXml(); }, &producer->system },
    };
    for (const Module& m : modules) {
        SCOPED_TRACE(m.name);
        const int before = Mock([&](mockcti::Device&) { return m.module->urlQueries; });
        std::atomic<bool> go = false;
        std::vector<std::future<GenApi::INodeMap*>> callers;
        for (int i = 0; i < 4; ++i) {
            callers.push_back(std::async(std::launch::async, [&] {
                while (!go) {
                    std::this_thread::yield();
                }
                IXml* xml = m.xml(cam);
                return xml != nullptr ? xml->GetNodeMap() : nullptr;
            }));
        }
        go = true;
        std::vector<GenApi::INodeMap*> maps;
        for (auto& caller : callers) {
            maps.push_back(caller.get());
        }
        ASSERT_NE(maps.front(), nullptr);
        EXPECT_EQ(std::count(maps.begin(), maps.end(), maps.front()), 4);
        EXPECT_EQ(Mock([&](mockcti::Device&) { return m.module->urlQueries; }) - before, 2) << "size and text, once";
    }
}

// The last holder's release closes the device on its own thread while another thread asks for the camera anew:
// the new camera object opens once the old one has let the device go, never failing because of it.
TEST_F(CameraFixture, CameraAskedForWhileTheLastHolderReleasesItOpens)
{
    ICamera* cam = Opened();
    camera = nullptr;
    // A slow device: the stop's register writes keep the closing camera at work for a while.
    Mock([&](mockcti::Device&) {
        producer->fault = [](const char* call) {
            if (std::string_view(call) == "GCWritePort") {
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
            return GC_ERROR(GC_ERR_SUCCESS);
        };
        return 0;
    });
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(cam->StartGrab(GRAB_ONE_BY_ONE, GENTL_INFINITE), 0);
        auto released = std::async(std::launch::async, [cam] { cam->Release(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ICamera* again = folder.api().CreateCameraBySN("SN1");
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->Open(OPEN_CONTROL), 0);
        released.get();
        cam = again;
        if (!cam->IsOpen()) {
            ASSERT_EQ(cam->Open(OPEN_CONTROL), 0);
        }
    }
    cam->Release();
    Mock([&](mockcti::Device&) {
        producer->fault = nullptr;
        return 0;
    });
}
