// End to end: a private copy of the camera layer loads gevproducer.cti beside it and works the simulator.
#include "gevsim/family_description.h"
#include "gevsim/namespace_camera.h"
#include "gevsim/peer_fixture.h"

#include <GenApi/GenApi.h>
#include <RODIDEZORI/RODIDEZORI.h>
#include <atomic>
#include <chrono>
#include <dlfcn.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace GenTL::test {
namespace {

namespace fs = std::filesystem;

// Drives a camera library against the producer, from discovery through register access to grabbed
// frames, with a simulated or independent camera in another network namespace. LayerCopy builds a
// folder, loads the library from it and fills this table with the functions it looks up;
// CreateListed then uses the table to find one camera by serial number. Init runs before
// discovery, and UnInit runs last, after the camera has been released.
struct Layer {
    void (*Init)() = nullptr;
    void (*UnInit)() = nullptr;
    std::list<RODIDEZORI::ICameraInfo*> (*DiscoveryByTLType)(std::uint64_t) = nullptr;
    RODIDEZORI::ICamera* (*CreateCamera)(RODIDEZORI::ICameraInfo*) = nullptr;
};

// The layer and the producer copied into a folder of their own, so that no other producer sits beside them.
class LayerCopy {
public:
    // A failed load or lookup only records a test failure and leaves pointers null, so a test must
    // check ok() before it calls through api.
    explicit LayerCopy(const fs::path& producer = PRODUCER_LIBRARY)
    {
        // The process id keeps test processes running side by side apart. The folder is emptied
        // first because copy_file fails when the target already exists.
        dir_ = fs::path(PRODUCER_SCRATCH_DIR) / std::to_string(::getpid());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "GevCtiRes");
        fs::copy_file(LAYER_LIBRARY, dir_ / fs::path(LAYER_LIBRARY).filename());
        // The layer finds its GenApi library beside itself, as in the installed tree.
        fs::copy_file(fs::path(LAYER_LIBRARY).parent_path() / "libgenapi.so", dir_ / "libgenapi.so");
        producer_name_ = producer.filename();
        fs::copy_file(producer, dir_ / producer_name_);
        // The resources come from beside the standard producer, whichever producer is being
        // copied.
        for (const auto& file : fs::directory_iterator(fs::path(PRODUCER_LIBRARY).parent_path() / "GevCtiRes")) {
            fs::copy_file(file.path(), dir_ / "GevCtiRes" / file.path().filename());
        }
        // RTLD_NOW makes an unresolved function fail here, where it is reported, rather than at
        // its first call. RTLD_LOCAL keeps the library's symbols out of the lookup of libraries
        // loaded later.
        handle_ = dlopen((dir_ / fs::path(LAYER_LIBRARY).filename()).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr) {
            ADD_FAILURE() << dlerror();
            return;
        }
        // dlsym knows only mangled names. A change of signature therefore breaks the lookup, and
        // the cxx11 tag in the discovery name means the test must be built with the same standard
        // library ABI.
        resolve("_ZN10RODIDEZORI4InitEv", api.Init);
        resolve("_ZN10RODIDEZORI6UnInitEv", api.UnInit);
        resolve("_ZN10RODIDEZORI17DiscoveryByTLTypeB5cxx11Em", api.DiscoveryByTLType);
        resolve("_ZN10RODIDEZORI12CreateCameraEPNS_11ICameraInfoE", api.CreateCamera);
    }
    ~LayerCopy()
    {
        // The copy stays mapped: the layer may keep producers loaded until the process ends.
        std::error_code ignored;
        // The overload with an error code is used so that a failed cleanup does not throw out of
        // the destructor.
        fs::remove_all(dir_, ignored);
    }
    bool ok() const { return api.Init && api.UnInit && api.DiscoveryByTLType && api.CreateCamera; }
    // A function the copied producer exports beyond the standard ones; null when it has none.
    void* ProducerSymbol(const char* name) const
    {
        // RTLD_NOLOAD yields a handle only if the library is already loaded, so this finds nothing
        // until the layer has loaded the producer.
        void* producer = dlopen((dir_ / producer_name_).c_str(), RTLD_NOW | RTLD_NOLOAD);
        void* symbol = producer != nullptr ? dlsym(producer, name) : nullptr;
        if (producer != nullptr) {
            // This gives back only the reference taken above. The symbol stays usable for as long
            // as the layer keeps the producer loaded.
            dlclose(producer);
        }
        return symbol;
    }

    Layer api;

private:
    // T is deduced from the table's field, so the cast follows its declared signature.
    template <typename T> void resolve(const char* symbol, T& out)
    {
        out = reinterpret_cast<T>(dlsym(handle_, symbol));
        if (out == nullptr) {
            ADD_FAILURE() << "layer lacks " << symbol;
        }
    }
    fs::path dir_;
    fs::path producer_name_;
    void* handle_ = nullptr;
};

// The camera with a serial number, created from the layer's list of GigE Vision cameras.
struct Listed {
    RODIDEZORI::ICamera* camera = nullptr; // null when it was not listed
    size_t count = 0;
    RODIDEZORI::TL_TYPE type {};
    std::string model, maker;
};

// Each info object is released here, the matching one too, so the strings are copied and the
// camera is created before that. The count covers the whole list, for the failure message when the
// serial is missing.
Listed CreateListed(const Layer& api, const std::string& serial)
{
    Listed out;
    auto infos = api.DiscoveryByTLType(RODIDEZORI::TL_GEV);
    out.count = infos.size();
    for (auto* info : infos) {
        if (out.camera == nullptr && std::string(info->GetSN()) == serial) {
            out.type = info->GetTLType();
            out.model = info->GetModel();
            out.maker = info->GetManufacture();
            out.camera = api.CreateCamera(info);
        }
        info->Release();
    }
    return out;
}

// Our producer, and one over it whose remote ports answer URLs without their zero.
class CameraLayerProducers : public ::testing::TestWithParam<const char*> { };

TEST_P(CameraLayerProducers, ListsOpensAndConfiguresTheSimulatedCamera)
{
    gev::test::NetnsPair ns;
    if (!ns.ok()) {
        GTEST_SKIP() << "network namespace test skipped: " << ns.error();
    }
    auto sim = StartCameraIn(ns, "E2E-SERIAL", kFamilyDescription);
    ASSERT_NE(sim, nullptr);
    sim->set_reg(0xA004, 640);
    sim->set_reg(0xA00C, 17301505);
    gev::sim::StreamConfig stream_config;
    // The frame size is set apart from the width register. Images therefore stay 64 wide while the
    // register goes from 640 to 1024.
    stream_config.width = 64;
    stream_config.height = 64;
    sim->set_stream(stream_config);

    LayerCopy layer(GetParam());
    ASSERT_TRUE(layer.ok());
    // A failed ASSERT inside the lambda leaves only the lambda, not the test function.
    ASSERT_TRUE(ns.run_in(ns.host_ns(), [&] {
        layer.api.Init();
        const Listed listed = CreateListed(layer.api, "E2E-SERIAL");
        RODIDEZORI::ICamera* camera = listed.camera;
        ASSERT_NE(camera, nullptr) << listed.count << " cameras listed";
        EXPECT_EQ(listed.type, RODIDEZORI::TL_GEV);
        EXPECT_EQ(listed.model, "SimCam");
        ASSERT_EQ(camera->Open(RODIDEZORI::OPEN_EXCLUSIVE), 0);

        GenApi::INodeMap* remote = camera->GetRMXml()->GetNodeMap();
        ASSERT_NE(remote, nullptr);
        GenApi::CIntegerPtr width = remote->GetNode("Width");
        ASSERT_TRUE(width.IsValid());
        // The value set in the simulator's register comes back through the description, and the
        // write below takes the same path in reverse.
        EXPECT_EQ(width->GetValue(), 640);
        width->SetValue(1024);
        EXPECT_EQ(sim->reg(0xA004), 1024u);

        // The stream settings the layer sets on every GigE Vision camera land in our stream registers.
        GenApi::INodeMap* stream = camera->GetDSXml()->GetNodeMap();
        ASSERT_NE(stream, nullptr);
        GenApi::CBooleanPtr resend = stream->GetNode("EnablePacketResend");
        ASSERT_TRUE(resend.IsValid());
        EXPECT_TRUE(resend->GetValue());
        GenApi::CIntegerPtr timeout = stream->GetNode("ImageTimeout");
        ASSERT_TRUE(timeout.IsValid());
        GenApi::CStringPtr vendor = camera->GetTLXml()->GetNodeMap()->GetNode("TLModelName");
        ASSERT_TRUE(vendor.IsValid());
        EXPECT_EQ(std::string(vendor->GetValue().c_str()), "VOVEZ");

        // Frames keep coming while the camera is open, as from a free-running camera.
        std::atomic<bool> pumping { true };
        std::thread pump([&] {
            for (uint64_t block = 1; pumping; ++block) {
                sim->send_frame(block);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        for (auto strategy :
            { RODIDEZORI::GRAB_ONE_BY_ONE, RODIDEZORI::GRAB_LATEST_IMAGE, RODIDEZORI::GRAB_UPCOMING_IMAGE }) {
            // A failed start is recorded and skipped rather than asserted: leaving the lambda with
            // the pump thread still joinable would end the process.
            if (camera->StartGrab(strategy, 4294967295u) != 0) {
                ADD_FAILURE() << "no start with strategy " << strategy;
                continue;
            }
            int grabbed = 0;
            // Up to 300 attempts may bring no image before the loop gives up, so a stalled stream
            // fails the count below instead of hanging the test.
            for (int attempt = 0; grabbed < 100 && attempt < 400; ++attempt) {
                RODIDEZORI::IImage* image = nullptr;
                if (camera->GrabImage(&image, 300) == 0 && image != nullptr) {
                    ++grabbed;
                    EXPECT_EQ(image->GetImageWidth(), 64u);
                    EXPECT_EQ(image->GetImageHeight(), 64u);
                    image->Release();
                }
            }
            EXPECT_EQ(grabbed, 100) << strategy;
            camera->StopGrab();
        }
        // The flag has to be cleared before the join, or the pump would never leave its loop.
        pumping = false;
        pump.join();

        // Only the producer with zeroless URLs exports this counter. It must have been used at
        // least once, or the run would prove nothing; a producer without it must be the standard
        // one. The lookup comes before UnInit, while the producer is still loaded.
        if (auto* answers = reinterpret_cast<int (*)()>(layer.ProducerSymbol("zeroless_url_answers"))) {
            EXPECT_GT(answers(), 0) << "the layer never met a URL without its zero";
        } else {
            EXPECT_EQ(GetParam(), std::string(PRODUCER_LIBRARY));
        }
        camera->Close();
        EXPECT_FALSE(camera->IsOpen());
        camera->Release();
        layer.api.UnInit();
    }));
}

INSTANTIATE_TEST_SUITE_P(Producers, CameraLayerProducers, testing::Values(PRODUCER_LIBRARY, ZEROLESS_PRODUCER_LIBRARY),
    [](const testing::TestParamInfo<const char*>& info) {
        // Test names may hold only letters, digits and underscores, so the library paths cannot
        // serve as names.
        return std::string(info.index == 0 ? "Ours" : "URLsWithoutTheirZero");
    });

TEST(CameraLayerNetns, ListsAravisFakeCameraAndRefusesItWithTheReasonLogged)
{
    gev::test::NetnsPair ns;
    std::unique_ptr<gev::test::IndependentPeer> peer;
    gev::test::StartPeerOrSkip(ns, peer);
    // A skip inside the helper returns only from the helper, so the missing peer has to end the
    // test here.
    if (!peer) {
        return;
    }

    LayerCopy layer;
    ASSERT_TRUE(layer.ok());
    ASSERT_TRUE(ns.run_in(ns.host_ns(), [&] {
        layer.api.Init();
        const Listed listed = CreateListed(layer.api, "PEER0001");
        RODIDEZORI::ICamera* camera = listed.camera;
        ASSERT_NE(camera, nullptr) << listed.count << " cameras listed";
        EXPECT_EQ(listed.model, "Fake");
        EXPECT_EQ(listed.maker, "Aravis");
        // Its description loads, but it is outside the family the layer serves.
        testing::internal::CaptureStdout();
        EXPECT_EQ(camera->Open(RODIDEZORI::OPEN_EXCLUSIVE), -20);
        std::fflush(stdout);
        const std::string log = testing::internal::GetCapturedStdout();
        // The text stops at 0x because the address itself is not part of what is checked.
        EXPECT_NE(log.find("Not a camera of the served family: Width at address 0x"), std::string::npos) << log;
        // Rules out a description that failed to load as the cause of the refusal.
        EXPECT_EQ(log.find("Register description not"), std::string::npos) << log;
        EXPECT_FALSE(camera->IsOpen());
        camera->Release();
        layer.api.UnInit();
    }));
}

} // namespace
} // namespace GenTL::test
