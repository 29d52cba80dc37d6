// Every fixture in tests/fixtures/scan is listed by the scanner its
// .expected file names and gives the sections written there.
#include "tests/Scan/FixtureSections.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cctype>

using namespace scantest;

namespace {

class ScanFixture : public ::testing::TestWithParam<std::string> {};

// "sample.cpp" -> "sample_cpp", a name that the test framework accepts.
std::string CaseName(const ::testing::TestParamInfo<std::string> &info)
{
    std::string name = info.param;
    for (char &c : name)
        if (!std::isalnum((unsigned char)c))
            c = '_';
    return name;
}

} // namespace

TEST_P(ScanFixture, ListsTheExpectedSections)
{
    const std::string fixture = GetParam();
    FixtureSections expected;
    std::string error;
    ASSERT_TRUE(ReadFixtureSections(fixture, expected, error)) << error;

    FixtureSections listed = expected;
    listed.sections = ListFixture(expected.exportName.c_str(), fixture.c_str());
    const std::string newPath = ScanFixturePath(fixture + ".new");
    if (listed.sections == expected.sections) {
        DeleteFileA(newPath.c_str());  // a stale one from an earlier mismatch
        return;
    }
    EXPECT_TRUE(qwtest::WriteFileBytes(newPath, FormatFixtureSections(listed))) << newPath;
    EXPECT_EQ(listed.sections, expected.sections) << "the listed sections are in " << newPath;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ScanFixture, ::testing::ValuesIn(ScanFixtures()), CaseName);
