// Another program drives a running editor through its interprocess
// messages: opening files, asking for the current path, storing a string.
#include "tests/e2e/EditorProcess.h"

#include "Editor/App/InstanceRequest.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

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
