// The running editor tells its own changes of a file from another
// program's by the file's change time: saves of its own ask nothing, for a
// file replaced by a rename, one written in place, one with a second
// name, a write-protected one and one on a memory file system alike; a
// change of another program that keeps the file's size and last write
// time, or a file made anew under the name with the old one's number, is
// asked about.  A save over a file written in place that a full disk
// stopped asks nothing next time either, write-protected or not.
#include "tests/e2e/EditorProcess.h"

#include "Editor/Messages/RequestCodes.h"
#include "Framework/AfxRes.h"

#include "tests/Support/OtherProgram.h"
#include "tests/Support/SmallDisk.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace qwtest;

namespace {

std::string BoxText(HWND box)
{
    char text[2048] = "";
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    return text;
}

std::string FileNow(const std::string &path)
{
    std::string bytes;
    return ReadFileBytes(path, bytes) ? bytes : "(unreadable)";
}

// Presses a button of a box and waits until the editor has acted on it.
void Press(HWND frame, HWND box, int button)
{
    PostMessageA(box, WM_COMMAND, button, 0);
    WaitFor([&] { return !IsWindow(box); });
    RequestPath(frame, true);
}

// Types a character and saves through the menu command; a write-protected
// file is saved over after "Ja" to its question.  Returns the question
// about another program's change that the save then asks, null when it
// asks none.
HWND TypeAndSave(EditorProcess &editor, HWND frame, bool writeProtected)
{
    SendWithin(GetDlgItem(frame, AFX_IDW_PANE_FIRST), WM_CHAR, 'x', 1);
    PostMessageA(frame, WM_COMMAND, kFileSaveCommand, 0);
    if (writeProtected) {
        HWND protection = editor.WaitForDialog("Frage");
        if (!protection)
            return nullptr;
        Press(frame, protection, IDYES);
    }
    // Answered once the save has run, or from the loop of its question.
    RequestPath(frame, true);
    return editor.WaitForDialog("Editor", 0);
}

// A folder on the memory file system (tmpfs) of the Linux side, reached
// through Wine's drive of the Linux root; removed with its files.
class MemoryFolder {
public:
    MemoryFolder()
    {
        std::string made;
        if (!RunUnix(m_scratch.Path(), "mktemp -d /dev/shm/qwsave.XXXXXX", &made))
            return;
        while (!made.empty() && (made.back() == '\n' || made.back() == '\r'))
            made.pop_back();
        m_unix = made;
        std::string path = "Z:" + made;
        for (char &c : path)
            if (c == '/')
                c = '\\';
        const DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            m_path = path;
    }
    ~MemoryFolder()
    {
        if (!m_unix.empty())
            RunUnix(m_scratch.Path(), "rm -rf '" + m_unix + "'");
    }
    MemoryFolder(const MemoryFolder &) = delete;
    MemoryFolder &operator=(const MemoryFolder &) = delete;

    // Empty where it could not be made.
    const std::string &Path() const { return m_path; }

private:
    TempDir m_scratch;
    std::string m_unix, m_path;
};

} // namespace

// Each kind of file is saved twice without a question; then another
// program overwrites its bytes, keeping its size and last write time, and
// the next save asks; "Nein" leaves the other program's bytes.
TEST(SaveGuard, OnlyAnotherProgramsChangeIsAskedAbout)
{
    TempDir dir;
    if (UnixPathOf(dir.Path()).empty())
        GTEST_SKIP() << "no Linux side here (Windows): modes, links and the other program are the system's own tools";
    const struct {
        const char *what;
        const char *setup; // a Linux script run in the folder on g.txt
        bool writeProtected;
        bool onMemoryFileSystem;
    } cases[] = {
        {"replaced by a rename", "", false, false},
        {"written in place: mode 600", "chmod 600 g.txt", false, false},
        {"written in place: a second name", "ln g.txt zweiter.txt", false, false},
        {"write-protected", "", true, false},
        {"on a memory file system", "", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir local;
        MemoryFolder memory;
        if (c.onMemoryFileSystem && memory.Path().empty()) {
            ADD_FAILURE() << "no folder on the memory file system";
            continue;
        }
        const std::string folder = c.onMemoryFileSystem ? memory.Path() : local.Path();
        const std::string path = folder + "\\g.txt";
        ASSERT_TRUE(WriteFileBytes(path, "eins\r\n"));
        if (*c.setup) {
            ASSERT_TRUE(RunUnix(folder, c.setup));
        }
        if (c.writeProtected) {
            ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
        }
        EditorProcess editor;
        HWND frame = editor.StartShown("\"" + path + "\"");
        ASSERT_NE(frame, nullptr);

        for (int save = 1; save <= 2; ++save) {
            HWND question = TypeAndSave(editor, frame, c.writeProtected);
            EXPECT_EQ(nullptr, question) << "save " << save << " asked: " << (question ? BoxText(question) : "");
            if (question)
                Press(frame, question, IDYES);
        }
        EXPECT_EQ(std::string(2, 'x') + "eins\r\n", FileNow(path));

        if (c.writeProtected) {
            ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL));
        }
        ASSERT_TRUE(RunUnix(folder, OverwriteKeepingSizeAndTime("g.txt")));
        if (c.writeProtected) {
            ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
        }
        const std::string other(8, 'o');
        ASSERT_EQ(other, FileNow(path));
        HWND question = TypeAndSave(editor, frame, c.writeProtected);
        ASSERT_NE(nullptr, question) << "another program's change was saved over without a question";
        EXPECT_NE(std::string::npos, BoxText(question).find("anderen Programm")) << BoxText(question);
        Press(frame, question, IDNO);
        EXPECT_EQ(other, FileNow(path));

        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        PostMessageA(frame, WM_EDITOR_REQUEST, 0, 0);
        if (HWND leave = editor.WaitForDialog("Editor"))
            PostMessageA(leave, WM_COMMAND, IDNO, 0);
        DWORD exitCode = 1;
        EXPECT_TRUE(editor.WaitForExit(kEventWaitMs, exitCode));
    }
}

// Another program deletes the opened file and makes a new one under its
// name with as many bytes and the same last write time, and the file
// system gives it the deleted file's number: the save asks, and "Nein"
// leaves the new file.
TEST(SaveGuard, FileMadeAnewWithTheSameNumberIsAskedAbout)
{
    TempDir dir;
    if (UnixPathOf(dir.Path()).empty())
        GTEST_SKIP() << "no Linux side here (Windows): the other program is a Linux program";
    const std::string path = dir.File("neu.txt");
    ASSERT_TRUE(WriteFileBytes(path, "eins\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);
    if (!RunUnix(dir.Path(), RemakeWithTheSameNumber("neu.txt"))) {
        EXPECT_TRUE(editor.EndsByRequest(frame));
        GTEST_SKIP() << "the file system gave the new file another number than the deleted one's";
    }
    ASSERT_EQ("NNNNNN", FileNow(path));
    HWND question = TypeAndSave(editor, frame, false);
    ASSERT_NE(nullptr, question) << "the new file was saved over without a question";
    EXPECT_NE(std::string::npos, BoxText(question).find("anderen Programm")) << BoxText(question);
    Press(frame, question, IDNO);
    EXPECT_EQ("NNNNNN", FileNow(path));
    PostMessageA(frame, WM_EDITOR_REQUEST, 0, 0);
    if (HWND leave = editor.WaitForDialog("Editor"))
        PostMessageA(leave, WM_COMMAND, IDNO, 0);
    DWORD exitCode = 1;
    EXPECT_TRUE(editor.WaitForExit(kEventWaitMs, exitCode));
}

// A file written in place on a disk with room for the new text beside it
// but not for the file at the new length: the save says that the disk is
// full and leaves the file as it was, a write-protected one protected
// again.  Its change time moved all the same, by the editor's own writing
// and by the protection it took off and put back: once there is room, the
// next save asks nothing and writes the text.
TEST(SaveGuard, SaveAfterAFullDiskAsksNothing)
{
    TempDir scratch;
    if (UnixPathOf(scratch.Path()).empty())
        GTEST_SKIP() << "no Linux side here (Windows): the small disk is a Linux file system";
    const struct {
        const char *what;
        const char *mode; // of a file that is written in place
        bool writeProtected;
    } cases[] = {
        {"of its owner alone", "600", false},
        {"write-protected", "400", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir base;
        SmallDisk disk(base, 512);
        if (disk.Path().empty())
            GTEST_SKIP() << "no small disk could be mounted here (that needs root)";
        const std::string path = disk.Path() + "\\voll.txt";
        // Four pages of the file system; with a character more, the text
        // takes five, and so does the file beside it.
        const std::string old = std::string(4 * 4096 - 1, 'o') + "\n";
        ASSERT_TRUE(WriteFileBytes(path, old));
        ASSERT_TRUE(RunUnix(disk.Path(), std::string("chmod ") + c.mode + " voll.txt"));
        EditorProcess editor;
        HWND frame = editor.StartShown("\"" + path + "\"");
        ASSERT_NE(frame, nullptr);
        // Five pages left free.
        ASSERT_TRUE(RunUnix(disk.Path(), "dd if=/dev/zero of=rest bs=4096 2>/dev/null; truncate -s -20480 rest"));

        HWND full = TypeAndSave(editor, frame, c.writeProtected);
        ASSERT_NE(nullptr, full) << "the save on a full disk said nothing";
        EXPECT_NE(std::string::npos, BoxText(full).find("voll")) << BoxText(full);
        // What the editor does after the box, such as putting the
        // protection back, then moves the file's change time for certain.
        ASSERT_TRUE(RunUnix(disk.Path(), AfterLastChangeOf("voll.txt")));
        Press(frame, full, IDOK);
        EXPECT_TRUE(FileNow(path) == old) << "the file was not left as it was";
        EXPECT_EQ(c.writeProtected, (GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY) != 0);

        ASSERT_TRUE(RunUnix(disk.Path(), "rm rest"));
        HWND question = TypeAndSave(editor, frame, c.writeProtected);
        EXPECT_EQ(nullptr, question) << "the save asked: " << (question ? BoxText(question) : "");
        if (question)
            Press(frame, question, IDNO);
        EXPECT_TRUE(FileNow(path) == "xx" + old) << "the file does not hold the text";
        EXPECT_EQ(c.writeProtected, (GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY) != 0);
        EXPECT_TRUE(editor.EndsByRequest(frame));
    }
}
