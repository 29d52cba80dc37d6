// Saving a document: the old file survives a failed write, and a good write
// leaves nothing but the file behind.
#include "Framework/Document.h"
#include "Framework/File.h"
#include "Framework/WinApp.h"
#include "tests/Support/DialogDriver.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Writes 20000 bytes of 'n'; with `breakMidway` the file is pulled away
// after the first half, as when a disk or network share fails.
class CWritingDoc : public CDocument {
public:
    bool breakMidway = false;

    void Serialize(CArchive &ar) override
    {
        std::string half(10000, 'n');
        ar.Write(half.data(), static_cast<UINT>(half.size()));
        if (breakMidway) {
            ar.Flush();
            ar.GetFile()->Close();
        }
        ar.Write(half.data(), static_cast<UINT>(half.size()));
    }
};

int FilesIn(const std::string &folder)
{
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
    int count = 0;
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            ++count;
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return count;
}

class DocumentSaveTest : public ::testing::Test {
protected:
    DocumentSaveTest() : app("FwDocSave") {}
    CWinApp app;
    qwtest::TempDir dir;
};

TEST_F(DocumentSaveTest, GoodSaveReplacesTheFileAndLeavesNothingElse)
{
    std::string path = dir.File("text.txt");
    ASSERT_TRUE(qwtest::WriteFileBytes(path, "alt"));
    CWritingDoc doc;
    doc.SetModifiedFlag(TRUE);
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    std::string bytes;
    ASSERT_TRUE(qwtest::ReadFileBytes(path, bytes));
    EXPECT_EQ(std::string(20000, 'n'), bytes);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(1, FilesIn(dir.Path()));

    // A new file is made the same way.
    std::string fresh = dir.File("neu.txt");
    ASSERT_TRUE(doc.OnSaveDocument(fresh.c_str()));
    ASSERT_TRUE(qwtest::ReadFileBytes(fresh, bytes));
    EXPECT_EQ(20000u, bytes.size());
    EXPECT_EQ(2, FilesIn(dir.Path()));
}

TEST_F(DocumentSaveTest, FailedWriteKeepsTheOldFile)
{
    std::string path = dir.File("text.txt");
    ASSERT_TRUE(qwtest::WriteFileBytes(path, "alt"));
    CWritingDoc doc;
    doc.breakMidway = true;
    doc.SetModifiedFlag(TRUE);
    qwtest::DialogDriver driver([](qwtest::DialogDriver &d) {
        if (HWND box = d.WaitDialog(nullptr))
            d.Click(box, IDOK);
    });
    EXPECT_FALSE(doc.OnSaveDocument(path.c_str()));
    EXPECT_EQ("", driver.Join());
    std::string bytes;
    ASSERT_TRUE(qwtest::ReadFileBytes(path, bytes));
    EXPECT_EQ("alt", bytes);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(1, FilesIn(dir.Path())) << "the temporary file was left behind";
}

} // namespace
