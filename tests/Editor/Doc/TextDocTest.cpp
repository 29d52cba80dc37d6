// The text document: a new text starts with the default file format,
// whatever the text before it was read from; a change another program
// makes to the file right after a save is asked about by the next save,
// and a change of the file's change time alone only where its bytes
// changed.
#include "Editor/Doc/TextDoc.h"
#include "Editor/View/TextView.h"

#include "Framework/Document.h"
#include "Framework/WinApp.h"

#include "SysLib/RegKeys.h"

#include "tests/Editor/EditorRegKey.h"
#include "tests/Support/DialogDriver.h"
#include "tests/Support/OtherProgram.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

using namespace qwtest;

TEST(TextDoc, NewTextStartsWithTheDefaultFormat)
{
    CTextDoc doc;
    doc.SetFileFormat(TextFileFormat{TEXT_ENCODING_UTF16BE, 1, 1, 1, 0});
    ASSERT_TRUE(doc.OnNewDocument());
    const TextFileFormat format = doc.GetFileFormat();
    EXPECT_EQ(format.encoding, TEXT_ENCODING_ANSI);
    EXPECT_EQ(format.lfOnly, 0);
    EXPECT_EQ(format.bom, 0);
    EXPECT_EQ(format.undecoded, 0);
    EXPECT_EQ(format.finalLineEnd, 1);
}

namespace {

// Another program that appends a line to the file at once after the
// save's rename put the new file in its place.
std::string g_appendTo;

BOOL WINAPI RenameThenAppend(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info, DWORD size)
{
    const BOOL moved = SetFileInformationByHandle(handle, kind, info, size);
    if (kind != FileRenameInfo)
        return moved;
    // The save still holds the handle it renamed the file through.
    HANDLE file = CreateFileA(g_appendTo.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, "fremd\r\n", 7, &written, nullptr);
    CloseHandle(file);
    return moved;
}

// The document with its view on a text read from a file.
class TextDocSave : public EditorRegKey {
protected:
    void SetUp() override
    {
        EditorRegKey::SetUp();
        const std::string appName = m_path.substr(m_path.rfind('\\') + 1);
        CRegKeys::SetAppKeyNames("QW-EditorTests", appName.c_str());
        // The document is the fixture's member: it must not delete itself
        // when its view goes in TearDown.
        m_doc.m_bAutoDelete = FALSE;
        m_doc.AddView(m_view);
    }
    void TearDown() override
    {
        m_doc.RemoveView(m_view);
        delete m_view;
        CRegKeys::SetAppKeyNames(nullptr, nullptr);
        EditorRegKey::TearDown();
    }

    static std::string FileNow(const std::string &path)
    {
        std::string bytes;
        return ReadFileBytes(path, bytes) ? bytes : "(unreadable)";
    }

    CWinApp m_app{"Editor"}; // the document's questions carry the program's title
    CTextDoc m_doc;
    CTextView *m_view = new CTextView(LINE_LENGTH_MAX, 50000, 0, "TextDocSave");
};

} // namespace

// However soon after a save another program changes the file, the change
// is its own: the next save asks before it overwrites it, and "Nein" keeps
// it.
TEST_F(TextDocSave, ChangeRightAfterTheRenameIsAskedAboutByTheNextSave)
{
    TempDir dir;
    const std::string path = dir.File("geteilt.txt");
    ASSERT_TRUE(WriteFileBytes(path, "eins\r\n"));
    ASSERT_TRUE(m_doc.OnOpenDocument(path.c_str()));
    m_view->InsertTextZ("x", 0, 0, 0);
    const AfxSaveCalls systemCalls = AfxSaveFileCalls;
    g_appendTo = path;
    AfxSaveFileCalls.setFileInformation = RenameThenAppend;
    const BOOL saved = m_doc.OnSaveDocument(path.c_str());
    AfxSaveFileCalls = systemCalls;
    ASSERT_TRUE(saved);
    ASSERT_EQ("xeins\r\nfremd\r\n", FileNow(path));

    m_view->InsertTextZ("y", 0, 0, 0);
    std::string shown;
    DialogDriver driver([&](DialogDriver &d) {
        if (HWND box = d.WaitDialog(nullptr)) {
            shown = d.AllTexts(box);
            d.Click(box, IDNO);
        }
    });
    EXPECT_FALSE(m_doc.OnSaveDocument(path.c_str()));
    EXPECT_EQ("", driver.Join()) << "the save did not ask about the other program's change";
    EXPECT_NE(std::string::npos, shown.find("anderen Programm")) << shown;
    EXPECT_EQ("xeins\r\nfremd\r\n", FileNow(path));
}

// Another program sets the file's mode to the one it has, its read time,
// or gives it a second name and takes it away again: only the file's
// change time moves, its bytes are those the text was read from, and the
// save asks nothing.  Bytes changed with the last write time put back are
// asked about ("Nein" keeps them).
TEST_F(TextDocSave, ChangeTimeAloneMovedAsksOnlyWhenTheBytesChanged)
{
    const struct {
        const char *what;
        std::string change;
        bool asks;
    } cases[] = {
        {"the same mode set again", AfterLastChangeOf("f.txt") + "chmod $(stat -c %a f.txt) f.txt", false},
        {"the read time set", AfterLastChangeOf("f.txt") + "touch -a f.txt", false},
        {"a second name made and removed", AfterLastChangeOf("f.txt") + "ln f.txt f2.txt && rm f2.txt", false},
        {"bytes changed, time put back", OverwriteKeepingSizeAndTime("f.txt"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        if (UnixPathOf(dir.Path()).empty())
            GTEST_SKIP() << "no Linux side here (Windows) to change the file as another program";
        const std::string path = dir.File("f.txt");
        ASSERT_TRUE(WriteFileBytes(path, "eins\r\n"));
        ASSERT_TRUE(m_doc.OnOpenDocument(path.c_str()));
        const CFileStamp read = AfxReadFileStamp(path.c_str());
        ASSERT_TRUE(RunUnix(dir.Path(), c.change));
        ASSERT_TRUE(AfxReadFileStamp(path.c_str()).ChangedSince(read)) << "the change did not show";
        m_view->InsertTextZ("x", 0, 0, 0);

        std::atomic<bool> done{false};
        std::string shown;
        DialogDriver driver([&](DialogDriver &d) {
            d.WaitUntil([&] { return done || FindDialog(nullptr); });
            if (HWND box = FindDialog(nullptr)) {
                shown = d.AllTexts(box);
                d.Click(box, IDNO);
            }
        });
        const BOOL saved = m_doc.OnSaveDocument(path.c_str());
        done = true;
        EXPECT_EQ("", driver.Join());
        EXPECT_EQ(!c.asks, saved != FALSE);
        if (c.asks) {
            EXPECT_NE(std::string::npos, shown.find("anderen Programm")) << shown;
            EXPECT_EQ("oooooo", FileNow(path));
        } else {
            EXPECT_EQ("", shown);
            EXPECT_EQ("xeins\r\n", FileNow(path));
        }
    }
}
