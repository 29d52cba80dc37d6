#include "Framework/File.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FileTest, ArchiveRoundTripThroughItsBuffer)
{
    qwtest::TempDir dir;
    std::string path = dir.File("daten.bin");
    // More than one buffer's worth, so that flushing in the middle counts.
    std::string data;
    for (int i = 0; i < 20000; i++)
        data += (char)(i * 7);
    {
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite));
        CArchive ar(&file, CArchive::store);
        ar.Write(data.data(), 100);
        ar.Write(data.data() + 100, (UINT)data.size() - 100);
        EXPECT_TRUE(ar.Flush());
        EXPECT_EQ(0u, ar.GetError());
    }
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
    EXPECT_EQ(data.size(), file.GetLength());
    EXPECT_EQ(0, lstrcmpiA(path.c_str(), file.GetFilePath()));
    CArchive ar(&file, CArchive::load);
    std::string back(data.size() + 10, '\0');
    EXPECT_EQ(data.size(), ar.Read(&back[0], (UINT)back.size()));
    back.resize(data.size());
    EXPECT_EQ(data, back);
}

TEST(FileTest, FailuresAreReportedWithTheirErrorCode)
{
    qwtest::TempDir dir;
    CFile missing;
    DWORD error = 0;
    EXPECT_FALSE(missing.Open(dir.File("fehlt.txt").c_str(), CFile::modeRead, &error));
    EXPECT_EQ((DWORD)ERROR_FILE_NOT_FOUND, error);

    // Writing through a file opened for reading fails; the archive keeps
    // the error instead of passing the save off as done.
    std::string path = dir.File("nur_lesen.txt");
    ASSERT_TRUE(qwtest::WriteFileBytes(path, "abc"));
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
    CArchive ar(&file, CArchive::store);
    ar.Write("xyz", 3);
    EXPECT_FALSE(ar.Flush());
    EXPECT_NE(0u, ar.GetError());
}

} // namespace
