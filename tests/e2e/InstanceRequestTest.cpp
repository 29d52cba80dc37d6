// Another program drives a running editor through its interprocess
// messages: opening files, asking for the current path, storing a string.
#include "tests/e2e/EditorProcess.h"
#include "tests/e2e/FormatSetup.h"
#include "tests/e2e/KeyInput.h"

#include "Editor/App/InstanceRequest.h"
#include "Editor/resource.h"
#include "Framework/AfxRes.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

using namespace qwtest;

namespace {


LRESULT SendText(HWND frame, ULONG_PTR code, const std::string &text)
{
    return SendCopyData(frame, code, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

std::string Upper(std::string text)
{
    CharUpperBuffA(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

const char kSaveQuestion[] = "Sollen die Änderungen";

// Starts the editor on the file and types a character into its text, so
// that opening another file asks first.
HWND StartModified(EditorProcess &editor, const std::string &path)
{
    HWND frame = editor.StartShown("\"" + path + "\"");
    HWND view = frame ? GetDlgItem(frame, AFX_IDW_PANE_FIRST) : nullptr;
    if (!view)
        return nullptr;
    SendWithin(view, WM_CHAR, 'x', 1);
    return frame;
}

// An open request sent from a thread of its own, since the editor may ask
// before it answers.
class OpenRequest {
public:
    OpenRequest(HWND frame, const std::string &path)
        : m_name(path + '\0'), m_thread([this, frame] {
              m_result = SendCopyData(frame, COPYDATA_OPEN_FILE, m_name.data(), static_cast<DWORD>(m_name.size()));
              m_done = true;
          })
    {
    }
    ~OpenRequest() { m_thread.join(); }
    bool Done() const { return m_done; }
    LRESULT Result() const { return m_result; }

private:
    const std::string m_name;
    volatile LRESULT m_result = -1;
    volatile bool m_done = false;
    std::thread m_thread;
};

// Waits for the editor's next box, or for the request to be answered
// without one; the box's texts, empty when none came.
std::string NextBox(EditorProcess &editor, const OpenRequest &request, HWND &box)
{
    box = nullptr;
    WaitFor([&] { return request.Done() || (box = editor.WaitForDialog("Editor", 0)) != nullptr; });
    return box ? DialogTexts(box) : std::string();
}

void Answer(HWND box, WPARAM button)
{
    PostMessageA(box, WM_COMMAND, button, 0);
    WaitFor([&] { return !IsWindow(box); });
}

// Sends an open request for the path while the box is open: it is to be
// answered 0 without a second box above the first, which stays open.
void ExpectRefusedWhileOpen(EditorProcess &editor, HWND frame, const std::string &path, HWND open)
{
    OpenRequest request(frame, path);
    HWND second = nullptr;
    WaitFor([&] { return request.Done() || (second = editor.DialogOtherThan(open)) != nullptr; });
    if (second) {
        ADD_FAILURE() << "a second box: " << DialogTexts(second);
        Answer(second, IDCANCEL);
    }
    ASSERT_TRUE(WaitFor([&] { return request.Done(); }));
    EXPECT_EQ(0, request.Result());
    EXPECT_TRUE(IsWindowVisible(open));
}

// Which file a name leads to, and when it was last written: a file written
// anew under the name gets another index or time.
struct FileIdentity {
    DWORD volume = 0, indexHigh = 0, indexLow = 0;
    FILETIME written = {};
    bool operator==(const FileIdentity &other) const
    {
        return volume == other.volume && indexHigh == other.indexHigh && indexLow == other.indexLow &&
               CompareFileTime(&written, &other.written) == 0;
    }
};

FileIdentity IdentityOf(const std::string &path)
{
    FileIdentity identity;
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE file = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, share, nullptr, OPEN_EXISTING, 0, nullptr);
    BY_HANDLE_FILE_INFORMATION info;
    if (file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &info)) {
        identity.volume = info.dwVolumeSerialNumber;
        identity.indexHigh = info.nFileIndexHigh;
        identity.indexLow = info.nFileIndexLow;
        identity.written = info.ftLastWriteTime;
    }
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return identity;
}

} // namespace

TEST(InstanceRequest, OpensFilesAndKnowsTheCurrentOne)
{
    TempDir dir;
    std::string one = dir.File("One.txt"), two = dir.File("Two.txt");
    ASSERT_TRUE(WriteFileBytes(one, "one\r\n"));
    ASSERT_TRUE(WriteFileBytes(two, "two\r\n"));

    // The editor works in the folder it was started in.
    char cwd[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, cwd);
    SetCurrentDirectoryA(dir.Path().c_str());
    EditorProcess editor;
    bool started = editor.Start();
    SetCurrentDirectoryA(cwd);
    ASSERT_TRUE(started);
    HWND frame = editor.WaitForMainWindow();
    ASSERT_NE(frame, nullptr);

    PathAnswer untitled = RequestPath(frame);
    EXPECT_TRUE(untitled.received);
    EXPECT_EQ(untitled.code, COPYDATA_SET_STRING);
    EXPECT_EQ(untitled.size, 1u); // the empty path with its terminator
    EXPECT_EQ(untitled.text, "");

    EXPECT_EQ(SendText(frame, COPYDATA_OPEN_FILE, one), 1);
    PathAnswer answer = RequestPath(frame);
    EXPECT_EQ(answer.text, one);
    EXPECT_EQ(answer.size, one.size() + 1);

    std::wstring wideTwo(two.begin(), two.end());
    EXPECT_EQ(SendCopyData(frame, COPYDATA_OPEN_FILE | COPYDATA_UNICODE, wideTwo.c_str(),
                           static_cast<DWORD>((wideTwo.size() + 1) * sizeof(wchar_t))), 1);
    EXPECT_EQ(RequestPath(frame).text, two);

    EXPECT_EQ(SendText(frame, COPYDATA_IS_CURRENT_FILE, Upper(two)), 1);
    EXPECT_EQ(SendText(frame, COPYDATA_IS_CURRENT_FILE, "Two.txt"), 1); // relative to the editor's folder
    EXPECT_EQ(SendText(frame, COPYDATA_IS_CURRENT_FILE, one), 0);
    EXPECT_EQ(SendText(frame, 0x27F50009, two), 0); // an unknown code

    // Malformed requests are refused and change nothing.
    EXPECT_EQ(SendCopyData(frame, COPYDATA_OPEN_FILE | COPYDATA_UNICODE, wideTwo.c_str(), 5), 0);
    EXPECT_EQ(SendCopyData(frame, COPYDATA_OPEN_FILE, nullptr, 8), 0);
    EXPECT_EQ(RequestPath(frame).text, two);

    EXPECT_TRUE(editor.EndsByRequest(frame));
}

TEST(InstanceRequest, StoredStringAddressIsNotGivenToOtherProcesses)
{
    EditorProcess editor;
    HWND frame = editor.StartShown();
    ASSERT_NE(frame, nullptr);

    EXPECT_EQ(SendText(frame, COPYDATA_SET_STRING, "second"), 1);
    bool answered = false;
    EXPECT_EQ(SendWithin(frame, WM_EDITOR_REQUEST, EDITOR_REQUEST_STRING_ADDRESS, 0, &answered), 0);
    EXPECT_TRUE(answered);

    // A path request naming no window, and unknown codes, answer 0.
    answered = false;
    EXPECT_EQ(SendWithin(frame, WM_EDITOR_REQUEST, 2, 0x12345678, &answered), 0);
    EXPECT_TRUE(answered);
    EXPECT_EQ(SendWithin(frame, WM_EDITOR_REQUEST, 7, 0), 0);

    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// A request for a file that is not there gets the report the opening
// gives, and one in a folder that is not there the start-up's report of the
// missing folder, both before any save question: the changed text stays as
// it was, with its name.
TEST(InstanceRequest, MissingFileIsReportedBeforeTheSaveQuestion)
{
    TempDir dir;
    const std::string path = dir.File("Text.txt");
    ASSERT_TRUE(WriteFileBytes(path, "text\r\n"));
    EditorProcess editor;
    HWND frame = StartModified(editor, path);
    ASSERT_NE(frame, nullptr);
    const std::string changed = CopiedText(frame);
    ASSERT_EQ(changed, "xtext\r\n");

    const std::string inMissingFolder = dir.File("fehltordner\\neu.txt");
    const struct {
        std::string name, message;
    } missing[] = {
        {dir.File("Fehlt.txt"), "Fehlt.txt wurde nicht gefunden."},
        {inMissingFolder, "Der Ordner der Datei\n\n      " + inMissingFolder + "\n\nwurde nicht gefunden.\n"},
    };
    for (const auto &each : missing) {
        SCOPED_TRACE(each.name);
        HWND box = nullptr;
        std::string texts;
        {
            OpenRequest request(frame, each.name);
            texts = NextBox(editor, request, box);
            // On a save question the text is given up by "Nein".
            while (box) {
                const bool question = texts.find(kSaveQuestion) != std::string::npos;
                EXPECT_FALSE(question) << texts;
                Answer(box, question ? IDNO : IDOK);
                if (!question)
                    break;
                texts = NextBox(editor, request, box);
            }
            WaitFor([&] { return request.Done(); });
            EXPECT_EQ(request.Result(), 0);
        }
        EXPECT_NE(texts.find(each.message), std::string::npos) << texts;
        EXPECT_EQ(RequestPath(frame).text, path);
        EXPECT_EQ(CopiedText(frame), changed);
    }

    // The text is still the changed one: leaving asks about it.
    EXPECT_TRUE(editor.EndsGivingUpTheChanges(frame));
}

// Open requests that arrive while the save question of an earlier one is
// open are answered 0 at once: no second question stands above the first,
// and the first one's answer decides alone what is opened.
TEST(InstanceRequest, RequestsWhileASaveQuestionIsOpenAreRefused)
{
    TempDir dir;
    const std::string path = dir.File("Text.txt"), first = dir.File("First.txt");
    ASSERT_TRUE(WriteFileBytes(path, "text\r\n"));
    ASSERT_TRUE(WriteFileBytes(first, "first\r\n"));
    std::vector<std::string> later;
    for (const char *name : {"Second.txt", "Third.txt", "Fourth.txt"}) {
        later.push_back(dir.File(name));
        ASSERT_TRUE(WriteFileBytes(later.back(), "later\r\n"));
    }
    EditorProcess editor;
    HWND frame = StartModified(editor, path);
    ASSERT_NE(frame, nullptr);

    OpenRequest request(frame, first);
    HWND question = nullptr;
    const std::string texts = NextBox(editor, request, question);
    ASSERT_NE(question, nullptr) << "no save question came";
    EXPECT_NE(texts.find(kSaveQuestion), std::string::npos) << texts;
    for (const std::string &name : later) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(ExpectRefusedWhileOpen(editor, frame, name, question));
    }
    Answer(question, IDNO);
    ASSERT_TRUE(WaitFor([&] { return request.Done(); }));
    EXPECT_EQ(request.Result(), 1);
    EXPECT_EQ(RequestPath(frame).text, first);
    EXPECT_EQ(CopiedText(frame), "first\r\n");
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// While the editor asks about its own text (the exit question, a save's
// question about a file another program changed, a tool menu's question
// whether to save before its steps), an open request is answered 0 and
// opens nothing: no second question stands above the first, and the first
// one's answer saves the text it names into its own file (and the tool
// works on that file).
TEST(InstanceRequest, RequestsWhileAQuestionAboutTheTextIsOpenAreRefused)
{
    // Files of this format have a tool menu that logs the path it gets.
    TempDir toolDir;
    const std::string log = toolDir.File("log.txt");
    const OwnFormat format("QwE2ERequests", ".qwi");
    ASSERT_TRUE(format.Ready());
    ASSERT_TRUE(format.SetLoggingMenu(1, "&Protokoll", log, "%p"));

    // What asks: Escape (the exit question: "Ja" saves and ends), a save,
    // the tool menu (its question before its step: "Ja" saves and runs it).
    enum class Asks { kExit, kSave, kTool };
    const struct {
        const char *what;
        Asks asks;
        const char *name;  // of the changed file
        const char *title; // of the question
        const char *question;
    } cases[] = {
        {"Escape", Asks::kExit, "pb.c", "Editor", "Sollen die Änderungen in pb.c gespeichert werden?"},
        {"Speichern", Asks::kSave, "pb.c", "Editor",
         "wurde seit dem Laden oder letzten Speichern von einem anderen Programm geändert"},
        {"Extras", Asks::kTool, "pb.qwi", "Speichern", "\\pb.qwi wurde verändert !\nSoll sie gespeichert werden."},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.what);
        TempDir dir;
        const std::string changed = dir.File(each.name), other = dir.File("pa.c");
        ASSERT_TRUE(WriteFileBytes(changed, "pb\r\n"));
        ASSERT_TRUE(WriteFileBytes(other, "pa\r\n"));
        EditorProcess editor;
        HWND frame = StartModified(editor, changed);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ("xpb\r\n", CopiedText(frame));
        const FileIdentity otherBefore = IdentityOf(other);
        ASSERT_NE(0u, otherBefore.indexHigh | otherBefore.indexLow);

        switch (each.asks) {
        case Asks::kExit:
            SetForegroundWindow(frame);
            ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));
            PressKey(VK_ESCAPE);
            break;
        case Asks::kSave:
            ASSERT_FALSE(OverwriteUnnoticed(changed).empty());
            PostMessageA(frame, WM_COMMAND, ID_FILE_SAVE, 0);
            break;
        case Asks::kTool:
            PostMessageA(frame, WM_COMMAND, ID_TOOL_MENU_FIRST, 0);
            break;
        }
        HWND question = editor.WaitForDialog(each.title);
        ASSERT_NE(question, nullptr) << "no question came";
        ASSERT_NE(DialogTexts(question).find(each.question), std::string::npos) << DialogTexts(question);
        ASSERT_NO_FATAL_FAILURE(ExpectRefusedWhileOpen(editor, frame, other, question));

        // "Ja" saves the changed text into its own file.
        Answer(question, IDYES);
        if (each.asks == Asks::kExit) {
            DWORD exitCode = 1;
            EXPECT_TRUE(editor.WaitForExit(kEventWaitMs, exitCode));
        } else {
            if (each.asks == Asks::kTool) {
                EXPECT_TRUE(WaitFor([&] { return !LoggedArgs(log).empty(); })) << "the tool did not run";
                EXPECT_EQ(std::vector<std::string>({changed}), LoggedArgs(log));
            }
            EXPECT_EQ(changed, RequestPath(frame).text);
            EXPECT_EQ("xpb\r\n", CopiedText(frame));
        }
        std::string bytes;
        EXPECT_TRUE(ReadFileBytes(changed, bytes));
        EXPECT_EQ("xpb\r\n", bytes);
        EXPECT_TRUE(ReadFileBytes(other, bytes));
        EXPECT_EQ("pa\r\n", bytes);
        EXPECT_TRUE(IdentityOf(other) == otherBefore) << "pa.c was written anew";
        if (each.asks != Asks::kExit) {
            EXPECT_TRUE(editor.EndsByRequest(frame));
        }
    }
}

// A load that tells what a save would change in its file (here a zero
// byte, which the text holds as a blank) keeps the text it read under its
// own name: a request that arrives while its note is open is answered 0
// as well.
TEST(InstanceRequest, RequestsWhileALoadsNoteIsOpenAreRefused)
{
    TempDir dir;
    const std::string noted = dir.File("pn.c"), first = dir.File("pa.c"), other = dir.File("pb.c");
    ASSERT_TRUE(WriteFileBytes(noted, std::string("p\0n\r\n", 5)));
    ASSERT_TRUE(WriteFileBytes(first, "pa\r\n"));
    ASSERT_TRUE(WriteFileBytes(other, "pb\r\n"));
    EditorProcess editor;
    ASSERT_TRUE(editor.Start("\"" + noted + "\""));
    HWND note = editor.WaitForDialog("Editor");
    ASSERT_NE(note, nullptr) << "the start's load gave no note";
    Answer(note, IDOK);
    HWND frame = editor.WaitForMainWindow();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(1, SendText(frame, COPYDATA_OPEN_FILE, first));

    // F2 loads pn.c again, the last other file.
    PostMessageA(frame, WM_COMMAND, ID_FILE_LAST_OTHER, 0);
    note = editor.WaitForDialog("Editor");
    ASSERT_NE(note, nullptr) << "the load gave no note";
    ASSERT_NE(DialogTexts(note).find("kann nicht unverändert wieder gespeichert werden"), std::string::npos)
        << DialogTexts(note);
    ASSERT_NO_FATAL_FAILURE(ExpectRefusedWhileOpen(editor, frame, other, note));
    Answer(note, IDOK);
    EXPECT_EQ(noted, RequestPath(frame).text);
    EXPECT_EQ("p n\r\n", CopiedText(frame));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// So is one that arrives while the editor asks about a typed character the
// 8-bit text cannot hold: "Ja" then makes the text it asked about UTF-8.
TEST(InstanceRequest, RequestsWhileATypedCharacterIsAskedAboutAreRefused)
{
    TempDir dir;
    const std::string typed = dir.File("pb.c"), other = dir.File("pa.c");
    ASSERT_TRUE(WriteFileBytes(typed, "pb\r\n"));
    ASSERT_TRUE(WriteFileBytes(other, "pa\r\n"));
    const FileIdentity otherBefore = IdentityOf(other);
    EditorProcess editor;
    HWND frame = editor.StartInFront("\"" + typed + "\"");
    ASSERT_NE(frame, nullptr);

    TypeUnits(L"\u03A9");
    HWND question = editor.WaitForDialog("Frage");
    ASSERT_NE(question, nullptr) << "no question came";
    ASSERT_NO_FATAL_FAILURE(ExpectRefusedWhileOpen(editor, frame, other, question));
    Answer(question, IDYES);
    EXPECT_EQ(typed, RequestPath(frame).text);
    EXPECT_EQ("\xCE\xA9pb\r\n", SaveOver(frame, typed));
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(other, bytes));
    EXPECT_EQ("pa\r\n", bytes);
    EXPECT_TRUE(IdentityOf(other) == otherBefore) << "pa.c was written anew";
    EXPECT_TRUE(editor.EndsByRequest(frame));
}
