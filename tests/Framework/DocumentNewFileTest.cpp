// Saving under a name that leads to no file yet: the document hears which
// file the save found before anything is written, so that it can ask about
// a file another program made meanwhile, also where a symbolic link leads
// to a missing file; what the save made itself for such a link goes again
// when the save stops, unless another program wrote into it.  A folder
// whose path leaves no room for the file written first beside the new one
// is named as the cause.
#include "Framework/Document.h"
#include "Framework/File.h"
#include "Framework/WinApp.h"
#include "tests/Support/DialogDriver.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kNewText(20000, 'n');

std::string FileText(const std::string &path)
{
    std::string bytes;
    return qwtest::ReadFileBytes(path, bytes) ? bytes : "(unreadable)";
}

// Writes kNewText.  Before the text is written it notes the file the save
// found and answers as told; with `foreignWrite` another program writes
// into that file first (through the name, as a program waiting for the
// name to appear would).
class CFindingDoc : public CDocument {
public:
    BOOL answer = TRUE;
    std::string foreignWrite; // the path another program writes to, empty for none
    int found = 0;            // calls of OnSaveTargetFound
    CFileStamp foundStamp;

    void Serialize(CArchive &ar) override { ar.Write(kNewText.data(), static_cast<UINT>(kNewText.size())); }
    BOOL OnSaveTargetFound(const char *, const CFileStamp &stamp) override
    {
        ++found;
        foundStamp = stamp;
        if (!foreignWrite.empty()) {
            HANDLE file = CreateFileA(foreignWrite.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            DWORD written = 0;
            EXPECT_TRUE(WriteFile(file, "fremd", 5, &written, nullptr));
            CloseHandle(file);
        }
        return answer;
    }
};

class DocumentNewFileTest : public ::testing::Test {
protected:
    DocumentNewFileTest() : app("FwDocNewFile") {}
    CWinApp app;
    qwtest::TempDir dir;
};

// The save hands the document the file it found before it writes: none
// for a new name and for a link to a missing file (the empty file the
// save makes there is its own), the file itself where another program
// made one, through a link too.  "No" writes nothing: a file another
// program made stays as it is, the file made for the link goes and the
// link leads to nothing again, unless another program wrote into it
// meanwhile.
TEST_F(DocumentNewFileTest, SaveHandsTheDocumentTheFileItFoundBeforeWriting)
{
    const bool unixSide = !qwtest::UnixPathOf(dir.Path()).empty();
    const struct {
        const char *what;
        bool link;              // l.txt leads to the missing ziel.txt
        const char *before;     // what another program wrote to ziel.txt before the save, null for nothing
        bool foreignWrite;      // another program writes to the name while the save asks
        const char *leftAfterNo; // what ziel.txt then holds, null when it is not there
    } cases[] = {
        {"new name", false, nullptr, false, nullptr},
        {"made by another program", false, "anders", false, "anders"},
        {"link to a missing file", true, nullptr, false, nullptr},
        {"link, its file made by another program", true, "anders", false, "anders"},
        {"link, another program writes into the file made for it", true, nullptr, true, "fremd"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.link && !unixSide)
            continue; // links are made by the system's own tools on Windows
        const std::string target = dir.File("ziel.txt"), name = dir.File(c.link ? "l.txt" : "ziel.txt");
        if (c.link) {
            ASSERT_TRUE(qwtest::RunUnix(dir.Path(), "rm -f l.txt ziel.txt && ln -s ziel.txt l.txt"));
        }
        if (c.before) {
            ASSERT_TRUE(qwtest::WriteFileBytes(target, c.before));
        }
        for (const BOOL answer : {FALSE, TRUE}) {
            SCOPED_TRACE(answer ? "yes" : "no");
            CFindingDoc doc;
            doc.answer = answer;
            if (c.foreignWrite && !answer)
                doc.foreignWrite = name;
            doc.SetModifiedFlag(TRUE);
            EXPECT_EQ(answer, doc.OnSaveDocument(name.c_str()));
            EXPECT_EQ(1, doc.found);
            EXPECT_EQ(c.before != nullptr, doc.foundStamp.bExists != FALSE);
            if (c.before) {
                EXPECT_EQ(strlen(c.before), doc.foundStamp.size);
            }
            if (answer) {
                EXPECT_EQ(kNewText, FileText(target));
                EXPECT_FALSE(doc.IsModified());
            } else {
                EXPECT_TRUE(doc.IsModified());
                if (c.leftAfterNo) {
                    EXPECT_EQ(c.leftAfterNo, FileText(target));
                } else {
                    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(target.c_str()));
                }
            }
            if (c.link) {
                EXPECT_TRUE(qwtest::RunUnix(dir.Path(), "test -L l.txt")) << "the link became a file of its own";
            }
            // The file beside is gone either way.
            for (const std::string &left : qwtest::FileNamesIn(dir.Path()))
                EXPECT_EQ(std::string::npos, left.find(".tmp")) << left;
            if (!answer && c.foreignWrite) {
                // The text stays unsaved; the next save finds the file the
                // other program wrote.
                ASSERT_TRUE(DeleteFileA(target.c_str()));
            }
        }
        DeleteFileA(target.c_str());
    }
}

// A folder whose path is so long (made through the long-path form of the
// file calls) that not even the short name of the file written first fits
// beside a new file in it.
class LongFolder {
public:
    // A folder in `base` whose full path with its closing separator is
    // `withSeparator` characters long.
    LongFolder(const std::string &base, size_t withSeparator)
    {
        m_path = base + "\\" + std::string(withSeparator - base.size() - 2, 'f');
        m_wide = L"\\\\?\\" + std::wstring(m_path.begin(), m_path.end());
        m_made = CreateDirectoryW(m_wide.c_str(), nullptr) != FALSE;
    }
    ~LongFolder()
    {
        if (m_made)
            RemoveDirectoryW(m_wide.c_str());
    }
    LongFolder(const LongFolder &) = delete;
    LongFolder &operator=(const LongFolder &) = delete;
    bool Made() const { return m_made; }
    std::string File(const std::string &name) const { return m_path + "\\" + name; }
    std::string Path() const { return m_path; }

private:
    std::string m_path;
    std::wstring m_wide;
    bool m_made = false;
};

// A new file in a folder that leaves no room for the file beside it is
// refused with that cause (not as a name too long): nothing is written
// there.  A folder one character shorter leaves room for it, and an
// existing file in the long folder is still written in place.
TEST_F(DocumentNewFileTest, NewFileWhoseFolderLeavesNoRoomBesideIsRefusedWithThatCause)
{
    // The file calls take paths of up to 259 characters; "~XXXX.tmp" has 9.
    const std::string name = "a.txt";
    ASSERT_LT(dir.Path().size() + 2, 250u) << "the temporary folder's path is too long for the test";
    const LongFolder tight(dir.Path(), 251), roomy(dir.Path(), 250);
    ASSERT_TRUE(tight.Made() && roomy.Made());
    ASSERT_EQ(256u, tight.File(name).size());

    DWORD error = 0;
    EXPECT_FALSE(AfxCanSaveNewFile(tight.File(name).c_str(), error));
    EXPECT_EQ(AFX_ERROR_NO_ROOM_BESIDE, error);
    EXPECT_TRUE(AfxCanSaveNewFile(roomy.File(name).c_str(), error));

    CFindingDoc doc;
    doc.SetModifiedFlag(TRUE);
    std::string shown;
    qwtest::DialogDriver driver(qwtest::ReadBoxAndConfirm(shown));
    EXPECT_FALSE(doc.OnSaveDocument(tight.File(name).c_str()));
    EXPECT_EQ("", driver.Join());
    EXPECT_NE(std::string::npos, shown.find("a.txt kann nicht angelegt werden")) << shown;
    EXPECT_NE(std::string::npos, shown.find("tempor\xE4re Datei")) << shown;
    EXPECT_TRUE(qwtest::FileNamesIn(tight.Path()).empty());
    EXPECT_TRUE(doc.IsModified());

    EXPECT_TRUE(doc.OnSaveDocument(roomy.File(name).c_str()));
    EXPECT_EQ(kNewText, FileText(roomy.File(name)));

    ASSERT_TRUE(qwtest::WriteFileBytes(tight.File(name), "alt"));
    EXPECT_TRUE(doc.OnSaveDocument(tight.File(name).c_str()));
    EXPECT_EQ(kNewText, FileText(tight.File(name)));
    EXPECT_EQ(std::vector<std::string>{name}, qwtest::FileNamesIn(tight.Path()));
    DeleteFileA(tight.File(name).c_str());
    DeleteFileA(roomy.File(name).c_str());
}

} // namespace
