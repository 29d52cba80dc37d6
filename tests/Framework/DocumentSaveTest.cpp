// Saving a document: the old file survives a failed write, the text is
// written beside it under a name that says whose it is, the saved file
// keeps the old one's attributes, and a file beside which nothing can be
// made is written in place.
#include "Framework/Document.h"
#include "Framework/File.h"
#include "Framework/WinApp.h"
#include "tests/Support/DialogDriver.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    return static_cast<int>(qwtest::FileNamesIn(folder).size());
}

// Notes the files of its folder while it writes.
class CWatchingDoc : public CWritingDoc {
public:
    std::string folder;
    std::vector<std::string> namesWhileWriting;

    void Serialize(CArchive &ar) override
    {
        namesWhileWriting = qwtest::FileNamesIn(folder);
        CWritingDoc::Serialize(ar);
    }
};

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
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

TEST_F(DocumentSaveTest, TextIsWrittenBesideTheFileUnderItsName)
{
    const std::string path = dir.File("Brief.txt");
    ASSERT_TRUE(qwtest::WriteFileBytes(path, "alt"));
    CWatchingDoc doc;
    doc.folder = dir.Path();
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    ASSERT_EQ(2u, doc.namesWhileWriting.size());
    std::string written;
    for (const std::string &name : doc.namesWhileWriting)
        if (name != "Brief.txt")
            written = name;
    // Brief.txt.savXXXX.tmp
    const std::string start = "Brief.txt.sav";
    ASSERT_EQ(start.size() + 8, written.size()) << written;
    EXPECT_EQ(start, written.substr(0, start.size())) << written;
    EXPECT_EQ(".tmp", written.substr(start.size() + 4)) << written;
    for (size_t i = start.size(); i < start.size() + 4; ++i)
        EXPECT_TRUE(IsHexDigit(written[i])) << written;
    EXPECT_EQ(std::vector<std::string>{"Brief.txt"}, qwtest::FileNamesIn(dir.Path()));
}

// A file whose path leaves no room for the name of a file beside it is
// written in place (and ends after the new text); a little shorter, it is
// written beside it.  Either way the saved file keeps its hidden and system
// attributes.
TEST_F(DocumentSaveTest, FileNearTheLengthLimitIsSavedAndKeepsItsAttributes)
{
    const std::string name = "ten-ch.txt";
    const struct {
        size_t folderLength; // the longest a folder can be made with is 248
        const char *what;
    } cases[] = {
        {248, "no room beside it"},
        {236, "just room beside it"},
    };
    const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    for (const auto &c : cases) {
        qwtest::TempDir base;
        ASSERT_LT(base.Path().size() + 1, c.folderLength) << "the temporary folder's path is too long for the test";
        const size_t pad = c.folderLength - base.Path().size() - 1;
        const std::string folder = base.Path() + "\\" + std::string(pad, 'f');
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << c.what;
        const std::string path = folder + "\\" + name;
        ASSERT_EQ(c.folderLength + 1 + name.size(), path.size());
        // Longer than the new text: written in place, the file is cut after it.
        ASSERT_TRUE(qwtest::WriteFileBytes(path, std::string(30000, 'o'))) << c.what;
        // Wine keeps these attributes only where the file system stores
        // extended attributes; without them only the text is checked.
        const bool attributesStick =
            SetFileAttributesA(path.c_str(), kept) && (GetFileAttributesA(path.c_str()) & kept) == kept;

        CWritingDoc doc;
        EXPECT_TRUE(doc.OnSaveDocument(path.c_str())) << c.what;
        std::string bytes;
        ASSERT_TRUE(qwtest::ReadFileBytes(path, bytes)) << c.what;
        EXPECT_EQ(std::string(20000, 'n'), bytes) << c.what;
        EXPECT_EQ(std::vector<std::string>{name}, qwtest::FileNamesIn(folder)) << c.what;
        if (attributesStick)
            EXPECT_EQ(kept, GetFileAttributesA(path.c_str()) & kept) << c.what;
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

} // namespace
