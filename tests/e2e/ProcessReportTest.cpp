// A wait for a window of the editor that does not come says in its failure
// what it found: whether the editor runs or how it ended, and each of its
// windows with a box's texts; a start that failed says why.
#include "tests/e2e/EditorProcess.h"

#include "Framework/AfxRes.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

using namespace qwtest;

namespace {

// The messages of the failures that `step` adds, one a line, kept from the
// test's own result.
std::string FailuresOf(const std::function<void()> &step)
{
    testing::TestPartResultArray failures;
    {
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        step();
    }
    std::string messages;
    for (int i = 0; i < failures.size(); ++i)
        messages += std::string(failures.GetTestPartResult(i).message()) + "\n";
    return messages;
}

std::string Handle(HWND window)
{
    char text[24];
    snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(window)));
    return text;
}

} // namespace

TEST(WaitReport, NamesTheEditorsStateAndWindows)
{
    EditorProcess editor;
    HWND frame = editor.StartShown();
    ASSERT_NE(frame, nullptr);
    PostMessageA(frame, WM_COMMAND, ID_APP_ABOUT, 0);
    HWND about = editor.WaitForDialog("Info über Editor");
    ASSERT_NE(about, nullptr);

    // A box that never comes: the wait runs to its bound.
    HWND found = frame;
    std::string report = FailuresOf([&] { found = editor.WaitForDialog("Nie gezeigt"); });
    EXPECT_EQ(found, nullptr);
    for (const std::string &part :
         {std::string("no dialog \"Nie gezeigt\" of the editor came: the wait ran out after"), std::string(" runs;"),
          "  " + Handle(frame) + " \"" + WindowTextOf(frame) + "\" class ",
          "  " + Handle(about) + " \"Info über Editor\" class \"#32770\", visible, enabled, owner " + Handle(frame),
          std::string(" answers\n"), std::string("\n    \"Texteditor für Programmierer\"\n")})
        EXPECT_NE(report.find(part), std::string::npos) << "no \"" << part << "\" in:\n" << report;

    PostMessageA(about, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(about); }));
    ASSERT_TRUE(editor.EndsByRequest(frame));
    // The process has ended: no window can come, and the wait ends at once.
    report = FailuresOf([&] { found = editor.WaitForMainWindow(); });
    EXPECT_EQ(found, nullptr);
    for (const char *part : {"no main window of the editor came: its process is not running after ",
                             " ended with exit code 0x0; it ran ", "\nno window\n"})
        EXPECT_NE(report.find(part), std::string::npos) << "no \"" << part << "\" in:\n" << report;

    // A program that is not there does not start, and says why.
    EditorProcess missing;
    bool started = true;
    report = FailuresOf([&] { started = missing.Start(std::string(), BinDir() + "\\Fehlt.exe"); });
    EXPECT_FALSE(started);
    EXPECT_NE(report.find("Fehlt.exe\" failed with error 2\n"), std::string::npos) << report;
    EXPECT_NE(missing.Report().find("no process: CreateProcess of "), std::string::npos) << missing.Report();
}
