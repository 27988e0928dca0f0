// Texts of result codes: success, each range's edges, arguments by number and codes of no range.
#include "errorinfo/kwo_error_info_manager.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

// Checks message lookup with a table of codes inside ranges, at their edges and just outside them,
// then with eight threads asking at once. The threaded test builds a new manager for each call, so
// it covers construction as well as lookup.
TEST(ErrorInfo, TextsByRange)
{
    const KwoErrorInfoManager m;
    struct Case {
        long code;
        // Compared as a prefix, so the wording after it may change without failing the row.
        const char* starts;
    } cases[] = {
        { -1, "Camera access failed" },
        { -7, "Camera access failed" },
        { -11, "Grab timed out" },
        { -1001, "GenTL producer error" },
        { -1022, "GenTL producer error" },
        { 11000001, "Input error" },
        { 11200001, "Argument 1 is invalid" },
        { 11200005, "Argument 5 is invalid" },
        { 11301003, "ROI conversion failed" },
        { 11403002, "Data type or region error" },
        { 11603001, "Settings file error" },
        { 100100001, "Camera SDK error" },
        { 100120001, "Camera SDK error" },
        { 1, "Unknown error 1." },
        { -1023, "Unknown error -1023." },
        { 11200000, "Unknown error 11200000." },
    };
    for (const auto& c : cases)
        EXPECT_TRUE(m.GetErrorInfo(c.code).startsWith(QString::fromLatin1(c.starts)))
            << c.code << ": " << m.GetErrorInfo(c.code).toStdString();
    EXPECT_TRUE(m.GetErrorInfo(0).isEmpty());
}

TEST(ErrorInfo, ManyThreadsAtOnce)
{
    std::vector<std::thread> threads;
    // Sized before the threads start, so each thread writes its own element and nothing
    // reallocates.
    std::vector<QString> seen(8);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&seen, t] {
            for (int i = 0; i < 1000; ++i)
                seen[t] = KwoErrorInfoManager().GetErrorInfo(11200000 + 1 + i % 5);
        });
    for (auto& t : threads)
        t.join();
    // The last pass has i = 999 and 999 % 5 = 4, so each thread ends on code 11200005, argument 5.
    for (const QString& s : seen)
        EXPECT_EQ(s, QStringLiteral("Argument 5 is invalid."));
}
