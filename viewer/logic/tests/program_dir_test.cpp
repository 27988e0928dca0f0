// The program directory: the executable's folder, and folders that do not fit.
#include "lyx/paths.h"
#include "program_dir.h"

#include <gtest/gtest.h>

namespace viewerlogic {
namespace {

TEST(ProgramDir, IsTheExecutablesFolderAndRefusesTooLongOnes)
{
    FillLibraryPath();
    EXPECT_EQ(LibraryPath(), lyx::executable_dir().string());
    EXPECT_NE(LibraryPath().back(), '/');

    EXPECT_FALSE(SetLibraryPath(std::string(kLibraryPathSize, 'x')));
    EXPECT_EQ(LibraryPath(), lyx::executable_dir().string());
    const std::string longest(kLibraryPathSize - 1, 'y');
    EXPECT_TRUE(SetLibraryPath(longest));
    EXPECT_EQ(LibraryPath(), longest);
    EXPECT_TRUE(SetLibraryPath("/short"));
    EXPECT_EQ(LibraryPath(), "/short");
}

} // namespace
} // namespace viewerlogic
