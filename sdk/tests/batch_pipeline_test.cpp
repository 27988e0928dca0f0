// 3D batch pipeline: blocks assembled into range and intensity images, partial last blocks, newest results,
// dropped failures, stops, and the memory of the largest batch.
#include "batch_pipeline.h"
#include "logic_fixture.h"
#include "sdk_codes.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <sys/resource.h>

namespace {

using sdktest::Descriptor;
using sdktest::LineProfileFixture;
using sdktest::Points32;

constexpr std::int32_t kMissing = std::numeric_limits<std::int32_t>::min();

// Points of one block: point p of line l has height (l + 1) * 100 + p + first and intensity l.
std::vector<std::uint8_t> Block(std::int32_t firstLine, std::int32_t lines, std::int32_t points, std::uint32_t base = 0)
{
    std::vector<std::pair<std::uint32_t, std::uint8_t>> values;
    for (std::int32_t l = firstLine; l < firstLine + lines; ++l) {
        for (std::int32_t p = 0; p < points; ++p) {
            values.emplace_back(base + (l + 1) * 100 + p, static_cast<std::uint8_t>(l));
        }
    }
    return Points32(values);
}

class BatchGrab : public LineProfileFixture {
protected:
    void StartBatch(std::int64_t lines)
    {
        SetRemoteInt("AcquisitionLineCount", lines);
        ASSERT_EQ(camera->Open3D(), 0);
        ASSERT_EQ(camera->Start3DGrab(LYXSDK::Lyx3DGrab_Batch), 0);
    }
    // Blocks of 100 lines of 4 points; the last one carries the end mark.
    void PushBatch(std::uint32_t blocks, std::uint32_t base = 0)
    {
        for (std::uint32_t b = 0; b < blocks; ++b) {
            stream.Push().Chunk(Descriptor(b, b + 1 == blocks)).Chunk(Block(b * 100, 100, 4, base)).Chunk({});
        }
    }
    double Height(const LYXSDK::LyxRangeImage& range, int line, int point) { return range.GetValue(line, point); }
};

TEST_F(BatchGrab, TenBlocksMakeOneBatchOnceTheEndMarkArrives)
{
    StartBatch(1000);
    PushBatch(10);
    LYXSDK::LyxRangeImage range;
    LYXSDK::LyxImage intensity;
    ASSERT_EQ(camera->Grab3DBatchData(&range, &intensity), 0);
    ASSERT_EQ(range.Width(), 4);
    ASSERT_EQ(range.Height(), 1000);
    EXPECT_EQ(range.DataType(), LYXSDK::LyxImageType_32S);
    EXPECT_EQ(Height(range, 0, 0), 100);
    EXPECT_EQ(Height(range, 999, 3), 100003);
    EXPECT_DOUBLE_EQ(range.ResolutionZ(), 1.0 / 500);
    EXPECT_DOUBLE_EQ(range.OffsetZ(), 1048576.0);
    EXPECT_DOUBLE_EQ(range.ResolutionX(), 2.0);
    EXPECT_DOUBLE_EQ(range.ResolutionY(), 0.02);
    EXPECT_DOUBLE_EQ(range.MinValue(), 0.0);
    EXPECT_DOUBLE_EQ(range.MaxValue(), 90.5);
    ASSERT_EQ(intensity.Width(), 4);
    ASSERT_EQ(intensity.Height(), 1000);
    EXPECT_EQ(static_cast<const std::uint8_t*>(intensity.ImageData())[4 * 999], static_cast<std::uint8_t>(999));
    EXPECT_TRUE(stream.Drained());
    EXPECT_EQ(camera->Stop3DGrab(), 0);
    EXPECT_EQ(stream.ledger.Outstanding(), 0);
}

TEST_F(BatchGrab, TheLastBlockOfAShorterBatchDecodesOnlyItsFirstLines)
{
    StartBatch(950);
    PushBatch(10);
    LYXSDK::LyxRangeImage range;
    LYXSDK::LyxImage intensity;
    ASSERT_EQ(camera->Grab3DBatchData(&range, &intensity), 0);
    ASSERT_EQ(range.Height(), 950);
    EXPECT_EQ(Height(range, 900, 0), 90100);
    EXPECT_EQ(Height(range, 949, 3), 95003);
    EXPECT_EQ(intensity.Height(), 950);
}

TEST_F(BatchGrab, SixteenBitBatchesBecomeUnsignedRangeImages)
{
    SetRemoteInt("AcquisitionLineCount", 100);
    ASSERT_EQ(camera->Open3D(), 0);
    ASSERT_EQ(camera->SetGrabDataAccuracy(static_cast<LYXSDK::LyxDataType>(3)), 0); // 16-bit samples
    ASSERT_EQ(camera->Start3DGrab(LYXSDK::Lyx3DGrab_Batch), 0);
    std::vector<std::uint8_t> block(100 * 4 * 2, 0);
    block[2] = 0xFF; // line 0, point 1
    block[3] = 0xFE;
    stream.Push().Chunk(Descriptor(0, true)).Chunk(block).Chunk({});
    LYXSDK::LyxRangeImage range;
    LYXSDK::LyxImage intensity;
    ASSERT_EQ(camera->Grab3DBatchData(&range, &intensity), 0);
    EXPECT_EQ(range.DataType(), LYXSDK::LyxImageType_16U);
    EXPECT_EQ(Height(range, 0, 0), 0);
    EXPECT_EQ(Height(range, 0, 1), 0xFFFE);
    EXPECT_DOUBLE_EQ(range.ResolutionZ(), 32.0 / 500);
    EXPECT_DOUBLE_EQ(range.OffsetZ(), 32768.0);
}

TEST_F(BatchGrab, MalformedBlocksAnswerChunkEmpty)
{
    StartBatch(1000);
    stream.Push().Chunk(Descriptor(0, false)).Chunk({ 1, 2, 3 }).Chunk({});
    LYXSDK::LyxRangeImage range;
    LYXSDK::LyxImage intensity;
    EXPECT_EQ(camera->Grab3DBatchData(&range, &intensity), LYXSDK::kChunkEmpty);
    EXPECT_EQ(range.Width(), 0);
}

TEST_F(BatchGrab, NoBatchWithinTheTimeoutAndStopsEndTheWait)
{
    StartBatch(1000);
    ASSERT_EQ(camera->SetGrabTimeout(1), 0);
    LYXSDK::LyxRangeImage range;
    LYXSDK::LyxImage intensity;
    EXPECT_EQ(camera->Grab3DBatchData(&range, &intensity), LYXSDK::kGrabTimeout);
    EXPECT_EQ(camera->Stop3DGrab(), 0);
    // After a start of another type the pipeline is stopped and answers at once.
    ASSERT_EQ(camera->SetGrabTimeout(60000), 0);
    ASSERT_EQ(camera->Start3DGrab(LYXSDK::Lyx3DGrab_Data), 0);
    EXPECT_EQ(camera->Grab3DBatchData(&range, &intensity), LYXSDK::kGrabTimeout);
    EXPECT_EQ(camera->Grab3DBatchData(nullptr, &intensity), LYXSDK::kInvalidParameter);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif
#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
constexpr bool kThreadSanitizer = __has_feature(thread_sanitizer);
#else
constexpr bool kThreadSanitizer = false;
#endif

// Resident memory the address sanitizer adds to what the program itself holds at its peak: a shadow byte
// per eight, and the quarantine of freed blocks (256 MiB unless ASAN_OPTIONS sets another size).
double SanitizerOverheadMiB(double programMiB)
{
    if (!kAddressSanitizer)
        return 0;
    double quarantineMiB = 256;
    if (const char* options = std::getenv("ASAN_OPTIONS")) {
        if (const char* at = std::strstr(options, "quarantine_size_mb="))
            quarantineMiB = std::atof(at + std::strlen("quarantine_size_mb="));
    }
    return programMiB / 8 + quarantineMiB;
}

TEST_F(BatchGrab, LargestBatchRunsWithoutASecondCopyOfItsHeights)
{
    // The thread sanitizer's shadow (several bytes per byte) hides the bound, and its speed makes the
    // largest batch take minutes; the smaller batches above run the same threads under it.
    if (kThreadSanitizer)
        GTEST_SKIP() << "the memory bound cannot be measured under the thread sanitizer";
    constexpr std::int32_t kPoints = 2000;
    constexpr std::int32_t kLines = 65535;
    constexpr std::int32_t kBlockLines = 500;
    SetRemoteInt("OutlineLengthMax", kPoints);
    SetRemoteInt("BatchNumber", kBlockLines);
    rusage before {};
    getrusage(RUSAGE_SELF, &before);
    StartBatch(kLines);

    // Every frame lends the same block bytes: the stream itself needs no memory per frame.
    const std::vector<std::uint8_t> block = Block(0, kBlockLines, kPoints);
    const std::uint32_t blocks = (kLines + kBlockLines - 1) / kBlockLines;
    for (std::uint32_t b = 0; b < blocks; ++b) {
        stream.Push().Chunk(Descriptor(b, b + 1 == blocks)).BorrowedChunk(block.data(), block.size()).Chunk({});
    }
    // Only against a hang: 4-6 s on CI, and more than a minute on a machine short of cores and memory.
    ASSERT_EQ(camera->SetGrabTimeout(300000), 0);
    LYXSDK::LyxRangeImage range;
    LYXSDK::LyxImage intensity;
    ASSERT_EQ(camera->Grab3DBatchData(&range, &intensity), 0);
    rusage after {};
    getrusage(RUSAGE_SELF, &after);
    ASSERT_EQ(range.Height(), kLines);
    EXPECT_EQ(Height(range, kLines - 1, kPoints - 1), (kLines - 1) % kBlockLines * 100 + 100 + kPoints - 1);

    const double heightsMiB = double(kPoints) * kLines * 4 / (1 << 20);
    const double intensityMiB = double(kPoints) * kLines / (1 << 20);
    const double peakGrowthMiB = double(after.ru_maxrss - before.ru_maxrss) / 1024;
    RecordProperty("peak_growth_mib", std::to_string(peakGrowthMiB));
    std::printf("largest batch: heights %.0f MiB, intensities %.0f MiB, peak resident growth %.0f MiB\n", heightsMiB,
        intensityMiB, peakGrowthMiB);
    // The heights exist once (accumulated, then handed on) and the intensities twice (accumulated and the
    // customer's); a second full copy of the heights would add another 500 MiB.
    const double boundMiB = heightsMiB + 2 * intensityMiB + 0.5 * heightsMiB;
    EXPECT_LT(peakGrowthMiB, boundMiB + SanitizerOverheadMiB(boundMiB));
    EXPECT_EQ(camera->Stop3DGrab(), 0);
}

// The stages on their own, without threads.
class BatchStages : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings.lines = 2;
        settings.linesPerBlock = 1;
        settings.points = 2;
        pipeline.Allocate(settings.points, settings.lines);
        pipeline.InitAllThread(settings, [](RODIDEZORI::IImage**) { return std::int64_t { -11 }; });
        // The threads are stopped again; the stop flag stays down until a stage test raises it.
        pipeline.QuitAllThread();
    }
    LYXSDK::ChunkData Item(std::uint32_t block, bool last, std::vector<std::pair<std::uint32_t, std::uint8_t>> points)
    {
        LYXSDK::ChunkData item;
        const auto descriptor = Descriptor(block, last);
        item.descriptor = LYXSDK::ByteBuffer::Copy(descriptor.data(), descriptor.size());
        const auto bytes = Points32(points);
        item.block = LYXSDK::ByteBuffer::Copy(bytes.data(), bytes.size());
        return item;
    }
    std::vector<std::int32_t> Heights(const LYXSDK::WaitForTransData& entry)
    {
        std::vector<std::int32_t> heights(entry.heights.size() / 4);
        std::memcpy(heights.data(), entry.heights.data(), entry.heights.size());
        return heights;
    }

    LYXSDK::BatchSettings settings;
    LYXSDK::BatchPipeline pipeline;
};

TEST_F(BatchStages, OnlyTheNewestOfTwoFinishedBatchesTravelsOn)
{
    std::deque<LYXSDK::ChunkData> items;
    items.push_back(Item(0, false, { { 1, 1 }, { 2, 2 } }));
    items.push_back(Item(1, true, { { 3, 3 }, { 0, 4 } }));
    items.push_back(Item(0, false, { { 5, 5 }, { 6, 6 } }));
    // Block 1 of the second batch does not come: its positions start cleared.
    items.push_back(Item(7, true, { { 9, 9 }, { 9, 9 } }));
    pipeline.ParseItems(items);
    auto entry = pipeline.GetWaitForTransData();
    ASSERT_TRUE(entry);
    EXPECT_EQ(Heights(*entry), (std::vector<std::int32_t> { 5, 6, 0, 0 }));
    // The intensities of the first batch's second line stay, as no block of the second batch wrote them.
    EXPECT_EQ(entry->intensities.data()[3], 4);
    pipeline.RequestStop();
    EXPECT_FALSE(pipeline.GetWaitForTransData());
}

TEST_F(BatchStages, HeightsOfZeroMeanNoMeasurement)
{
    std::deque<LYXSDK::ChunkData> items;
    items.push_back(Item(0, false, { { 0, 1 }, { 0x00ABCDEF, 2 } }));
    items.push_back(Item(1, true, { { 0, 3 }, { 0, 4 } }));
    pipeline.ParseItems(items);
    auto entry = pipeline.GetWaitForTransData();
    ASSERT_TRUE(entry);
    EXPECT_EQ(Heights(*entry), (std::vector<std::int32_t> { kMissing, 0xABCDEF, kMissing, kMissing }));
}

TEST_F(BatchStages, FailuresTravelAsResultsExceptIncompleteBuffersAndTimeouts)
{
    std::deque<LYXSDK::ChunkData> items;
    items.push_back(LYXSDK::ChunkData { {}, {}, -23 });
    pipeline.ParseItems(items);
    items.push_back(LYXSDK::ChunkData { {}, {}, LYXSDK::kImageIncomplete });
    pipeline.ParseItems(items);
    auto entry = pipeline.GetWaitForTransData();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->code, LYXSDK::kImageIncomplete);
    auto result = pipeline.Convert(std::move(*entry));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->code, LYXSDK::kImageIncomplete);
    EXPECT_EQ(result->range.Width(), 0);
    EXPECT_FALSE(pipeline.Convert(LYXSDK::WaitForTransData { {}, {}, -11 }));

    // Of two results the consumer gets the newer one.
    LYXSDK::ResultData first;
    first.code = LYXSDK::kChunkEmpty;
    pipeline.PutResultData(first);
    pipeline.PutResultData(LYXSDK::ResultData {});
    EXPECT_EQ(pipeline.GetResultData(std::chrono::milliseconds(0)).code, 0);
    EXPECT_EQ(pipeline.GetResultData(std::chrono::milliseconds(0)).code, LYXSDK::kGrabTimeout);
}

} // namespace
