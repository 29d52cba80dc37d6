// CTextDoc: the format's tool menus in the "Extras" popup, the runner of
// their steps, and "Menüs bearbeiten".
#include "Editor/Doc/TextDoc.h"

#include "Editor/Formats/FormatList.h"
#include "Editor/Formats/FormatSelectDialog.h"
#include "Editor/Tools/MenuBarPopup.h"
#include "Editor/Tools/MenuEditDialog.h"
#include "Editor/Tools/ToolMessage.h"
#include "Editor/Tools/ToolMenu.h"
#include "Editor/Tools/ToolProgram.h"
#include "Editor/Tools/ToolText.h"
#include "Editor/View/TextView.h"
#include "Editor/resource.h"

#include "Framework/AnsiName.h"
#include "Framework/Dialog.h"
#include "Framework/FrameWnd.h"
#include "Framework/WinApp.h"
#include "SysLib/RegKeys.h"
#include "SysLib/StartProg.h"
#include "SysLib/SysFunctions.h"
#include "TextLib/Utf.h"

#include <shellapi.h>

ToolMessageBoxProc ToolMessageBox = ::MessageBoxA;

namespace {

// The popup stands before the last menu of the bar.
const int kExtrasPosition = -2;
// The stream text goes into a pipe that holds all of it, so that writing
// never waits for a program that does not read its input.
const DWORD kStdinPipeSize = TOOL_EXPANDED_MAX + 1;
const DWORD kStdinPipeTimeoutMs = 1000;
// ShellExecute results above this value mean success.
const INT_PTR kShellExecuteFailed = 32;

// A UTF-8 text for the error box, which shows the code page.
std::string InCodePage(const std::string &utf8)
{
    std::string ansi;
    AfxAnsiFromUtf8(utf8, ansi);
    return ansi;
}

HWND MessageOwner()
{
    CWnd *main = AfxGetMainWnd();
    return main ? main->m_hWnd : nullptr;
}

int ShowCommand(int show)
{
    switch (show) {
    case 0: return SW_HIDE;
    case 2: return SW_SHOWMAXIMIZED;
    case 3: return SW_MINIMIZE;
    case 4: return SW_SHOWNOACTIVATE;
    default: return SW_SHOWNORMAL;
    }
}

// One run of a tool menu: its steps in order on the document's file.
class ToolRun {
public:
    ToolRun(CTextDoc &doc, CTextView *view)
        : m_doc(doc), m_view(view), m_values(ToolPlaceholders_FromPath(doc.GetPathName())),
          m_utf8Values(ToolPlaceholders_InUtf8(m_values))
    {
    }

    // Runs the steps of the open menu key; false when a step failed.
    bool Run(CRegKeys &menu)
    {
        for (int number = 1; number <= TOOL_STEP_MAX && !m_cancelled; ++number) {
            ToolStep step;
            if (ToolStep_Read(menu, number, step))
                RunStep(number, step);
        }
        return m_success;
    }

    // Why steps failed, when the run knows it: lines for the error box.
    const CString &Reasons() const { return m_reasons; }

private:
    void RunStep(int number, const ToolStep &step)
    {
        // The parameters reach the program or the shell with every
        // character; a step whose program, folder or input would not is
        // not run.
        std::string program, dirText, streamText;
        if (!ToolStep_InCodePage(step, &program, &dirText, &streamText)) {
            Refuse(number, TOOL_CODE_PAGE_RULE);
            return;
        }
        std::vector<std::string> args;
        std::string stream;
        // A text that does not expand whole is not run cut.
        const ToolExpandResult expanded = ToolArgs_Expand(step.param.c_str(), m_utf8Values, CStartProg::kMaxArgs, args);
        if (!expanded) {
            Refuse(number, ToolExpand_Refusal(expanded, TOOL_TEXT_PARAMETERS).c_str());
            return;
        }
        const ToolExpandResult input = ToolText_Expand(streamText.c_str(), m_values, TOOL_EXPAND_ESCAPES, stream);
        if (!input) {
            Refuse(number, ToolExpand_Refusal(input, TOOL_TEXT_STREAM).c_str());
            return;
        }
        if (!SaveBefore(number, step))
            return;
        const std::string dir = ToolDir_Expand(dirText.c_str(), m_values);
        if (step.shell) {
            RunShell(number, step, args, dir);
            return;
        }
        if (RunProgram(number, step, program, args, dir, stream) && step.reload)
            Reload(number);
    }

    // The step is not run; the error box says why.
    void Refuse(int number, const char *why)
    {
        CString reason;
        reason.Format("\nSchritt %i wurde nicht ausgeführt: %s", number, why);
        m_reasons += reason;
        m_success = false;
    }

    // The step ran, but did not do all it should; the error box says what.
    void Fail(int number, const char *what)
    {
        CString reason;
        reason.Format("\nSchritt %i: %s", number, what);
        m_reasons += reason;
        m_success = false;
    }

    // Whether a batch file that the step starts gets its arguments exactly:
    // otherwise the step is refused.
    bool BatchTakes(int number, const std::string &program, const std::vector<std::string> &args,
                    StartProgInterpreter interpreter)
    {
        const std::string refusal = ToolProgram_BatchRefusal(program, args, interpreter);
        if (refusal.empty())
            return true;
        Refuse(number, refusal.c_str());
        return false;
    }

    // The save before a step; false when the run ends here.
    bool SaveBefore(int number, const ToolStep &step)
    {
        if (step.noSave || m_answered || !m_doc.IsModified())
            return true;
        if (!step.save) {
            CString question;
            question.Format("Die Datei %s wurde verändert !\nSoll sie gespeichert werden.",
                            static_cast<const char *>(m_doc.GetPathName()));
            const int answer =
                ToolMessageBox(MessageOwner(), question, "Speichern", MB_YESNOCANCEL | MB_ICONQUESTION);
            if (answer == IDCANCEL) {
                m_cancelled = true;
                return false;
            }
            m_answered = true;
            if (answer == IDNO)
                return true;
        }
        // A tool must not work on the old file when the save failed.
        if (!m_doc.DoFileSave()) {
            Refuse(number, "Der Text wurde nicht gespeichert; die weiteren Schritte laufen nicht.");
            m_cancelled = true;
            return false;
        }
        return true;
    }

    // The shell takes the file and its parameters (UTF-8 here) in UTF-16,
    // every character as written.  What it runs as a batch file (the file
    // itself, a shortcut's target, a URL's file) goes to the interpreter
    // that the system starts with the user's settings, and where that is
    // not known, the parameters may reach the interpreter unquoted.
    void RunShell(int number, const ToolStep &step, const std::vector<std::string> &args, const std::string &dir)
    {
        const std::string verb = step.execute.empty() || _stricmp(step.execute.c_str(), TOOL_SHELL) == 0
                                     ? std::string(TOOL_SHELL_VERB_DEFAULT)
                                     : step.execute;
        const std::string file = args.empty() ? std::string() : args[0];
        const int paramCount = static_cast<int>(args.size()) - 1;
        const ToolShellTarget target = ToolProgram_ShellTarget(file, dir);
        if (target.runs == TOOL_SHELL_RUNS_BATCH) {
            // The interpreter gets the batch file's path as its first word.
            std::vector<std::string> checked = args;
            checked[0] = AfxUtf8FromAnsi(target.batch);
            if (!BatchTakes(number, checked[0], checked, PROG_INTERPRETER_SYSTEM))
                return;
        } else if (target.runs == TOOL_SHELL_RUNS_UNKNOWN && paramCount > 0) {
            const std::string refusal = ToolProgram_UnquotedRefusal(&args[1], paramCount, 2, target.why);
            if (!refusal.empty()) {
                Refuse(number, refusal.c_str());
                return;
            }
        }
        const std::wstring parameters = Utf8_ToUtf16String(
            paramCount > 0
                ? ToolProgram_ShellParameters(target.runs == TOOL_SHELL_RUNS_BATCH, &args[1], paramCount)
                : std::string());
        const std::wstring folder = AfxWideFromAnsi(dir);
        HINSTANCE result = ShellExecuteW(nullptr, Utf8_ToUtf16String(verb).c_str(), Utf8_ToUtf16String(file).c_str(),
                                         parameters.empty() ? nullptr : parameters.c_str(),
                                         folder.empty() ? nullptr : folder.c_str(), ShowCommand(step.show));
        const INT_PTR code = reinterpret_cast<INT_PTR>(result);
        if (code <= kShellExecuteFailed)
            Refuse(number, ToolProgram_ShellFailure(code, InCodePage(file)).c_str());
    }

    // Starts the program (and waits for it unless "NoWait"); true when it
    // ran and was waited for.
    bool RunProgram(int number, const ToolStep &step, const std::string &text, const std::vector<std::string> &args,
                    const std::string &dir, const std::string &stream)
    {
        m_runner.Reset(true);
        const std::string program = ToolProgram_Resolve(text.c_str());
        if (program.empty()) {
            Refuse(number, ToolProgram_StartFailure(ERROR_FILE_NOT_FOUND, text).c_str());
            return false;
        }
        if (ToolProgram_IsBatchFile(program.c_str()) && !BatchTakes(number, program, args, PROG_INTERPRETER_OWN))
            return false;
        m_runner.SetUtf8Args(true);
        m_runner.SetProgram(("?" + program).c_str());
        for (const std::string &arg : args)
            m_runner.AddArg(arg.c_str(), static_cast<int>(arg.size()));
        if (!dir.empty())
            m_runner.SetDirectory(dir.c_str());
        m_runner.SetShowWindow(ShowCommand(step.show));
        Sys_Wow64Redirection(1);
        const bool started = stream.empty() ? Start(number, program) : StartWithStream(number, program, stream);
        Sys_Wow64Redirection(0);
        if (!started || step.noWait || !WaitedFor(program, step))
            return false;
        TakeBackTheKeys();
        return true;
    }

    // The program that ended had the keys: its own window, or the console
    // window the system opened for a command.  A window that closes hands
    // the activation on, but a console window that goes with its process
    // leaves no window active, and what the step shows next (the warning
    // about the file read again) would get no keys.  The editor was the
    // window the step was started in: it is the active one again at once,
    // and once it takes its queue again the frame, or the box the step
    // shows by then, takes the activation and the keys back itself.
    void TakeBackTheKeys()
    {
        CWnd *main = AfxGetMainWnd();
        if (!main)
            return;
        ::SetForegroundWindow(main->m_hWnd);
        if (main->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            static_cast<CFrameWnd *>(main)->ReclaimKeys();
    }

    bool Start(int number, const std::string &program)
    {
        if (!m_runner.StartF(0, nullptr)) {
            Refuse(number, ToolProgram_StartFailure(GetLastError(), program).c_str());
            return false;
        }
        return true;
    }

    bool StartWithStream(int number, const std::string &program, const std::string &stream)
    {
        HANDLE input = nullptr;
        if (!m_runner.PipeStdin(&input, kStdinPipeSize, nullptr, kStdinPipeTimeoutMs)) {
            Refuse(number, "Für den Out-Stream wurde keine Verbindung zum Programm angelegt.");
            return false;
        }
        if (!Start(number, program))
            return false;
        DWORD written = 0;
        const DWORD size = static_cast<DWORD>(stream.size());
        const bool wrote = WriteFile(input, stream.data(), size, &written, nullptr) && written == size;
        m_runner.CloseStreams(1);
        if (!wrote) {
            Fail(number, "Der Out-Stream hat das Programm nicht ganz erreicht.");
            return false;
        }
        return true;
    }

    // Waits for the started program to end.  A program the editor holds no
    // handle of (under Wine, a Linux program given by its Unix path) may
    // still be at work on the file: the step does not count as finished,
    // nothing is read again, and the user is told.
    bool WaitedFor(const std::string &program, const ToolStep &step)
    {
        if (ProgramEnded())
            return true;
        CString text;
        text.Format("Auf das Programm %s kann nicht gewartet werden.%s", program.c_str(),
                    step.reload ? " Die Datei wird nicht neu geladen." : "");
        ToolMessageBox(MessageOwner(), text, AfxGetApp()->m_pszAppName, MB_OK | MB_ICONWARNING);
        return false;
    }

    // Waits for the started program's end; false when it cannot be waited
    // for.  Meanwhile the editor answers what other programs send it (an
    // open request is answered 0 at once: the run holds the text) and runs
    // nothing of its own: no posted message, input, timer or command (a
    // command sent waits for the run's end), no close and no end of the
    // session.
    bool ProgramEnded()
    {
        const CProgramWait waiting;
        return m_runner.WaitExitAnsweringSent(INFINITE);
    }

    // Reads the file the tool may have changed.  A text with edits that were
    // not saved (the save was declined or not asked) keeps them; so does an
    // untitled text, which has no file.
    void Reload(int number)
    {
        const CString path = m_doc.GetPathName();
        if (!m_view || path.IsEmpty() || m_doc.IsModified())
            return;
        const CPoint caret = m_view->GetCursorPos();
        const CPoint scroll = m_view->GetScrollOrigin();
        if (!m_doc.OnOpenDocument(path)) {
            Fail(number, "Die Datei wurde nicht neu geladen.");
            return;
        }
        m_view->ScrollToPt(scroll);
        m_view->MoveCursorPt(caret, false);
    }

    CTextDoc &m_doc;
    CTextView *m_view;
    ToolPlaceholders m_values;     // in the code page
    ToolPlaceholders m_utf8Values; // the same in UTF-8, for the parameters
    CStartProg m_runner;
    CString m_reasons;
    bool m_success = true;
    bool m_answered = false;  // the save question was answered in this run
    bool m_cancelled = false; // the run ends
};

} // namespace

int CTextDoc::LoadFormatMenu(const char *format)
{
    extrasLoaded = 0;
    menuFormat.Empty();
    UpdateExtrasMenu();
    CRegKeys keys;
    if (!ToolMenu_OpenMenus(keys, format, false))
        return 0;
    menuFormat = format;
    if (!ExtrasMenu.GetSafeHmenu())
        ExtrasMenu.CreatePopupMenu();
    while (ExtrasMenu.GetMenuItemCount() > 0)
        ExtrasMenu.DeleteMenu(0, MF_BYPOSITION);
    for (int number = 1; number <= TOOL_MENU_MAX; ++number) {
        if (!keys.OpenSubKey(ToolMenu_KeyName(number).c_str(), true))
            continue;
        // The name is shown in UTF-16, with every character it was written with.
        std::string utf8;
        std::wstring name;
        if (ToolMenu_QueryText(keys, "Name", utf8)) {
            name = Utf8_ToUtf16String(utf8);
        } else {
            CString fallback;
            fallback.Format("Menü %i", number);
            name = AfxWideFromAnsi(static_cast<const char *>(fallback));
        }
        if (name.size() > static_cast<size_t>(TOOL_NAME_MAX))
            name.resize(Utf16_SequenceLength(&name[TOOL_NAME_MAX - 1]) == 2 ? TOOL_NAME_MAX - 1 : TOOL_NAME_MAX);
        if (_wcsicmp(name.c_str(), L"SEPARATOR") == 0)
            ExtrasMenu.AppendMenu(MF_SEPARATOR);
        else
            ::AppendMenuW(ExtrasMenu.GetSafeHmenu(), MF_STRING, ID_TOOL_MENU_FIRST + number - 1, name.c_str());
        if (!keys.CloseKey())
            break;
    }
    extrasLoaded = 1;
    UpdateExtrasMenu();
    return 1;
}

int CTextDoc::UpdateExtrasMenu()
{
    if (!extrasLoaded && !extrasInserted)
        return 0;
    if (extrasLoaded && extrasInserted)
        return 1;
    CWnd *main = AfxGetMainWnd();
    if (!main || !::GetMenu(main->m_hWnd))
        return 0;
    if (extrasInserted) {
        RemoveMenuBarPopup(ID_EXTRAS_POPUP);
        extrasInserted = 0;
    }
    if (extrasLoaded && InsertMenuBarPopup(ID_EXTRAS_POPUP, ExtrasMenu, "Extras", kExtrasPosition))
        extrasInserted = 1;
    return extrasInserted;
}

void CTextDoc::OnRunToolMenu(UINT id)
{
    if (menuFormat.IsEmpty())
        return;
    CRegKeys menu;
    const int number = static_cast<int>(id) - ID_TOOL_MENU_FIRST + 1;
    if (!ToolMenu_OpenMenus(menu, menuFormat, false) || !menu.OpenSubKey(ToolMenu_KeyName(number).c_str(), true))
        return;
    // The run holds the text's path from its start, asks whether to save
    // the text and may read the file again: another text loaded during one
    // of its boxes would be saved or worked on in its place, and a command
    // run in one of its boxes or during a step would change, save or close
    // the text under it (the commands wait for the run's end).
    const BusyScope busy(textBusy);
    const CTaskScope task;
    ToolRun run(*this, GetTextView());
    if (run.Run(menu))
        return;
    CString text = "Fehler bei der Menüausführung !";
    if (!run.Reasons().IsEmpty())
        text += "\n" + run.Reasons();
    ToolMessageBox(MessageOwner(), text, "Fehler", MB_OK);
}

void CTextDoc::OnEditMenus()
{
    CMenuEditDialog editor(nullptr);
    CFormatSelectDialog formats(nullptr);
    formats.path = GetPathName();
    if (RunOnText(formats) != IDOK)
        return;
    editor.format = formats.chosenFormat;
    // The editor holds menus, not the text, and stays open when another
    // text comes in: closing it would drop the menu being edited.
    const CContentsDialogGuard textWatch(this, nullptr);
    editor.DoModal();
    // The edited format's menus go to the text they were chosen for; a text
    // that came in meanwhile gets its own format's menus, as they are now.
    if (textWatch.ContentsGone())
        LoadFormatMenu(schemeOwn ? schemeFormat.GetString() : FORMAT_STANDARD);
    else if (!LoadFormatMenu(editor.format))
        LoadFormatMenu(FORMAT_STANDARD);
}
