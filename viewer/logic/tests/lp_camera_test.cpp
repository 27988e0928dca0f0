// Line-profile camera: geometry items at open, image modes, batch acquisition and profile counting.
#include "clock_pump.h"
#include "delivery_recorder.h"
#include "lp_camera.h"
#include "recorders.h"
#include "scripted_camera.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace viewerlogic {
namespace {

using namespace viewerlogic::testing;
using namespace std::chrono_literals;

// Checks how a line-profile camera turns device features into geometry, image mode and profile
// counts. A test composes the features as text, Build puts a scripted connection and a camera on
// them, and the test then opens the camera, may start a grab, and compares info items, log lines
// and recorded deliveries. Results that come from other threads are awaited with Eventually.
// Clock, ledger, host and log outlive the camera of a single case, so looping tests compare with
// earlier counts or clear the host. The mode flags are given and read back in the order
// extraction, image, calibration, batch.
std::string ModeFeatures(int extraction, int image, int calibration, int batch)
{
    return IntegerFeature("EnableExtraction", extraction) + IntegerFeature("EnableImage", image)
        + IntegerFeature("EnableCalibration", calibration) + IntegerFeature("BatchEnable", batch);
}

// The value goes in as text, so the test decides its exact digits; the wide range keeps the limits
// from interfering with it.
std::string FloatFeature(const std::string& name, const std::string& value)
{
    return "<Float Name=\"" + name + "\"><Value>" + value + "</Value><Min>-1e9</Min><Max>1e9</Max></Float>\n";
}

// Added where depth points take two bytes: a 6400-byte chunk is then one profile of 3200 points.
// Without it the same bytes count as half as many profiles.
const std::string kDepth16 = EnumFeature("DepthDataType", { "Uint16_t", "Uint32_t" }, 0);
// Starts as On, so an Off read after the open can only come from a write by the camera.
const std::string kCenterImageY = EnumFeature("CenterImageY", { "Off", "On" }, 1);

// Holds every delivery until opened, so that the frames of a batch pile up behind the first one.
class GatedHost final : public CameraHost {
public:
    // The recorder is held by reference and must outlive this host.
    explicit GatedHost(DeliveryRecorder& inner)
        : m_inner(inner)
    {
    }
    void NotifyDeviceListUpdate(const std::string& card, const std::string& camera) override
    {
        m_inner.NotifyDeviceListUpdate(card, camera);
    }
    void NotifyAcqStatisticUpdate(const std::string& camera, bool display) override
    {
        m_inner.NotifyAcqStatisticUpdate(camera, display);
    }
    void NotifyImageUpdate(const std::string& camera, RODIDEZORI::IImage* frame, int mode, int scaler) override
    {
        // Only real frames wait. The notification without a frame, which ends a run, passes
        // straight through even while the gate is closed.
        if (frame != nullptr) {
            waiting = true;
            // Held until the test opens the gate; bounded only against a hang.
            Eventually([&] { return open.load(); }, std::chrono::seconds(60));
        }
        // The result of the wait is ignored: after 60 seconds the frame is passed on even if the
        // gate never opened, so a failing test ends instead of hanging.
        m_inner.NotifyImageUpdate(camera, frame, mode, scaler);
    }
    void RemoveOpenedCamera(const std::string& keyId) override { m_inner.RemoveOpenedCamera(keyId); }
    int RefreshDeviceList(int mask) override { return m_inner.RefreshDeviceList(mask); }

    std::atomic<bool> open { false };
    std::atomic<bool> waiting { false }; // a frame reached the gate

private:
    DeliveryRecorder& m_inner;
};

class LineProfileCamera : public ::testing::Test {
protected:
    ~LineProfileCamera() override
    {
        // The camera goes first because it may still hold queued frames; the ledger balances only
        // after they were released.
        m_camera.reset();
        EXPECT_EQ(m_ledger.released.load(), m_ledger.made.load());
    }
    // A second call needs m_camera.reset() before it: the assignment to m_connection destroys the
    // old connection, to which a living camera still holds a raw pointer.
    void Build(const std::string& features)
    {
        m_connection = std::make_unique<ScriptedCamera>(m_clock, m_ledger, features);
        m_camera = std::make_unique<LPCamera>(m_connection.get(), &m_host, m_clock);
        m_camera->SetText(0, "lp(F1)");
        m_camera->m_keyId = "lp(F1)";
    }
    // Items are compared as text, so the expectations also fix the format, such as six decimals in
    // 0.040000.
    std::string Item(int item) const { return m_camera->GetInfo(ZuvozaVuv3::CAM_INFO { item }); }

    // Members are destroyed from the bottom up, so the order here keeps the clock, ledger, host
    // and connection alive longer than the camera that uses them.
    lyx::ManualClock m_clock;
    FrameLedger m_ledger;
    DeliveryRecorder m_host;
    LogRecorder m_log;
    std::unique_ptr<ScriptedCamera> m_connection;
    std::unique_ptr<LPCamera> m_camera;
};

TEST_F(LineProfileCamera, OpenDerivesThePointSpacingAndZRangeWithPresetsForWhatIsMissing)
{
    struct Case {
        const char* name;
        std::string features;
        const char* spacing;
        const char* upper;
        const char* lower;
    };
    // The spacing is XSizeInfo divided by OutlineLengthMax: 64.0 / 1600 = 0.040000. With length 0
    // the expected 0.020000 equals 64.0 / 3200, which makes the preset length 3200 points. Z
    // limits read from the device print with six decimals, the preset ones as plain 9 and -9.
    const Case cases[] = {
        { "nothing readable", "", "0.035000", "9", "-9" },
        { "device geometry",
            FloatFeature("XSizeInfo", "64.0") + IntegerFeature("OutlineLengthMax", 1600)
                + FloatFeature("ZUpSizeInfo", "12.5") + FloatFeature("ZDownSizeInfo", "-12.5"),
            "0.040000", "12.500000", "-12.500000" },
        // A length of 0 would divide by zero: the preset length stands in.
        { "zero length", FloatFeature("XSizeInfo", "64.0") + IntegerFeature("OutlineLengthMax", 0), "0.020000", "9",
            "-9" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.features + kCenterImageY);
        ASSERT_EQ(m_camera->OpenCamera(1), 0);
        EXPECT_EQ(Item(52), c.spacing);
        EXPECT_EQ(Item(55), c.upper);
        EXPECT_EQ(Item(56), c.lower);
        // Checked for every case, since the open must switch this off whether or not any geometry
        // was readable.
        EXPECT_EQ(m_connection->Feature("CenterImageY"), "Off");
        m_camera.reset();
    }
}

TEST_F(LineProfileCamera, OpenReadsTheImageModeFromTheFourModeFeatures)
{
    struct Case {
        const char* name;
        std::string features;
        int mode;
    };
    // Profile and batch need extraction and calibration on and image off; the other complete
    // combinations here give image mode 0. A camera starts in mode 1, so the case without a batch
    // flag can show that the mode was kept: with a batch flag of 0 the same three values would
    // give 0.
    const Case cases[] = {
        { "image", ModeFeatures(1, 1, 0, 0), 0 },
        { "profile", ModeFeatures(1, 0, 1, 0), 1 },
        { "batch", ModeFeatures(1, 0, 1, 1), 2 },
        { "batch without extraction", ModeFeatures(0, 0, 1, 1), 0 },
        { "everything on", ModeFeatures(1, 1, 1, 1), 0 },
        { "batch flag missing keeps the mode",
            IntegerFeature("EnableExtraction", 1) + IntegerFeature("EnableImage", 1)
                + IntegerFeature("EnableCalibration", 0),
            1 },
        { "boolean batch flag",
            IntegerFeature("EnableExtraction", 1) + IntegerFeature("EnableImage", 0)
                + IntegerFeature("EnableCalibration", 1)
                + "<Boolean Name=\"BatchEnable\"><pValue>BatchValue</pValue></Boolean>\n"
                + IntegerFeature("BatchValue", 1),
            2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.features);
        ASSERT_EQ(m_camera->OpenCamera(1), 0);
        EXPECT_EQ(m_camera->GetCameraImageMode(), c.mode);
        m_camera.reset();
    }
    // A failed open reads nothing.
    Build(ModeFeatures(1, 1, 0, 0));
    // The features describe mode 0 and an open without geometry would set a spacing of 0.035000.
    // Mode 1 and 0.002 are therefore the values from before the open, and the error code comes
    // back unchanged.
    m_connection->stream.openResult = -1009;
    EXPECT_EQ(m_camera->OpenCamera(1), -1009);
    EXPECT_EQ(m_camera->GetCameraImageMode(), 1);
    EXPECT_EQ(Item(52), "0.002");
}

TEST_F(LineProfileCamera, SetCameraImageModeWritesTheModeTableAndStopsAtTheFirstRefusal)
{
    Build(ModeFeatures(0, 0, 0, 0)
        + "<Integer Name=\"Locked\"><ImposedAccessMode>RO</ImposedAccessMode><Value>0</Value></Integer>\n");
    ClockPump pump(m_clock, 5ms);
    ASSERT_EQ(m_camera->OpenCamera(1), 0);
    // Joins the four flags into one string, so 1011 means extraction on, image off, calibration
    // on, batch on. Going from mode 2 to mode 0 must give 1100, which shows that flags of the old
    // mode are also cleared.
    const auto features = [&] {
        std::string text;
        for (const char* name : { "EnableExtraction", "EnableImage", "EnableCalibration", "BatchEnable" }) {
            text += m_connection->Feature(name);
        }
        return text;
    };
    EXPECT_EQ(m_camera->SetCameraImageMode(2), 0);
    EXPECT_EQ(features(), "1011");
    EXPECT_EQ(m_camera->GetCameraImageMode(), 2);
    EXPECT_EQ(m_camera->SetCameraImageMode(0), 0);
    EXPECT_EQ(features(), "1100");
    // Unknown modes are stored but never written.
    EXPECT_EQ(m_camera->SetCameraImageMode(5), -1);
    // The call returned -1 and still changed the stored mode, so a caller cannot take a failure as
    // a sign that the mode is as before.
    EXPECT_EQ(m_camera->GetCameraImageMode(), 5);
    EXPECT_EQ(features(), "1100");
}

TEST_F(LineProfileCamera, FailedModeWriteLeavesTheEarlierWritesAndTheMode)
{
    // Each flag starts opposite to what mode 1 needs (1, 0, 1, 0), so every write that happened is
    // visible. Extraction becomes 1 and image 0, the read-only calibration refuses, and batch
    // keeps its 1 because the writes end there. Nothing is rolled back.
    Build(IntegerFeature("EnableExtraction", 0) + IntegerFeature("EnableImage", 1)
        + "<Integer Name=\"EnableCalibration\"><ImposedAccessMode>RO</ImposedAccessMode><Value>0</Value></Integer>\n"
        + IntegerFeature("BatchEnable", 1));
    ClockPump pump(m_clock, 5ms);
    ASSERT_EQ(m_camera->OpenCamera(1), 0);
    const int before = m_camera->GetCameraImageMode();
    EXPECT_LT(m_camera->SetCameraImageMode(1), 0);
    EXPECT_EQ(m_camera->GetCameraImageMode(), before);
    EXPECT_EQ(m_connection->Feature("EnableExtraction"), "1");
    EXPECT_EQ(m_connection->Feature("EnableImage"), "0");
    EXPECT_EQ(m_connection->Feature("BatchEnable"), "1");
}

TEST_F(LineProfileCamera, RequestedBatchStopsByItselfOnceItsBuffersAreDelivered)
{
    struct Case {
        const char* name;
        int batchNumber;
        int lineCount;
        bool depth16;
        std::size_t profileBytes;
        std::uint64_t buffers;
        const char* profiles;
        bool refusedBatchNumber;
    };
    // The buffers are the lines divided by the batch number, rounded up: 1000 / 300 gives 4.
    // Profiles are counted from the bytes: 1920000 / (3200 points * 2 bytes) = 300 per buffer,
    // 1200 in all, while 4-byte points give 150 per buffer and 600 in all.
    const Case cases[] = {
        { "1000 profiles at 300 per buffer", 300, 1000, true, 1920000, 4, "1200", false },
        { "32-bit depth", 300, 1000, false, 1920000, 4, "600", false },
        // A batch number of 0 is taken as one profile per buffer instead of dividing by it.
        { "batch number 0", 0, 3, true, 6400, 3, "3", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(ModeFeatures(1, 0, 1, 1) + IntegerFeature("BatchNumber", c.batchNumber)
            + IntegerFeature("AcquisitionLineCount", c.lineCount) + IntegerFeature("Scaler", 1000)
            + IntegerFeature("OffsetY", 12) + (c.depth16 ? kDepth16 : std::string()));
        // More frames than any case needs, so the run ends by the camera's own stop and not
        // because the stream ran dry.
        m_connection->stream.frameBudget = 10;
        const std::size_t bytes = c.profileBytes;
        m_connection->chunkLengths = [bytes](std::uint64_t) { return std::vector<std::size_t> { 64, bytes }; };
        // Log and host keep the entries of earlier cases, so this case is measured from here.
        const int stopsBefore = m_log.Count("Stop grab image...");
        const std::size_t deliveriesBefore = m_host.Deliveries().size();
        {
            ClockPump pump(m_clock, 5ms);
            ASSERT_EQ(m_camera->OpenCamera(1), 0);
            // Requests the batch and has to come before the start. The item reads 0 again once the
            // batch is over.
            m_camera->SetText(57, "1");
            ASSERT_EQ(m_camera->StartGrab(0, 4294967295ULL), 0);
            ASSERT_TRUE(Eventually([&] { return m_log.Count("Stop grab image...") > stopsBefore; }));
            // The log line alone does not show that the stop is complete. The deliveries are read
            // below without another wait, so this relies on the item turning 0 after the closing
            // delivery.
            ASSERT_TRUE(Eventually([&] { return Item(57) == "0"; }));
        }
        std::vector<Delivery> expected;
        for (std::uint64_t id = 1; id <= c.buffers; ++id) {
            expected.push_back({ id, 2, 1000 });
        }
        // A run closes with an entry of frame id 0 and scaler 0 that still carries the image mode.
        expected.push_back({ 0, 2, 0 });
        const std::vector<Delivery> all = m_host.Deliveries();
        EXPECT_EQ(
            std::vector<Delivery>(all.begin() + static_cast<std::ptrdiff_t>(deliveriesBefore), all.end()), expected);
        EXPECT_EQ(Item(11), c.profiles);
        EXPECT_EQ(Item(10), "0");
        EXPECT_EQ(Item(58), "12");
        // The log is not cleared between cases, so the case with batch number 0 has to stay last:
        // any case after it would still find its line.
        EXPECT_EQ(m_log.Count("BatchNumber 0 holds no profile"), c.refusedBatchNumber ? 1 : 0);
        m_camera.reset();
    }
}

TEST_F(LineProfileCamera, ProfilesAndFrameIdGapsCountByImageMode)
{
    struct Case {
        const char* name;
        std::string modeFeatures;
        int mode;
        std::vector<std::size_t> chunks;
        const char* profiles;
        int gapLines;
    };
    // The ids 1, 3, 5, 7, 9 leave 4 gaps between 5 frames. In batch mode a 640000-byte chunk holds
    // 640000 / 6400 = 100 profiles, so 5 buffers give 500; in profile mode the size of the data
    // chunk does not matter, only that it is there.
    const Case cases[] = {
        { "image: one per frame, every gap logged", ModeFeatures(1, 1, 0, 0), 0, {}, "5", 4 },
        { "profile: one per buffer, gaps expected", ModeFeatures(1, 0, 1, 0), 1, { 64, 6400 }, "5", 0 },
        { "profile without data chunk counts nothing", ModeFeatures(1, 0, 1, 0), 1, { 64 }, "0", 0 },
        { "batch without request counts the chunk's profiles", ModeFeatures(1, 0, 1, 1), 2, { 64, 640000 }, "500", 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.modeFeatures + IntegerFeature("Scaler", 7) + kDepth16);
        m_connection->stream.frameBudget = 5;
        m_connection->stream.nextId = [](std::uint64_t index) { return 2 * index + 1; }; // 1, 3, 5, ...
        const std::vector<std::size_t> chunks = c.chunks;
        m_connection->chunkLengths = [chunks](std::uint64_t) { return chunks; };
        const int gapsBefore = m_log.Count("The frame id increment wrong, pre id = ");
        const int releasedBefore = m_ledger.released;
        ClockPump pump(m_clock, 5ms);
        ASSERT_EQ(m_camera->OpenCamera(1), 0);
        ASSERT_EQ(m_camera->StartGrab(0, 4294967295ULL), 0);
        // Every frame was counted once it went back, delivered or dropped.
        ASSERT_TRUE(Eventually([&] { return m_ledger.released - releasedBefore == 5; }));
        ASSERT_EQ(m_camera->StopGrab(false), 0);
        EXPECT_EQ(Item(11), c.profiles);
        EXPECT_EQ(m_log.Count("The frame id increment wrong, pre id = ") - gapsBefore, c.gapLines);
        // The number of deliveries is left open, since frames may be dropped on the way. What did
        // arrive must carry the mode and the scaler, which is 0 only for the closing entry.
        for (const Delivery& delivery : m_host.Deliveries()) {
            EXPECT_EQ(delivery.mode, c.mode);
            EXPECT_EQ(delivery.scaler, delivery.frameId == 0 ? 0 : 7);
        }
        m_camera.reset();
        // Cleared after the camera is gone, so no late delivery of this case can end up in the
        // next one.
        m_host.Clear();
    }
}

TEST_F(LineProfileCamera, BatchFramesQueuedBehindAStalledDeliveryAreAllDeliveredInOrderOrReleasedAtAStop)
{
    constexpr std::uint64_t kFrames = 600; // more than the queue's ring holds
    for (const bool stop : { false, true }) {
        SCOPED_TRACE(stop ? "stopped with the batch queued" : "delivered");
        Build(ModeFeatures(1, 0, 1, 1) + IntegerFeature("Scaler", 7) + kDepth16);
        GatedHost gate(m_host);
        // A second camera on the same connection, because the one from Build reports to the
        // ungated host. It is never opened here. This camera is declared after the gate and so is
        // destroyed before it.
        auto camera = std::make_unique<LPCamera>(m_connection.get(), &gate, m_clock);
        camera->m_keyId = "lp(F1)";
        m_connection->stream.frameBudget = kFrames;
        m_connection->chunkLengths = [](std::uint64_t) { return std::vector<std::size_t> { 64, 6400 }; };
        ClockPump pump(m_clock, 5ms);
        ASSERT_EQ(camera->OpenCamera(1), 0);
        ASSERT_EQ(camera->StartGrab(0, 4294967295ULL), 0);
        // One profile per buffer: every buffer was grabbed while the first still waits for the GUI.
        ASSERT_TRUE(Eventually([&] { return camera->GetInfo(ZuvozaVuv3::CAM_INFO { 11 }) == "600"; }));
        // A count of 600 does not prove that the first frame has left the queue. If the stop came
        // before that, frame 1 could be released with the rest and the expected delivery would be
        // missing.
        ASSERT_TRUE(Eventually([&] { return gate.waiting.load(); }));
        std::vector<Delivery> expected;
        if (stop) {
            // The stop runs on its own thread because it may wait for the delivery held at the
            // gate, which only this thread opens.
            std::thread stopper([&] { EXPECT_EQ(camera->StopGrab(false), 0); });
            // The gate opens only after the grab is marked as ended, so the deliver thread returns
            // to a stopped camera. Frame 1 is then delivered and frames 2 to 600 are released.
            ASSERT_TRUE(Eventually([&] { return !camera->m_grabbing; }));
            gate.open = true;
            stopper.join();
            expected = { { 1, 2, 7 }, { 0, 2, 0 } };
        } else {
            gate.open = true;
            // All frames must be through before the stop, since a stop releases whatever is still
            // queued.
            ASSERT_TRUE(Eventually([&] { return m_host.Deliveries().size() == kFrames; }));
            ASSERT_EQ(camera->StopGrab(false), 0);
            for (std::uint64_t id = 1; id <= kFrames; ++id) {
                expected.push_back({ id, 2, 7 });
            }
            expected.push_back({ 0, 2, 0 });
        }
        EXPECT_TRUE(Eventually([&] { return m_host.Deliveries().size() == expected.size(); }));
        EXPECT_EQ(m_host.Deliveries(), expected);
        camera.reset();
        // The unused camera also points to the connection that the next Build replaces, so it has
        // to go before the next round.
        m_camera.reset();
        m_host.Clear();
        // The frames still queued at the stop went back with it.
        EXPECT_EQ(m_ledger.released.load(), m_ledger.made.load());
    }
}

TEST_F(LineProfileCamera, FramesOfAnOfflineCameraAreReleasedUndelivered)
{
    Build(ModeFeatures(1, 1, 0, 0));
    m_connection->stream.frameBudget = 20;
    ClockPump pump(m_clock, 5ms);
    ASSERT_EQ(m_camera->OpenCamera(1), 0);
    // Set after the open, so the grab itself still starts normally. Its 20 frames are counted in
    // item 11, yet the only delivery is the closing entry.
    m_camera->m_online = false;
    ASSERT_EQ(m_camera->StartGrab(0, 4294967295ULL), 0);
    // The last frames go back only through the deliver thread.
    ASSERT_TRUE(Eventually([&] { return m_ledger.released == 20 && Item(11) == "20"; }));
    ASSERT_EQ(m_camera->StopGrab(false), 0);
    EXPECT_TRUE(Eventually([&] { return m_host.Deliveries() == std::vector<Delivery> { { 0, 0, 0 } }; }));
}

} // namespace
} // namespace viewerlogic
