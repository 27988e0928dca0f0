// The console tools where no network is involved: no filter service, no producer.
#include "console_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using gevutil::test::bin_path;
using gevutil::test::ConsoleProcess;

namespace {

TEST(GevFilterTest, WithoutTheServiceOnlySaysSo)
{
    ConsoleProcess p({bin_path("gevfiltertest")});
    ASSERT_TRUE(p.started());
    EXPECT_EQ(p.wait_exit(), 0);
    EXPECT_EQ(p.output(), "Hello World!\nno filter!\n");
}

TEST(CtiLoadTest, WithoutAProducerInitFailsAndAKeyEnds)
{
    const fs::path empty = fs::temp_directory_path() / ("ctiload_" + std::to_string(::getpid()));
    fs::create_directories(empty);
    {
        ConsoleProcess p({bin_path("ctiloadtest")}, empty.string());
        ASSERT_TRUE(p.started());
        ASSERT_TRUE(p.wait_for("GCInitLib Error!\n"));
        p.send("x\n");
        EXPECT_EQ(p.wait_exit(), 0);
        EXPECT_EQ(p.output(), "Hello World!\nGCInitLib Error!\n");
    }
    fs::remove_all(empty);
}

} // namespace
