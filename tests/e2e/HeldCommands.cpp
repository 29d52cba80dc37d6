/*
 * Drives a running editor from outside with window messages and judges the outcome by caret,
 * clipboard, file bytes and open boxes. A caller prepares the view, sends the commands while a
 * task is open, checks that nothing ran, ends the task and then checks the results. The caret and
 * clipboard values below link the first step to the check under the task. The stream at the end is
 * separate: threads share its stop flag and count of answers with the caller.
 */
#include "tests/e2e/HeldCommands.h"

#include "Editor/App/InstanceRequest.h"
#include "Editor/View/AnsiView.h"
#include "Editor/resource.h"
#include "Framework/AfxRes.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

namespace qwtest {

namespace {

const LRESULT kCaret = 2 + 1 * 65536; // column 2 of the second line
const char kClipboard[] = "vorher";

} // namespace

bool PrepareForHeldCommands(HWND view)
{
    SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, kCaret);
    // An anchor equal to the caret means an empty selection; the clipboard is only filled once
    // that holds.
    return SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETANCHOR, 0) == kCaret && PutClipboardText(kClipboard);
}

void SendHeldCommands(HWND target)
{
    // The order carries the later checks: selecting all before the cut empties the text, and the
    // close comes before the save, so its question appears first.
    for (const WPARAM command : {ID_APP_EXIT, ID_EDIT_SELECT_ALL, ID_EDIT_CUT, ID_FILE_CLOSE, ID_FILE_SAVE}) {
        bool answered = false;
        SendWithin(target, WM_COMMAND, command, 0, &answered);
        EXPECT_TRUE(answered) << "command " << command << " was not answered";
    }
}

void ExpectNoHeldCommandRan(const EditorProcess &editor, HWND frame, const std::string &path,
                            const std::string &onDisk)
{
    // A wait of 0 only polls. Process and window are checked first, as the queries below need
    // both.
    ASSERT_EQ(WAIT_TIMEOUT, WaitForSingleObject(editor.Process(), 0)) << "the editor ended";
    ASSERT_TRUE(IsWindow(frame)) << "the window went";
    EXPECT_EQ(path, RequestPath(frame).text) << "the text was closed";
    HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
    EXPECT_EQ(kCaret, SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0)) << "the text was selected or cut";
    EXPECT_EQ(kCaret, SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETANCHOR, 0)) << "the text was selected";
    EXPECT_TRUE(ClipboardData(CF_TEXT) == kClipboard) << "the text was cut";
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(path, bytes) && bytes == onDisk) << "the text was saved";
    HWND asked = editor.DialogOtherThan(nullptr, "Editor");
    EXPECT_EQ(nullptr, asked) << "the close asked under the task: " << (asked ? DialogTexts(asked) : std::string());
}

void ExpectHeldCommandsRanAsFromTheMenu(EditorProcess &editor, HWND frame, const std::string &path,
                                        const std::string &text)
{
    HWND question = editor.WaitForDialog("Editor");
    ASSERT_NE(nullptr, question) << "the close did not ask about the cut text";
    EXPECT_NE(std::string::npos, DialogTexts(question).find("Sollen die Änderungen")) << DialogTexts(question);
    // The file is read once the save has put the new one in its place: a
    // read meanwhile would make the save fail.
    const FileStamp before = FileStampOf(path);
    // The stamp is taken while the question is still open, because this answer lets the save run.
    // The expected content is empty, since the cut took the whole text.
    PostMessageA(question, WM_COMMAND, IDCANCEL, 0);
    std::string bytes;
    EXPECT_TRUE(WaitForSave(path, before, "", bytes)) << "the save did not write the cut text: " << bytes.size()
                                                      << " bytes";
    EXPECT_TRUE(ClipboardData(CF_TEXT) == text) << "the cut did not put the text on the clipboard";
    EXPECT_EQ(path, RequestPath(frame).text);
    HWND left = editor.DialogOtherThan(nullptr);
    EXPECT_EQ(nullptr, left) << "a box stayed open: " << (left ? DialogTexts(left) : std::string());
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

CommandStream::CommandStream(HWND target, WPARAM command) : m_target(target), m_command(command)
{
    // The threads use this object through the pointer, so it must outlive them. A handle that
    // could not be created stays null and is skipped by Stop.
    for (HANDLE &thread : m_threads)
        thread = CreateThread(nullptr, 0, Send, this, 0, nullptr);
}

DWORD WINAPI CommandStream::Send(void *self)
{
    CommandStream &stream = *static_cast<CommandStream *>(self);
    // The flag is looked at only between sends; an unanswered or failed send ends its thread
    // without being counted.
    while (!stream.m_stop) {
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutA(stream.m_target, WM_COMMAND, stream.m_command, 0, SMTO_NORMAL, kEventWaitMs,
                                 &result))
            break;
        InterlockedIncrement(&stream.m_answered);
        // A pause, short beside a command's run: the editor answers them
        // while it waits within a command too, and a stream that left it
        // no moment would hold its work back.
        Sleep(2);
    }
    return 0;
}

long CommandStream::Stop()
{
    InterlockedExchange(&m_stop, 1);
    for (HANDLE &thread : m_threads) {
        if (!thread)
            continue;
        // A send begun just before the flag was set may take kEventWaitMs, hence twice that.
        WaitForSingleObject(thread, 2 * kEventWaitMs);
        CloseHandle(thread);
        // Cleared so that the destructor's Stop after an explicit one neither waits on nor closes
        // the handle again.
        thread = nullptr;
    }
    return m_answered;
}

} // namespace qwtest
