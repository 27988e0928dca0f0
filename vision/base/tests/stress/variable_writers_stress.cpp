// Many writers and readers on one variable at once: directly, by changeValue and through a reference.
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_ref_format.h"
#include "visionbasics/kwo_variable_private.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The values written run from 0 to 3 * 200000 + 199999 = 799999, so they fit an int and none is
// negative. The readers rely on this when they count a negative number as a bad read.
constexpr int kWriters = 4, kReaders = 4, kWritesEach = 200000;
// A sanitized build is many times slower: each case stops early rather than run for minutes.
constexpr auto kBudget = std::chrono::seconds(1);

// The name of each test case is built from the two flags, so two cases with equal flags would
// clash.
struct Case {
    const char* what;
    bool changeValue; // odd writers replace the value with changeValue
    bool throughReference; // readers read a variable that references the written one
};

// GoogleTest finds this by its name and signature, and prints the text in place of the raw bytes
// of the struct.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.what;
}

class ConcurrentWriters : public testing::TestWithParam<Case> { };

TEST_P(ConcurrentWriters, NoWriteIsRefusedAndEveryReadIsANumber)
{
    const Case c = GetParam();
    KwoVariable source(KwoVariable::Number, "source", "", nullptr);
    KwoVariable reader(KwoVariable::Number, "reader", "", nullptr);
    ASSERT_TRUE(reader.addReference(source, KwoRefFormat::NToN()));
    // The reference is set up in all four cases, even where the readers go to the source directly.
    reader.setUseReference(true);
    KwoVariable& read = c.throughReference ? reader : source;

    const auto deadline = std::chrono::steady_clock::now() + kBudget;
    std::atomic<int> writing { kWriters };
    std::atomic<long> refused { 0 }, badReads { 0 }, reads { 0 };
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w)
        threads.emplace_back([&, w] {
            // Writers 1 and 3 switch to changeValue while 0 and 2 stay with setValue, so both ways
            // of writing run against each other.
            const bool change = c.changeValue && w % 2 == 1;
            for (int i = 0; i < kWritesEach; ++i) {
                // The clock is read once per 64 writes to keep the loop tight. A writer past the
                // deadline must leave by break: a return would skip the countdown below and the
                // readers would spin forever.
                if (i % 64 == 0 && std::chrono::steady_clock::now() > deadline)
                    break;
                const KwoVariant v(w * kWritesEach + i);
                if (change)
                    source.d_ptr()->changeValue(v);
                else if (!source.setValue(v))
                    ++refused;
            }
            --writing;
        });
    // Each reader thread captures its own KwoVariable, copy-constructed from the chosen one.
    for (int r = 0; r < kReaders; ++r)
        threads.emplace_back([&, mine = read]() mutable {
            KwoVariant out;
            while (writing.load() > 0) {
                // Starting at -1 makes a conversion that leaves n untouched count as a bad read.
                int n = -1;
                if (!mine.getValue(&out) || !out.toInt(&n) || n < 0 || mine.variableType() != KwoVariable::Number)
                    ++badReads;
                ++reads;
            }
        });
    // The threads hold references to the locals above, so they must end before the function
    // returns. The totals are final after this.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(refused.load(), 0) << c.what;
    EXPECT_EQ(badReads.load(), 0) << "of " << reads.load() << " reads, " << c.what;
    EXPECT_EQ(source.variableType(), KwoVariable::Number);
}

INSTANTIATE_TEST_SUITE_P(Variable, ConcurrentWriters,
    testing::Values(Case { "setValue", false, false }, Case { "setValue and changeValue", true, false },
        Case { "setValue, read through a reference", false, true },
        Case { "setValue and changeValue, read through a reference", true, true }),
    [](const testing::TestParamInfo<Case>& info) {
        // Test names may hold letters and digits but no spaces or commas, so the description can't
        // serve as one.
        return std::string(info.param.changeValue ? "SetAndChange" : "Set")
            + (info.param.throughReference ? "ReadThroughReference" : "ReadDirectly");
    });

} // namespace
