// Saving through the running editor when the world does not hold still: a
// save stopped at any moment leaves the old file or the new one under its
// name, a file changed by another program is not overwritten without a
// question, the text of a file deleted meanwhile counts as not saved, and a
// file opened through a symbolic link keeps the name it was opened by.
#include "tests/e2e/EditorProcess.h"

#include "Editor/App/InstanceRequest.h"
#include "Editor/resource.h"
#include "Framework/AfxRes.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qwtest;

namespace {

// Lines of numbered words, about `bytes` long.
std::string BigText(size_t bytes)
{
    std::string text;
    text.reserve(bytes + 64);
    for (unsigned line = 0; text.size() < bytes; ++line)
        text += "Zeile " + std::to_string(line) + ": der Text, der beim Speichern ersetzt wird.\r\n";
    return text;
}

// The names of the files in the folder other than `name`.
std::vector<std::string> OtherFiles(const std::string &folder, const std::string &name)
{
    std::vector<std::string> names;
    for (const std::string &file : FileNamesIn(folder))
        if (file != name)
            names.push_back(file);
    return names;
}

// The text of a message box of the editor.
std::string MessageText(HWND box)
{
    char text[2048] = "";
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    return text;
}

bool NoIsDefault(HWND box)
{
    return (GetWindowLongA(GetDlgItem(box, IDNO), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

// Answers the message box and waits until the editor has acted on it.
void Answer(HWND frame, HWND box, int button)
{
    PostMessageA(box, WM_COMMAND, button, 0);
    WaitFor([&] { return !IsWindow(box); });
    SendWithin(frame, WM_NULL, 0, 0);
}

unsigned long long FileSize(const std::string &path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::string FileNow(const std::string &path)
{
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(path, bytes));
    return bytes;
}

struct OwnedBoxSearch {
    HWND owner;
    HWND found;
};

BOOL CALLBACK FindOwnedBox(HWND window, LPARAM data)
{
    OwnedBoxSearch &search = *reinterpret_cast<OwnedBoxSearch *>(data);
    char name[16] = "";
    GetClassNameA(window, name, sizeof name);
    if (GetWindow(window, GW_OWNER) == search.owner && IsWindowVisible(window) && std::string(name) == "#32770") {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

// A visible dialog box that `owner` owns, as the question a file dialog
// asks before it lets the name of an existing file be used; null when none
// came in time.
HWND WaitForOwnedBox(HWND owner)
{
    OwnedBoxSearch search = {owner, nullptr};
    WaitFor([&] {
        EnumWindows(FindOwnedBox, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
    });
    return search.found;
}

} // namespace

// The editor is stopped at moments spread over the save of a big text, as
// a crash or a kill would stop it: the file's name must hold the old text
// or the new one, whole, every time; what an interrupted save leaves
// beside it is named after the file.
TEST(SafeSave, SaveStoppedAtAnyMomentLeavesTheOldOrTheNewFile)
{
    TempDir dir;
    const std::string name = "gross.txt";
    const std::string path = dir.File(name);
    const std::string old = BigText(12u << 20);
    const std::string edited = "x" + old;

    // Starts the editor on the old text, types the change and posts the
    // save; the tick count when the save was posted.
    auto startSave = [&](EditorProcess &editor) -> DWORD {
        EXPECT_TRUE(WriteFileBytes(path, old));
        HWND frame = editor.StartShown("\"" + path + "\"");
        EXPECT_NE(frame, nullptr);
        HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
        EXPECT_NE(view, nullptr);
        SendWithin(view, WM_CHAR, 'x', 1);
        const DWORD posted = GetTickCount();
        PostMessageA(frame, WM_COMMAND, kFileSaveCommand, 0);
        return posted;
    };

    // One save run to its end tells how long a save takes here.
    DWORD saveMs = 0;
    {
        EditorProcess editor;
        const DWORD posted = startSave(editor);
        // The new file takes the name in one step: once the size is the
        // new text's, the save is done.
        ASSERT_TRUE(WaitFor([&] { return FileSize(path) == edited.size(); })) << "the save did not end";
        saveMs = GetTickCount() - posted;
        ASSERT_EQ(edited, FileNow(path));
        ASSERT_TRUE(OtherFiles(dir.Path(), name).empty());
    }

    // The kill moments run from the posted command to a little after the
    // save's end, in even steps.
    const int kKills = 12;
    int oldSeen = 0, newSeen = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        const DWORD delayMs = saveMs * 6 * static_cast<DWORD>(kill) / (5 * (kKills - 1));
        EditorProcess editor;
        const DWORD posted = startSave(editor);
        const DWORD since = GetTickCount() - posted;
        // The moment of the kill is what this test varies: it waits for
        // nothing in between, but for the last kill, which comes once the
        // save has ended however slow the machine is, so that the moments
        // span the whole save.
        // The file is not opened while the save may still rename over it.
        if (kill == kKills - 1)
            EXPECT_TRUE(WaitFor([&] { return FileSize(path) == edited.size(); })) << "the save did not end";
        else if (delayMs > since)
            Sleep(delayMs - since);
        TerminateProcess(editor.Process(), 9);
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(editor.Process(), kEventWaitMs));

        const std::string now = FileNow(path);
        const bool isOld = now == old, isNew = now == edited;
        EXPECT_TRUE(isOld || isNew) << "killed " << delayMs << " ms into a save of " << saveMs
                                     << " ms: the file holds " << now.size() << " bytes";
        oldSeen += isOld;
        newSeen += isNew;
        for (const std::string &left : OtherFiles(dir.Path(), name)) {
            EXPECT_EQ(0u, left.find(name + ".sav")) << "a file left by the save does not name its file: " << left;
            DeleteFileA(dir.File(left).c_str());
        }
    }
    // The moments reached into the save and past its end.
    EXPECT_GT(oldSeen, 0);
    EXPECT_GT(newSeen, 0);
}

// A file that another program changed after the editor read it is
// overwritten only when the user says so; after a save of the user's own
// the next save asks no more.
TEST(SafeSave, FileChangedByAnotherProgramIsOverwrittenOnlyWhenConfirmed)
{
    TempDir dir;
    const std::string path = dir.File("geteilt.txt");
    ASSERT_TRUE(WriteFileBytes(path, "eins\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);
    HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
    ASSERT_NE(view, nullptr);
    SendWithin(view, WM_CHAR, 'x', 1);
    ASSERT_TRUE(WriteFileBytes(path, "eins\r\nzwei von woanders\r\n"));

    for (int button : {IDNO, IDYES}) {
        PostMessageA(frame, WM_COMMAND, kFileSaveCommand, 0);
        HWND question = editor.WaitForDialog("Editor");
        ASSERT_NE(question, nullptr) << "the save did not ask about the changed file";
        EXPECT_NE(MessageText(question).find("anderen Programm"), std::string::npos) << MessageText(question);
        EXPECT_NE(MessageText(question).find(path), std::string::npos) << MessageText(question);
        EXPECT_TRUE(NoIsDefault(question));
        Answer(frame, question, button);
        if (button == IDNO) {
            EXPECT_EQ("eins\r\nzwei von woanders\r\n", FileNow(path));
        }
    }
    EXPECT_EQ("xeins\r\n", FileNow(path));

    // The file is the editor's own now: saved again without a question (the
    // save runs inside the sent command).
    SendWithin(view, WM_CHAR, 'y', 1);
    SendWithin(frame, WM_COMMAND, kFileSaveCommand, 0);
    EXPECT_EQ("xyeins\r\n", FileNow(path));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// Once another program deleted the file, or put a folder in its place,
// leaving asks whether to save the text, though it was not edited: it is
// saved nowhere else.
TEST(SafeSave, TextOfADeletedFileIsNotLeftWithoutAQuestion)
{
    // "Nein" leaves the file deleted; "Ja" makes it again under its name.
    // A folder in its place is asked about alike ("Nein" only: no file can
    // be saved under the folder's name).
    const struct {
        bool folder;
        int answer;
    } cases[] = {{false, IDNO}, {false, IDYES}, {true, IDNO}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.folder ? "folder, " : "deleted, ") + (c.answer == IDYES ? "Ja" : "Nein"));
        TempDir dir;
        const std::string path = dir.File("weg.txt");
        ASSERT_TRUE(WriteFileBytes(path, "nur hier\r\n"));
        EditorProcess editor;
        HWND frame = editor.StartShown("\"" + path + "\"");
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(DeleteFileA(path.c_str()));
        if (c.folder) {
            ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr));
        }

        PostMessageA(frame, WM_EDITOR_REQUEST, 0, 0);
        HWND question = editor.WaitForDialog("Editor");
        ASSERT_NE(question, nullptr) << "leaving did not ask about the text of the file no longer there";
        EXPECT_NE(MessageText(question).find("weg.txt"), std::string::npos) << MessageText(question);
        PostMessageA(question, WM_COMMAND, c.answer, 0);
        DWORD exitCode = 1234;
        EXPECT_TRUE(editor.WaitForExit(kEventWaitMs, exitCode));
        std::string saved;
        if (c.answer == IDYES) {
            EXPECT_TRUE(ReadFileBytes(path, saved) && saved == "nur hier\r\n") << saved;
        } else if (!c.folder) {
            EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str()));
        }
        if (c.folder)
            RemoveDirectoryA(path.c_str());
    }
}

// A file opened through a symbolic link keeps the name the user opened:
// the title, the path the editor tells other programs and "Pfad kopieren"
// name the link, before and after a save, and the save writes the file the
// link leads to, which stays a link.  So for a link given at the start
// and one typed into "Öffnen", and for a link to a file that is not there
// yet, which the save makes.
TEST(SafeSave, FileOpenedThroughALinkKeepsItsName)
{
    const struct {
        const char *link, *target;
        const char *before; // the target's text, null when missing
        bool typed;         // opened through "Öffnen"
    } cases[] = {
        {"abs-link.c", "abs.c", "int a;", false},
        {"dlg-link.c", "dlg.c", "int d;", true},
        {"neu-link.c", "neu.c", nullptr, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link);
        TempDir dir;
        if (UnixPathOf(dir.Path()).empty())
            GTEST_SKIP() << "no Linux side here (Windows): links are made by the system's own tools";
        std::string script = "mkdir view real && ln -s ../real/" + std::string(c.target) + " view/" + c.link;
        if (c.before)
            script += " && printf '" + std::string(c.before) + "' > real/" + c.target;
        ASSERT_TRUE(RunUnix(dir.Path(), script));
        const std::string link = dir.File("view\\" + std::string(c.link));
        const std::string target = dir.File("real\\" + std::string(c.target));

        EditorProcess editor;
        HWND frame = editor.StartShown(c.typed ? std::string() : "\"" + link + "\"");
        ASSERT_NE(frame, nullptr);
        if (c.typed) {
            PostMessageA(frame, WM_COMMAND, ID_FILE_OPEN, 0);
            HWND dialog = editor.WaitForDialog("Öffnen");
            ASSERT_NE(dialog, nullptr);
            SetDlgItemTextA(dialog, FileDialogNameField(dialog), link.c_str());
            PostMessageA(dialog, WM_COMMAND, IDOK, 0);
            ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
        }
        HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
        ASSERT_NE(view, nullptr);
        const std::string title = std::string(c.link) + " - Editor";
        auto keepsTheLinkName = [&] {
            // The frame takes a new title when the editor is idle.
            WaitFor([&] { return WindowTextOf(frame) == title; });
            EXPECT_EQ(title, WindowTextOf(frame));
            EXPECT_EQ(link, RequestPath(frame).text);
            SendWithin(frame, WM_COMMAND, ID_EDIT_COPY_PATH, 0);
            EXPECT_EQ(link, ClipboardData(CF_TEXT));
        };
        keepsTheLinkName();

        SendWithin(view, WM_CHAR, 'x', 1);
        SendWithin(frame, WM_COMMAND, kFileSaveCommand, 0);
        std::string saved;
        EXPECT_TRUE(ReadFileBytes(target, saved));
        EXPECT_EQ("x" + std::string(c.before ? c.before : ""), saved.substr(0, saved.find('\r')));
        EXPECT_TRUE(RunUnix(dir.Path(), "test -L view/" + std::string(c.link))) << "the link became a file";
        keepsTheLinkName();
        EXPECT_TRUE(editor.EndsByRequest(frame));
    }
}

// A link into a folder that is not there: the save can make no file where
// it leads, says so in a box whose text is whole, and leaves the link as
// it was and the text unsaved.
TEST(SafeSave, LinkIntoAMissingFolderIsReportedWhole)
{
    TempDir dir;
    if (UnixPathOf(dir.Path()).empty())
        GTEST_SKIP() << "no Linux side here (Windows): links are made by the system's own tools";
    ASSERT_TRUE(RunUnix(dir.Path(), "ln -s nirgends/neu.c link.c"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + dir.File("link.c") + "\"");
    ASSERT_NE(frame, nullptr);
    HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
    ASSERT_NE(view, nullptr);
    SendWithin(view, WM_CHAR, 'x', 1);
    PostMessageA(frame, WM_COMMAND, kFileSaveCommand, 0);
    HWND box = editor.WaitForDialog("Editor");
    ASSERT_NE(box, nullptr) << "the save did not report the link";
    EXPECT_EQ("link.c ist eine Verkn\xFCpfung auf eine Datei, die nicht erstellt werden kann: Ihr Ordner fehlt, "
              "oder der Zugriff darauf wurde verweigert. Die Verkn\xFCpfung bleibt unver\xE4ndert.",
              MessageText(box));
    Answer(frame, box, IDOK);
    std::string linked;
    EXPECT_TRUE(RunUnix(dir.Path(), "readlink link.c", &linked));
    EXPECT_EQ("nirgends/neu.c\n", linked);
    EXPECT_TRUE(editor.EndsGivingUpTheChanges(frame)) << "the text counted as saved";
}

// A file that another program makes under the name of a text begun without
// one is overwritten by the first save only when the user says so, "Nein"
// being the default: "Nein" leaves it as it is, and the next save asks
// again.  So for a symbolic link to a missing file, whose file the other
// program makes, and for a plain name, which is then picked in "Speichern
// unter": the file dialog's own question whether to replace the file is
// the only one there.
TEST(SafeSave, FileMadeByAnotherProgramBeforeTheFirstSaveIsOverwrittenOnlyWhenConfirmed)
{
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "link to a missing file" : "plain name");
        TempDir dir;
        if (UnixPathOf(dir.Path()).empty())
            GTEST_SKIP() << "no Linux side here (Windows): the other program is a Linux shell";
        const std::string name = dir.File("neu.txt");
        const std::string target = link ? dir.File("echt\\neu.txt") : name;
        if (link) {
            ASSERT_TRUE(RunUnix(dir.Path(), "mkdir echt && ln -s echt/neu.txt neu.txt"));
        }
        EditorProcess editor;
        HWND frame = editor.StartShown("\"" + name + "\"");
        ASSERT_NE(frame, nullptr);
        HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(RunUnix(dir.Path(), std::string("printf 'OTHER PROGRAM' > ") + (link ? "echt/" : "") + "neu.txt"));
        for (char c : std::string("EDIT "))
            SendWithin(view, WM_CHAR, static_cast<unsigned char>(c), 1);

        for (int button : {IDNO, IDYES}) {
            if (button == IDYES && !link) {
                const FileStamp before = FileStampOf(target);
                PostMessageA(frame, WM_COMMAND, ID_FILE_SAVE_AS, 0);
                HWND dialog = editor.WaitForDialog("Speichern unter");
                ASSERT_NE(dialog, nullptr);
                SetDlgItemTextA(dialog, FileDialogNameField(dialog), name.c_str());
                PostMessageA(dialog, WM_COMMAND, IDOK, 0);
                HWND replace = WaitForOwnedBox(dialog);
                ASSERT_NE(replace, nullptr) << "the file dialog did not ask whether to replace the file";
                PostMessageA(replace, WM_COMMAND, IDYES, 0);
                ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
                // Read only once the saved file has taken the name: a read
                // while the editor renames it there would make the save fail.
                std::string saved;
                EXPECT_TRUE(WaitForSave(target, before, "EDIT \r\n", saved))
                    << "the save did not write the text: " << saved;
                break;
            }
            PostMessageA(frame, WM_COMMAND, kFileSaveCommand, 0);
            HWND question = editor.WaitForDialog("Editor");
            ASSERT_NE(question, nullptr) << "the save did not ask about the file another program made";
            EXPECT_NE(MessageText(question).find("anderen Programm angelegt"), std::string::npos)
                << MessageText(question);
            EXPECT_NE(MessageText(question).find(name), std::string::npos) << MessageText(question);
            EXPECT_TRUE(NoIsDefault(question));
            Answer(frame, question, button);
            if (button == IDNO) {
                EXPECT_EQ("OTHER PROGRAM", FileNow(target));
            }
        }
        EXPECT_EQ("EDIT \r\n", FileNow(target));

        // The file is the text's own now: saved again without a question.
        SendWithin(view, WM_CHAR, 'x', 1);
        SendWithin(frame, WM_COMMAND, kFileSaveCommand, 0);
        EXPECT_EQ("EDIT x\r\n", FileNow(target));
        if (link) {
            EXPECT_TRUE(RunUnix(dir.Path(), "test -L neu.txt")) << "the link became a file";
        }
        EXPECT_TRUE(editor.EndsByRequest(frame));
    }
}

// A program that waits for a name to appear and then appends to it,
// opening it without making it as a logger does: while the editor saves a
// text begun under that name, nothing is under the name before the whole
// text, so the program's line follows the saved text, and nothing it wrote
// is lost.  The program hears of every file made, deleted or renamed into
// the folder under the name (inotify) and notes each, so that a file put
// there for a moment by the save does not pass unseen.
TEST(SafeSave, ProgramWaitingForTheNameOfANewFileLosesNothingToTheFirstSave)
{
    TempDir dir;
    if (UnixPathOf(dir.Path()).empty())
        GTEST_SKIP() << "no Linux side here (Windows): the waiting program is a Linux one";
    const std::string path = dir.File("neu.txt");
    // Says "bereit" once it watches; writes what it saw to "fertig" once a
    // file was renamed into the name (the save's end).
    ASSERT_TRUE(WriteFileBytes(dir.File("watch.py"),
                               "import ctypes, os, struct, sys\n"
                               "libc = ctypes.CDLL(None)\n"
                               "made, deleted, renamed = 0x100, 0x200, 0x80\n"
                               "fd = libc.inotify_init()\n"
                               "libc.inotify_add_watch(fd, b'.', made | deleted | renamed)\n"
                               "open('bereit', 'w').close()\n"
                               "seen, wrote = [], False\n"
                               "while 'renamed' not in seen:\n"
                               "    data = os.read(fd, 65536)\n"
                               "    at = 0\n"
                               "    while at < len(data):\n"
                               "        mask, length = struct.unpack_from('4xI4xI', data, at)\n"
                               "        name = data[at + 16:at + 16 + length].rstrip(b'\\0').decode()\n"
                               "        at += 16 + length\n"
                               "        if name != sys.argv[1]:\n"
                               "            continue\n"
                               "        seen.append('made' if mask & made else 'deleted' if mask & deleted else 'renamed')\n"
                               "        if not wrote and seen[-1] != 'deleted':\n"
                               "            try:\n"
                               "                out = os.open(name, os.O_WRONLY | os.O_APPEND)\n"
                               "            except FileNotFoundError:\n"
                               "                continue\n"
                               "            os.write(out, b'OTHER LINE\\n')\n"
                               "            os.close(out)\n"
                               "            wrote = True\n"
                               "with open('fertig.part', 'w') as f:\n"
                               "    f.write(' '.join(seen))\n"
                               "os.rename('fertig.part', 'fertig')\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);
    HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
    ASSERT_NE(view, nullptr);
    for (char c : std::string("EDIT "))
        SendWithin(view, WM_CHAR, static_cast<unsigned char>(c), 1);

    ASSERT_TRUE(StartLinuxShell("cd '" + UnixPathOf(dir.Path()) + "' && exec python3 watch.py neu.txt"));
    ASSERT_TRUE(WaitFor([&] { return GetFileAttributesA(dir.File("bereit").c_str()) != INVALID_FILE_ATTRIBUTES; }))
        << "the waiting program did not start";
    SendWithin(frame, WM_COMMAND, kFileSaveCommand, 0);
    std::string seen;
    ASSERT_TRUE(WaitFor([&] { return ReadFileBytes(dir.File("fertig"), seen); })) << "the waiting program did not end";
    EXPECT_EQ("renamed", seen) << "something was put under the name before the whole text";
    EXPECT_EQ("EDIT \r\nOTHER LINE\n", FileNow(path));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// A new file whose folder's path leaves no room for the file a save writes
// first beside it is refused at the start with that cause, not as a name
// too long, and the editor goes on with an untitled text.
TEST(SafeSave, NewFileWhoseFolderLeavesNoRoomBesideIsRefusedAtTheStart)
{
    TempDir dir;
    // A folder of 250 characters and its separator (made through the
    // long-path form of the file calls), so that not even "~XXXX.tmp" fits
    // beside "a.txt" in the 259 characters the file calls take.
    ASSERT_LT(dir.Path().size() + 2, 251u) << "the temporary folder's path is too long for the test";
    const std::string folder = dir.Path() + "\\" + std::string(251 - dir.Path().size() - 2, 'f');
    const std::wstring wideFolder = L"\\\\?\\" + std::wstring(folder.begin(), folder.end());
    ASSERT_TRUE(CreateDirectoryW(wideFolder.c_str(), nullptr));
    const std::string path = folder + "\\a.txt";
    ASSERT_EQ(256u, path.size());

    EditorProcess editor;
    ASSERT_TRUE(editor.Start("\"" + path + "\""));
    HWND report = editor.WaitForDialog("Editor");
    ASSERT_NE(report, nullptr) << "the start did not say that the file cannot be made there";
    EXPECT_NE(MessageText(report).find("a.txt kann nicht angelegt werden"), std::string::npos) << MessageText(report);
    EXPECT_NE(MessageText(report).find("tempor\xE4re Datei"), std::string::npos) << MessageText(report);
    PostMessageA(report, WM_COMMAND, IDOK, 0);
    HWND frame = editor.WaitForMainWindow();
    ASSERT_NE(frame, nullptr) << "the editor ended";
    EXPECT_EQ("", RequestPath(frame).text);
    EXPECT_TRUE(editor.EndsByRequest(frame));
    EXPECT_TRUE(FileNamesIn(folder).empty());
    RemoveDirectoryW(wideFolder.c_str());
}
