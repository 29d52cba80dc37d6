// The tool runner: the steps of a format's tool menu run real programs (the
// test helper ChildProgram, which logs its arguments, directory and input)
// directly, through the command interpreter and through the shell, with
// the document's path in their arguments whole whatever it holds; the save
// question, the reload and the one error message.
#include "Editor/Doc/TextDoc.h"
#include "Editor/Tools/ToolMessage.h"
#include "Editor/Tools/ToolProgram.h"
#include "Editor/View/TextView.h"
#include "Editor/resource.h"

#include "Framework/WinApp.h"
#include "SysLib/RegKeys.h"
#include "TextLib/Utf.h"

#include "tests/Editor/Formats/FormatRegistry.h"
#include "tests/Support/BatchArguments.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace qwtest;

namespace {

const char kFormat[] = "Tools";

// What the runner asked and reported, and the answer it gets.
struct Boxes {
    std::vector<std::string> captions;
    std::vector<std::string> texts;
    int answer = IDOK;
};
Boxes *CurrentBoxes = nullptr;

int WINAPI RecordBox(HWND, const char *text, const char *caption, UINT)
{
    CurrentBoxes->captions.push_back(caption);
    CurrentBoxes->texts.push_back(text);
    return CurrentBoxes->answer;
}

bool UnderWine() { return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr; }

std::string ChildProgram() { return BinDir() + "\\ChildProgram.exe"; }

// The values of one step; null texts and negative numbers are not written.
struct StepValues {
    const char *execute = nullptr;
    const char *param = nullptr;
    const char *dir = nullptr;
    const char *stream = nullptr;
    int noWait = 0; // the runner waits, so that the log is complete
    int save = -1;
    int noSave = -1;
    int reload = -1;
    int show = 0;
    bool utf8 = false; // the texts are UTF-8, written in UTF-16
};

class ToolRun : public FormatRegistry {
protected:
    void SetUp() override
    {
        FormatRegistry::SetUp();
        m_view = new CTextView;
        m_view->LoadSettings(kFormatTestApp, 0);
        // The document is the fixture's: losing its view must not delete it.
        m_doc.m_bAutoDelete = FALSE;
        m_doc.AddView(m_view);
        CurrentBoxes = &boxes;
        m_previousBox = ToolMessageBox;
        ToolMessageBox = RecordBox;
        log = dir.File("log.txt");
    }
    void TearDown() override
    {
        ToolMessageBox = m_previousBox;
        CurrentBoxes = nullptr;
        m_doc.RemoveView(m_view);
        delete m_view;
        FormatRegistry::TearDown();
    }

    void WriteStep(int menu, int number, const StepValues &v)
    {
        CRegKeys keys;
        std::string path = std::string(kFormatTestApp) + "\\Text\\" + kFormat + "\\Menu\\Menu" + std::to_string(menu);
        ASSERT_TRUE(keys.Open(HKEY_LOCAL_MACHINE, path.c_str(), REGKEYS_MODE_CREATE));
        const std::string n = std::to_string(number);
        const char *texts[] = {v.execute, v.param, v.dir, v.stream};
        const char *textNames[] = {"Execute", "Param", "Dir", "Stream"};
        for (int i = 0; i < 4; ++i) {
            if (texts[i] && v.utf8) {
                const std::wstring wide = Utf8_ToUtf16String(texts[i]);
                ASSERT_TRUE(keys.SetValueEx(wide.c_str(), DWORD((wide.size() + 1) * sizeof(wchar_t)),
                                            (textNames[i] + n).c_str(), REG_SZ | REGKEYS_TYPE_WIDE));
            } else if (texts[i]) {
                ASSERT_TRUE(keys.SetString(texts[i], (textNames[i] + n).c_str()));
            }
        }
        const int numbers[] = {v.noWait, v.save, v.noSave, v.reload, v.show};
        const char *numberNames[] = {"NoWait", "Save", "NoSave", "Reload", "Show"};
        for (int i = 0; i < 5; ++i) {
            if (numbers[i] >= 0) {
                ASSERT_TRUE(keys.SetDword(numbers[i], (numberNames[i] + n).c_str()));
            }
        }
    }

    // A step that logs the run and its arguments.
    void WriteLogStep(int menu, int number, const std::string &param, const char *stream = nullptr,
                      const char *dirText = nullptr)
    {
        const std::string program = ChildProgram();
        const std::string args = "log \"" + log + "\" " + param;
        StepValues v;
        v.execute = program.c_str();
        v.param = args.c_str();
        v.stream = stream;
        v.dir = dirText;
        WriteStep(menu, number, v);
    }

    // Opens the document at path; the file is made with the text.
    void Open(const std::string &path, const std::string &text = "text\r\n")
    {
        ASSERT_TRUE(WriteFileBytes(path, text));
        ASSERT_TRUE(m_doc.OnOpenDocument(path.c_str()));
        m_doc.SetPathName(path.c_str(), FALSE);
    }

    // Runs tool menu `number` of the test format.
    void Run(int number)
    {
        ASSERT_EQ(1, m_doc.LoadFormatMenu(kFormat));
        m_doc.OnRunToolMenu(ID_TOOL_MENU_FIRST + number - 1);
    }

    // Runs a menu of one shell step that opens `file` with `text` as its
    // parameter, taken whole from an environment value; the log and the
    // boxes of the run before are gone.
    void RunShellStep(const std::string &file, const std::string &text)
    {
        SetEnvironmentVariableA("QW_TOOL_TEXT", text.c_str());
        RemoveLog();
        boxes = Boxes();
        const std::string param = "\"" + file + "\" %(QW_TOOL_TEXT)";
        StepValues v;
        v.execute = "SHELL";
        v.param = param.c_str();
        WriteStep(1, 1, v);
        Run(1);
    }

    // Removes the log of the last run.  A step that does not wait (a shell
    // step) leaves its program closing the log after the test has read it,
    // and until then the log cannot be deleted.
    void RemoveLog() const
    {
        ASSERT_TRUE(WaitFor([&] { return DeleteFileA(log.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND; }))
            << GetLastError();
    }

    // The logged runs: the lines of each record after its "run" line.
    std::vector<std::vector<std::string>> Runs() const
    {
        std::vector<std::vector<std::string>> runs;
        std::string bytes;
        if (!ReadFileBytes(log, bytes))
            return runs;
        for (const std::string &line : TextLines(bytes)) {
            if (line == "run")
                runs.emplace_back();
            else if (!runs.empty())
                runs.back().push_back(line);
        }
        return runs;
    }

    // The argument lines of the only run.
    std::vector<std::string> OnlyRunArgs() const
    {
        std::vector<std::vector<std::string>> runs = Runs();
        std::vector<std::string> args;
        if (runs.size() != 1)
            return {"runs: " + std::to_string(runs.size())};
        for (const std::string &line : runs[0])
            if (line.compare(0, 4, "arg=") == 0)
                args.push_back(line.substr(4));
        return args;
    }

    Boxes boxes;
    TempDir dir;
    std::string log;
    CWinApp m_app; // saving runs through the application
    CTextDoc m_doc;
    CTextView *m_view = nullptr;

private:
    ToolMessageBoxProc m_previousBox = nullptr;
};

// The error box of a run whose steps were refused: the reasons follow.
const std::string kRunError = "Fehler bei der Menüausführung !\n\n";

// Names no command line may take apart.  The quote is not allowed in
// Windows file names; the runner must cope with it all the same.
const char *const kHostileNames[] = {"a b.txt", "x -o C t .c", "b & calc.txt", "%PATH%.txt", "^x^.txt", "(p) !x!.txt"};

} // namespace

TEST_F(ToolRun, RunsTheMenuOfTheCommandStepByStepWithItsInput)
{
    Open(dir.File("main.cpp"));
    WriteLogStep(4, 1, "first %f", "a\\tb\\n%f");
    WriteLogStep(4, 3, "third", nullptr, "%D");
    // Another menu's step does not run.
    WriteLogStep(3, 1, "other");
    Run(4);
    std::vector<std::vector<std::string>> runs = Runs();
    ASSERT_EQ(2u, runs.size());
    // The input's line end ends the logged line: its rest follows.
    const std::vector<std::string> first = {"arg=first", "arg=main.cpp", "stdin=a\tb", "main.cpp"};
    EXPECT_EQ(first, std::vector<std::string>(runs[0].begin() + 1, runs[0].end()));
    EXPECT_EQ(std::vector<std::string>({"cwd=" + dir.Path(), "arg=third"}), runs[1]);
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(ToolRun, PathsReachTheProgramAsOneArgument)
{
    for (const char *name : kHostileNames) {
        RemoveLog();
        std::string path = dir.File(name);
        Open(path);
        WriteLogStep(1, 1, "%p -o %b.obj \"%d\"");
        Run(1);
        const std::string base = std::string(name).substr(0, std::string(name).rfind('.'));
        std::vector<std::string> expected = {path, "-o", base + ".obj", dir.Path() + "\\"};
        EXPECT_EQ(expected, OnlyRunArgs()) << name;
    }
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(ToolRun, BatchFilesRunThroughTheInterpreterWithoutASecondCommand)
{
    // The batch file hands its arguments on as the interpreter received them.
    const std::string batch = dir.File("tool.bat");
    ASSERT_TRUE(WriteFileBytes(batch, "@\"" + ChildProgram() + "\" log \"" + log + "\" %*\r\n"));
    const std::string marker = dir.File("injected");
    for (const char *name : kHostileNames) {
        RemoveLog();
        boxes = Boxes();
        std::string path = dir.File(name);
        Open(path);
        StepValues v;
        v.execute = batch.c_str();
        v.param = "%p %f";
        v.dir = "%D";
        WriteStep(1, 1, v);
        Run(1);
        // The interpreter expands a '%' inside quotes too: such a step is
        // refused (reaches the programs started directly, above, whole).
        if (strchr(name, '%')) {
            EXPECT_EQ(std::vector<std::vector<std::string>>(), Runs()) << name;
            EXPECT_EQ(std::vector<std::string>({kRunError + BatchRefusal(1, 1, kBatchPercent)}), boxes.texts);
            continue;
        }
        std::vector<std::string> expected = {path, name};
        EXPECT_EQ(expected, OnlyRunArgs()) << name;
        EXPECT_TRUE(boxes.texts.empty());
    }
    boxes = Boxes();
    // A name that would run a second command if it were not quoted.
    std::string path = dir.File("x & mkdir injected & rem .txt");
    RemoveLog();
    Open(path);
    Run(1);
    EXPECT_EQ(std::vector<std::string>({path, "x & mkdir injected & rem .txt"}), OnlyRunArgs());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(marker.c_str()));
    EXPECT_TRUE(boxes.texts.empty());
}

// A batch file gets each parameter exactly as %~1 (it writes what it got),
// run as the step's program or opened by a shell step, whatever the text
// holds: the attacks, characters outside windows-1252 and random
// mixes of what the interpreter acts on, taken whole from an environment
// value.  A text that no escape gets through the interpreters of Windows
// and Wine alike (quotes, '%', line ends; for a shell step, whose
// interpreter the system starts with the user's settings, '!' too) makes
// the step refused, and the box says which step and parameter and why.  No
// file appears that the batch file did not write.
TEST_F(ToolRun, BatchFilesGetEachParameterExactlyOrTheStepIsRefused)
{
    Open(dir.File("main.cpp"));
    const std::string batch = dir.File("tool.bat");
    ASSERT_TRUE(WriteArgumentLogger(batch, log));
    struct Case {
        std::string text;
        const char *refusedAs;    // what the box names, or null
        const char *shellRefused; // the same for a shell step
    };
    std::vector<Case> cases = {{"a\"b &echo INJ10>pwn10.txt", kBatchQuote, kBatchQuote},
                               {"c\" > INJ_C & echo \"", kBatchQuote, kBatchQuote},
                               {"d\"&echo x>INJ_D&\"", kBatchQuote, kBatchQuote},
                               {"i\\\"", kBatchQuote, kBatchQuote},
                               {u8"\u03C9\" >INJ_L \"", kBatchQuote, kBatchQuote},
                               {"100%", kBatchPercent, kBatchPercent},
                               {"x\r\necho INJ>INJ_N", kBatchLineEnd, kBatchLineEnd},
                               {"j>INJ_IJ & (echo x) | more ^& <nul", nullptr, nullptr},
                               {"C:\\My Dir\\", nullptr, nullptr},
                               {u8"\u0141\u00F3d\u017A \u03A9\u20AC\U0001F600", nullptr, nullptr},
                               {"Fertig!", nullptr, kBatchExclamation}};
    std::mt19937 random(145);
    for (int i = 0; i < 24; ++i) {
        const std::string text = RandomShellText(random, i % 2 == 0);
        cases.push_back({text, BatchRefusedAs(text, false), BatchRefusedAs(text, true)});
    }
    const std::string shellParam = "\"" + batch + "\" %(QW_TOOL_TEXT)";
    for (const Case &c : cases) {
        SetEnvironmentVariableW(L"QW_TOOL_TEXT", Utf8_ToUtf16String(c.text).c_str());
        for (const bool shell : {false, true}) {
            RemoveLog();
            boxes = Boxes();
            StepValues v;
            v.utf8 = true;
            v.execute = shell ? "SHELL" : batch.c_str();
            v.param = shell ? shellParam.c_str() : "%(QW_TOOL_TEXT)";
            WriteStep(1, 1, v);
            Run(1);
            const char *expected = shell ? c.shellRefused : c.refusedAs;
            if (!expected) {
                // The shell does not wait.
                EXPECT_TRUE(WaitFor([&] { return OnlyRunArgs() == std::vector<std::string>({c.text}); }))
                    << c.text << (shell ? " (shell)" : "");
                EXPECT_TRUE(boxes.texts.empty()) << c.text;
                continue;
            }
            EXPECT_EQ(std::vector<std::string>({kRunError + BatchRefusal(1, shell ? 2 : 1, expected)}), boxes.texts)
                << c.text << (shell ? " (shell)" : "");
            EXPECT_EQ(std::vector<std::vector<std::string>>(), Runs()) << c.text;
        }
    }
    SetEnvironmentVariableW(L"QW_TOOL_TEXT", nullptr);
    RemoveLog();
    std::vector<std::string> files = FileNamesIn(dir.Path());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(std::vector<std::string>({"main.cpp", "tool.bat"}), files);
}

// A shell step's file that the system runs as a batch file, though its
// name does not end in ".bat": dots and blanks after the extension, which
// the system drops, and a name without extension that the system may find
// with a batch file's.  Its parameters are checked and quoted as a batch
// file's: a quote refuses the step, '&' and '>' reach it as text.
TEST_F(ToolRun, ShellStepsTakeWhatTheSystemRunsAsABatchFileForOne)
{
    Open(dir.File("main.cpp"));
    ASSERT_TRUE(WriteArgumentLogger(dir.File("tool.bat"), log));
    const struct {
        const char *name;
        bool runsHere; // Wine's shell finds no file by a name without extension
    } files[] = {{"tool.bat.", true}, {"tool.bat ", true}, {"tool.bat. .", true}, {"tool", false}};
    const std::string harmless = "x&echo INJ>pwn.txt";
    for (const auto &file : files) {
        SCOPED_TRACE(file.name);
        for (const std::string &text : {std::string("a\"b &echo INJ10>pwn10.txt"), harmless}) {
            if (text == harmless && !file.runsHere)
                continue;
            RunShellStep(dir.File(file.name), text);
            if (text == harmless) {
                EXPECT_TRUE(WaitFor([&] { return OnlyRunArgs() == std::vector<std::string>({text}); }));
                EXPECT_TRUE(boxes.texts.empty());
            } else {
                EXPECT_EQ(std::vector<std::string>({kRunError + BatchRefusal(1, 2, kBatchQuote)}), boxes.texts);
                EXPECT_EQ(std::vector<std::vector<std::string>>(), Runs());
            }
        }
    }
    SetEnvironmentVariableA("QW_TOOL_TEXT", nullptr);
    RemoveLog();
    std::vector<std::string> names = FileNamesIn(dir.Path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::vector<std::string>({"main.cpp", "tool.bat"}), names);
}

// A shell step's file whose name holds a character outside the code page
// (a shortcut "toolж.lnk" to a batch file, or a shortcut in such a folder)
// cannot be looked at here, while the shell opens it by its wide name: it
// is judged as unknown, so that its parameters never reach the interpreter
// outside quotes.  A name inside the code page that names nothing is a
// program's.
TEST(ToolShellTarget, ANameOutsideTheCodePageIsNotKnown)
{
    for (const char *file : {"C:\\tool\xD0\xB6.lnk", "C:\\d\xD0\xB6\\tool.lnk", "C:\\d\xD0\xB6\\tool"}) {
        const ToolShellTarget target = ToolProgram_ShellTarget(file, "C:\\");
        EXPECT_EQ(TOOL_SHELL_RUNS_UNKNOWN, target.runs) << file;
        EXPECT_NE(nullptr, target.why) << file;
    }
    EXPECT_EQ(TOOL_SHELL_RUNS_PROGRAM, ToolProgram_ShellTarget("C:\\no such tool.exe", "C:\\").runs);
}

// A shell step's file that the system runs as a batch file once it has read
// a shortcut or decoded a URL: shortcuts made by the system's shell link
// object to the batch file, with and without arguments of their own, and a
// "file:" URL with an escaped dot.  A plain parameter and one holding '&',
// '|' and '>' reach the batch file exactly, after the shortcut's own
// arguments; a quote refuses the step.  A shortcut whose target the run
// cannot take for a batch file or a program (one that leads to the
// interpreter or to another shortcut, a file that is no shortcut, one
// whose arguments leave a quote open) refuses the characters that the
// interpreter acts on, and the box says why.  No file appears that the
// batch file did not write.
TEST_F(ToolRun, ShortcutsAndUrlsOfABatchFileGetItsRules)
{
    Open(dir.File("main.cpp"));
    const std::string batch = dir.File("tool.bat");
    ASSERT_TRUE(WriteArgumentLogger(batch, log));
    char system[MAX_PATH];
    ASSERT_GT(GetSystemDirectoryA(system, MAX_PATH), 0u);
    ASSERT_TRUE(MakeShortcut(dir.File("tool.lnk"), batch, ""));
    ASSERT_TRUE(MakeShortcut(dir.File("first.lnk"), batch, "\"first arg\""));
    ASSERT_TRUE(MakeShortcut(dir.File("open.lnk"), batch, "\"open"));
    ASSERT_TRUE(MakeShortcut(dir.File("cmd.lnk"), std::string(system) + "\\cmd.exe", "/c \"" + batch + "\""));
    ASSERT_TRUE(MakeShortcut(dir.File("chain.lnk"), dir.File("tool.lnk"), ""));
    ASSERT_TRUE(WriteFileBytes(dir.File("broken.lnk"), "no shortcut"));
    std::string url = "file:///" + batch.substr(0, batch.size() - 4) + "%2ebat";
    std::replace(url.begin(), url.end(), '\\', '/');
    const std::string plain = "plain", hostile = "a&echo INJ|more>pwn.txt", quoted = "a\"b &echo INJ10>pwn10.txt";
    const std::string unknown = "Parameter 2 enthält ein Und-Zeichen (&); solche Zeichen liest ein Befehlsinterpreter "
                                "als Befehl, und ";
    const struct {
        std::string file;
        std::vector<std::string> before; // the shortcut's own arguments
        const char *unknownWhy;          // null: a batch file
    } cases[] = {
        {dir.File("tool.lnk"), {}, nullptr},
        {dir.File("first.lnk"), {"first arg"}, nullptr},
        {url, {}, nullptr},
        {dir.File("open.lnk"), {}, "die Argumente der Verknüpfung lassen ein Anführungszeichen offen"},
        {dir.File("cmd.lnk"), {}, "die Verknüpfung startet den Befehlsinterpreter"},
        {dir.File("chain.lnk"), {}, "wohin die Verknüpfung führt, ist nicht lesbar"},
        {dir.File("broken.lnk"), {}, "wohin die Verknüpfung führt, ist nicht lesbar"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        for (const std::string &text : {plain, hostile, quoted}) {
            if (c.unknownWhy && text != hostile)
                continue;
            RunShellStep(c.file, text);
            if (c.unknownWhy) {
                EXPECT_EQ(std::vector<std::string>({kRunError + "Schritt 1 wurde nicht ausgeführt: " + unknown +
                                                    c.unknownWhy + "."}),
                          boxes.texts);
            } else if (text == quoted) {
                EXPECT_EQ(std::vector<std::string>({kRunError + BatchRefusal(1, 2, kBatchQuote)}), boxes.texts);
            } else {
                std::vector<std::string> expected = c.before;
                expected.push_back(text);
                // The shell does not wait.
                EXPECT_TRUE(WaitFor([&] { return OnlyRunArgs() == expected; })) << text;
                EXPECT_TRUE(boxes.texts.empty()) << text;
                continue;
            }
            EXPECT_EQ(std::vector<std::vector<std::string>>(), Runs()) << text;
        }
    }
    SetEnvironmentVariableA("QW_TOOL_TEXT", nullptr);
    RemoveLog();
    std::vector<std::string> names = FileNamesIn(dir.Path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::vector<std::string>({"broken.lnk", "chain.lnk", "cmd.lnk", "first.lnk", "main.cpp", "open.lnk",
                                        "tool.bat", "tool.lnk"}),
              names);
}

TEST_F(ToolRun, ShellStepsOpenTheFirstArgumentWithTheRestAsParameters)
{
    const std::string program = ChildProgram();
    for (const char *name : {"a b.txt", "b & calc.txt"}) {
        RemoveLog();
        std::string path = dir.File(name);
        Open(path);
        StepValues v;
        v.execute = "shell";
        const std::string param = "\"" + program + "\" log \"" + log + "\" %p";
        v.param = param.c_str();
        WriteStep(1, 1, v);
        Run(1);
        // The shell does not wait.
        const std::vector<std::string> expected = {path};
        EXPECT_TRUE(WaitFor([&] { return OnlyRunArgs() == expected; })) << name;
    }
    // A file that does not exist fails, and the run says so once.
    StepValues missing;
    missing.execute = "SHELL";
    missing.param = "\"C:\\no such folder\\no such file.exe\"";
    WriteStep(1, 1, missing);
    Run(1);
    EXPECT_EQ(std::vector<std::string>({"Fehler"}), boxes.captions);
}

// A parameter with characters the ANSI code page lacks reaches the program
// with them, started directly, through the interpreter of a batch file and
// through the shell, beside a path of the code page ('Ł' would arrive as
// 'L' through the 8-bit start).  A step whose program, folder or input
// holds such a character is not run, since it would run with look-alikes:
// the box says so, and the other steps run.
TEST_F(ToolRun, ParametersReachTheProgramWithEveryCharacter)
{
    Open(dir.File("Gr\xFC\xDF" "e.txt"));
    const std::string args = u8"\u0141\u00F3d\u017A %f \"\u03A9 \U0001F600\"";
    const std::vector<std::string> expected = {u8"\u0141\u00F3d\u017A", u8"Gr\u00FC\u00DFe.txt", u8"\u03A9 \U0001F600"};
    const std::string program = ChildProgram();
    const std::string batch = dir.File("tool.bat");
    ASSERT_TRUE(WriteFileBytes(batch, "@\"" + program + "\" ulog \"" + log + "\" %*\r\n"));
    const std::string direct = "ulog \"" + log + "\" " + args, shell = "\"" + program + "\" " + direct;
    const struct {
        const char *what, *execute;
        const std::string &param;
    } cases[] = {{"direct", program.c_str(), direct}, {"batch file", batch.c_str(), args}, {"shell", "SHELL", shell}};
    for (const auto &c : cases) {
        RemoveLog();
        StepValues v;
        v.utf8 = true;
        v.execute = c.execute;
        v.param = c.param.c_str();
        WriteStep(1, 1, v);
        Run(1);
        // The shell does not wait.
        EXPECT_TRUE(WaitFor([&] { return OnlyRunArgs() == expected; })) << c.what;
    }
    EXPECT_TRUE(boxes.texts.empty());

    const std::string omega = u8"\u03A9";
    const struct {
        const char *what;
        std::string program, dir, stream;
    } refused[] = {{"program", dir.File(omega + ".exe"), "", ""},
                   {"folder", program, dir.Path() + "\\" + omega, ""},
                   {"input", program, "", u8"\u0141\u00F3d\u017A"}};
    for (const auto &r : refused) {
        RemoveLog();
        boxes = Boxes();
        StepValues v;
        v.utf8 = true;
        v.execute = r.program.c_str();
        v.param = direct.c_str();
        v.dir = r.dir.c_str();
        v.stream = r.stream.c_str();
        WriteStep(1, 1, v);
        WriteLogStep(1, 2, "second");
        Run(1);
        EXPECT_EQ(std::vector<std::string>({"second"}), OnlyRunArgs()) << r.what;
        EXPECT_EQ(std::vector<std::string>({"Fehler bei der Menüausführung !\n\nSchritt 1 wurde nicht ausgeführt: "
                                            "Programmname, Verzeichnis und Out-Stream dürfen nur Zeichen des "
                                            "ANSI-Zeichensatzes (Windows-1252) enthalten."}),
                  boxes.texts)
            << r.what;
    }
}

TEST_F(ToolRun, ProgramsAreFoundBesideTheEditorAndAlongPathOnly)
{
    Open(dir.File("main.cpp"));
    // A copy of the helper in the current directory, where file dialogs
    // move it, is never started.
    ASSERT_TRUE(CopyFileA(ChildProgram().c_str(), dir.File("Planted.exe").c_str(), FALSE));
    char previous[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, previous);
    SetCurrentDirectoryA(dir.Path().c_str());
    struct Case {
        const char *execute;
        bool runs;
    } cases[] = {{"ChildProgram.exe", true}, {"ChildProgram", true},    {"#ChildProgram.exe", true},
                 {"Planted.exe", false},     {"*Planted.exe", false},   {"?Planted.exe", false},
                 {".\\Planted.exe", false}};
    for (const Case &c : cases) {
        RemoveLog();
        boxes = Boxes();
        const std::string param = "log \"" + log + "\" x";
        StepValues v;
        v.execute = c.execute;
        v.param = param.c_str();
        WriteStep(1, 1, v);
        Run(1);
        EXPECT_EQ(c.runs ? 1u : 0u, Runs().size()) << c.execute;
        EXPECT_EQ(c.runs ? 0u : 1u, boxes.texts.size()) << c.execute;
    }
    SetCurrentDirectoryA(previous);
}

// A step that is refused or fails is named in the run's one error box with
// its cause, and the later steps still run: parameters longer than a step
// takes (typed or imported whole, or made long by a value), in a batch step
// beside the interpreter's limit of 8191 characters too, an input text as
// long, a variable too long to take, too many arguments, a program or file
// that does not exist, and a shell step's name without extension that the
// system runs as a batch file (Wine's shell does not find it).  Nothing of
// a refused step runs.
TEST_F(ToolRun, FailuresAreReportedOnceWithTheirCauseAndLaterStepsStillRun)
{
    Open(dir.File("main.cpp"));
    const std::string batch = dir.File("tool.bat");
    ASSERT_TRUE(WriteArgumentLogger(batch, log));
    SetEnvironmentVariableA("QW_TOOL_LONG", std::string(255, 'v').c_str());
    const std::string tooLong = "Die Parameter sind mit den Werten der Platzhalter ";
    const std::string ofAStep = " Zeichen lang; ein Schritt nimmt höchstens 1023.";
    const std::string extensionless = "\"" + dir.File("tool") + "\" x";
    const std::string manyArgs = "a b c d e f g h i j k l m n o p q r s t u v w x y z 1 2 3 4 5 6 7";
    const struct {
        const char *execute;
        std::string param;
        std::string why; // empty: the step runs
        std::string stream;
    } steps[] = {
        {batch.c_str(), std::string(8000, 'x'), tooLong + "8000" + ofAStep},
        {batch.c_str(), std::string(8191, 'x'), tooLong + "8191" + ofAStep},
        {batch.c_str(), std::string(9000, 'x'), tooLong + "9000" + ofAStep},
        {batch.c_str(), "\"" + std::string(4000, ' ') + "\"%f", tooLong + "4009" + ofAStep},
        {batch.c_str(), "%-(QW_TOOL_LONG)", "Die Umgebungsvariable QW_TOOL_LONG ist länger als 254 Zeichen."},
        {batch.c_str(), manyArgs, "Die Parameter ergeben 33 Argumente; ein Programm erhält höchstens 32."},
        {batch.c_str(), "input", "Der Out-Stream ist mit den Werten der Platzhalter 1100" + ofAStep, std::string(1100, 's')},
        {"C:\\no such folder\\tool.exe", "x", "Das Programm C:\\no such folder\\tool.exe wurde nicht gefunden."},
        {"SHELL", "\"" + dir.File("no such file.exe") + "\"", "Die Datei " + dir.File("no such file.exe") + " wurde nicht gefunden."},
        {"SHELL", extensionless, UnderWine() ? "Die Datei " + dir.File("tool") + " wurde nicht gefunden." : ""},
        {batch.c_str(), "second", ""},
    };
    std::string box = "Fehler bei der Menüausführung !\n";
    std::vector<std::vector<std::string>> expectedRuns;
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
        StepValues v;
        v.execute = steps[i].execute;
        v.param = steps[i].param.c_str();
        v.stream = steps[i].stream.empty() ? nullptr : steps[i].stream.c_str();
        WriteStep(1, int(i) + 1, v);
        if (!steps[i].why.empty())
            box += "\nSchritt " + std::to_string(i + 1) + " wurde nicht ausgeführt: " + steps[i].why;
        else
            expectedRuns.push_back({i + 1 == sizeof steps / sizeof steps[0] ? "second" : "x"});
    }
    std::sort(expectedRuns.begin(), expectedRuns.end());
    Run(1);
    SetEnvironmentVariableA("QW_TOOL_LONG", nullptr);
    // A shell step does not wait.
    EXPECT_TRUE(WaitFor([&] {
        std::vector<std::vector<std::string>> runs = Runs();
        for (std::vector<std::string> &run : runs)
            run.erase(std::remove_if(run.begin(), run.end(), [](const std::string &line) { return line.compare(0, 4, "arg=") != 0; }),
                      run.end());
        for (std::vector<std::string> &run : runs)
            for (std::string &line : run)
                line = line.substr(4);
        std::sort(runs.begin(), runs.end());
        return runs == expectedRuns;
    }));
    EXPECT_EQ(std::vector<std::string>({box}), boxes.texts);
    EXPECT_EQ(std::vector<std::string>({"Fehler"}), boxes.captions);

    // Without a menu key, or without a format, nothing runs and nothing is said.
    boxes = Boxes();
    RemoveLog();
    Run(6);
    m_doc.menuFormat.Empty();
    m_doc.OnRunToolMenu(ID_TOOL_MENU_FIRST);
    EXPECT_TRUE(Runs().empty());
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(ToolRun, AsksOnceBeforeTheFirstStepOfAModifiedText)
{
    const std::string path = dir.File("main.cpp");
    Open(path, "old\r\n");
    WriteLogStep(1, 1, "one");
    WriteLogStep(1, 2, "two");

    // Cancel: nothing runs, nothing is saved, no error.
    m_view->InsertTextZ("new ", 0, 0, 0);
    m_view->SetModified(1);
    boxes.answer = IDCANCEL;
    Run(1);
    EXPECT_EQ(0u, Runs().size());
    ASSERT_EQ(std::vector<std::string>({"Speichern"}), boxes.captions);
    EXPECT_EQ("Die Datei " + path + " wurde verändert !\nSoll sie gespeichert werden.", boxes.texts[0]);
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    EXPECT_EQ("old\r\n", bytes);

    // Yes: saved once before the first step, both steps run.
    boxes = Boxes();
    boxes.answer = IDYES;
    Run(1);
    EXPECT_EQ(2u, Runs().size());
    EXPECT_EQ(1u, boxes.texts.size());
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    EXPECT_EQ("new old\r\n", bytes);
}

TEST_F(ToolRun, ReloadsWhatTheToolWroteButKeepsUnsavedEdits)
{
    // The tool appends its log to the document's own file.
    const std::string path = dir.File("doc.txt");
    log = path;
    // Line ends as the helper writes them, so that the file loads as it is.
    Open(path, "first\n");
    const std::string program = ChildProgram();
    const std::string param = "log \"" + path + "\"";
    StepValues v;
    v.execute = program.c_str();
    v.param = param.c_str();
    v.noSave = 1;
    v.reload = 1;
    WriteStep(1, 1, v);

    m_view->MoveCursor(2, 0, false);
    Run(1);
    EXPECT_GT(m_view->CAnsiView::GetLineCount(), 2);
    int length = 0;
    EXPECT_STREQ("run", m_view->GetLineText(1, &length));
    EXPECT_EQ(CPoint(2, 0), m_view->GetCursorPos());

    // Edits that were not saved stay; the file keeps what the tool wrote.
    const int lines = m_view->CAnsiView::GetLineCount();
    m_view->InsertTextZ("edited ", 0, 0, 0);
    m_view->SetModified(1);
    Run(1);
    EXPECT_STREQ("edited first", m_view->GetLineText(0, &length));
    EXPECT_EQ(lines, m_view->CAnsiView::GetLineCount());
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_TRUE(boxes.texts.empty());
}

// Under Wine a Linux program given by its Unix path starts without handles
// of its process: the runner cannot wait for it.  It says so, reads the
// file that the program may still be writing not again, and counts the
// step as run; a step without reload only names the program.
TEST_F(ToolRun, AProgramThatCannotBeWaitedForIsNamedAndNothingIsReadAgain)
{
    if (!UnderWine())
        GTEST_SKIP() << "a Linux program starts from its Unix path only under Wine";
    const std::string path = dir.File("doc.txt");
    const struct {
        int reload;
        const char *said;
    } cases[] = {
        {1, "Auf das Programm Z:\\bin\\sh kann nicht gewartet werden. Die Datei wird nicht neu geladen."},
        {0, "Auf das Programm Z:\\bin\\sh kann nicht gewartet werden."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reload ? "with reload" : "without reload");
        Open(path, "first\r\n");
        // Changed behind the editor's back: a reload would show it.
        ASSERT_TRUE(WriteFileBytes(path, "second\r\n"));
        StepValues v;
        v.execute = "Z:\\bin\\sh";
        v.param = "-c \"exit 0\"";
        v.noSave = 1;
        v.reload = c.reload;
        WriteStep(1, 1, v);
        boxes = Boxes();
        Run(1);
        EXPECT_EQ(std::vector<std::string>({c.said}), boxes.texts);
        EXPECT_EQ(std::vector<std::string>({AfxGetApp()->m_pszAppName}), boxes.captions);
        int length = 0;
        EXPECT_STREQ("first", m_view->GetLineText(0, &length));
    }
}
