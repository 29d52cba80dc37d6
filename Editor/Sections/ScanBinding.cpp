// CTextDoc: the binding of the format's scanner.  The document loads the
// library named by the format, binds one export, drives it through its
// request record and lists the text's sections for the section commands.
#include "Editor/Sections/ScanBinding.h"

#include "Editor/Doc/TextDoc.h"
#include "Editor/Messages/StatusPaneRequests.h"
#include "Editor/Sections/SectionListDialog.h"
#include "Editor/View/LineMargin.h"
#include "Editor/View/TextView.h"

#include "Framework/CmdUI.h"
#include "Framework/Dialog.h"
#include "Framework/WinApp.h"
#include "SysLib/RegKeys.h"

#include <cstring>

namespace {

// The view's line callback in the form the scanner calls it.
const char *__cdecl ScanViewLine(void *context, int32_t line, int32_t *length)
{
    return GetViewLineCallback(static_cast<CTextView *>(context), line, length);
}

bool IsAbsolutePath(const char *path)
{
    if (path[0] == '\\' || path[0] == '/')
        return true;
    return path[0] && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

// The scanner's status pane, shared by the process: the group value that
// made it (0 when there is none) and its width from the last query.
LRESULT g_paneGroup = 0;
int g_paneWidth = SCAN_PANE_DEFAULT_WIDTH;

HWND MainWindow()
{
    CWnd *main = AfxGetMainWnd();
    return main ? main->GetSafeHwnd() : nullptr;
}

void ReportScanFailure(CTextView &view, const CString &message)
{
    ::MessageBoxA(view.GetSafeHwnd(), message, "Fehler", MB_OK | MB_ICONSTOP);
}

} // namespace

std::string ScanBinding_LibraryPath(const char *dllName, const char *programFolder)
{
    if (IsAbsolutePath(dllName))
        return dllName;
    std::string path = programFolder;
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path += '\\';
    return path + dllName;
}

HMODULE ScanBinding_LoadLibrary(const char *dllName)
{
    char program[MAX_PATH];
    DWORD length = ::GetModuleFileNameA(nullptr, program, sizeof program);
    if (length == 0 || length >= sizeof program)
        return nullptr;
    char *slash = strrchr(program, '\\');
    *(slash ? slash : program) = 0;
    std::string path = ScanBinding_LibraryPath(dllName, program);
    // The library's own imports are searched from its folder first.
    return ::LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

int CompareSections(const CStringChain *list, int a, int b)
{
    int order = _stricmp(list->GetText(a), list->GetText(b));
    if (order)
        return order;
    int lineA = list->GetUserInt(a), lineB = list->GetUserInt(b);
    return lineA < lineB ? -1 : lineA > lineB;
}

int ScanBinding_NeighbourLine(const CStringChain &sections, int caretLine, bool next)
{
    int found = -1;
    for (int i = 0; i < sections.GetCount(); ++i) {
        int line = sections.GetUserInt(i);
        if (next ? line > caretLine && (found < 0 || line < found) : line < caretLine && line > found)
            found = line;
    }
    return found;
}

void __cdecl ScanChangedLineHook(CTextView *, INT_PTR user, int line)
{
    CTextDoc *doc = reinterpret_cast<CTextDoc *>(user);
    if (line < doc->firstChangedLine)
        doc->firstChangedLine = line;
}

void ScanBinding_ShowStatus(const char *text)
{
    HWND main = MainWindow();
    if (!main)
        return;
    if (!g_paneGroup) {
        const UINT id = SCAN_PANE_ID;
        const int width = g_paneWidth;
        StatusPaneList list = {&id, &width, 1};
        LRESULT group = StatusPanes_Send(main, STATUS_PANES_INSERT, reinterpret_cast<LPARAM>(&list));
        if (group == 0 || group == -1)
            return;
        g_paneGroup = group;
    }
    // The pane's index counted from the end is the group value's high half.
    StatusPaneRequest request = {(short)((g_paneGroup >> 16) & 0xFFFF), text, 1, -1, -1};
    StatusPanes_Send(main, STATUS_PANES_SET_TEXT, reinterpret_cast<LPARAM>(&request));
}

void ScanBinding_RemovePane()
{
    HWND main = MainWindow();
    if (g_paneGroup && main)
        StatusPanes_Send(main, STATUS_PANES_REMOVE, g_paneGroup);
    g_paneGroup = 0;
}

void __cdecl ScanCursorStatusHook(CTextView *view, INT_PTR user, int column, int line)
{
    CTextDoc *doc = reinterpret_cast<CTextDoc *>(user);
    ScanRequest &request = doc->request;
    const bool selection = view->GetSelectionMode() != 0;
    if (selection) {
        CPoint anchor = view->GetAnchor();
        request.column2 = anchor.x;
        request.line2 = anchor.y;
    }
    doc->InvalidateScanner(*view, SCAN_CAP_INVALIDATE_STATUS);
    char text[SCAN_STATUS_SIZE] = "";
    int32_t length = 0;
    request.buffer = text;
    request.bufferSize = SCAN_STATUS_SIZE;
    request.lineText = view->GetLineText(line, &length);
    request.lineLength = length;
    request.line = line;
    request.column = column;
    doc->CallScanner(selection ? SCAN_MODE_SELECTION : SCAN_MODE_STATUS);
    request.buffer = nullptr;
    text[SCAN_STATUS_SIZE - 1] = 0;
    ScanBinding_ShowStatus(text);
}

int __cdecl ScanAnnotateLineHook(CTextView *view, INT_PTR user, int line, char *text, int capacity, HICON *icon)
{
    CTextDoc *doc = reinterpret_cast<CTextDoc *>(user);
    doc->InvalidateScanner(*view, SCAN_CAP_INVALIDATE_ANNOTATE);
    ScanRequest &request = doc->request;
    int32_t length = 0;
    request.line = line;
    request.buffer = text;
    request.bufferSize = capacity;
    request.lineText = view->GetLineText(line, &length);
    request.lineLength = length;
    // A scanner that draws no icon leaves the field alone: it must not hand
    // back the view or an icon of another line.
    request.context = nullptr;
    int layout = doc->CallScanner(SCAN_MODE_ANNOTATE);
    *icon = static_cast<HICON>(request.context);
    request.buffer = nullptr;
    return layout;
}

CTextDoc::~CTextDoc()
{
    DetachScanner();
    if (module)
        ::FreeLibrary(module);
}

int CTextDoc::CallScanner(int mode)
{
    request.mode = mode;
    return entryPoint(&request);
}

void CTextDoc::ResetScannerBinding()
{
    capabilities = 0;
    firstChangedLine = 0;
    entryPoint = nullptr;
    boundExportName.Empty();
}

void CTextDoc::ClearScannerHooks(CTextView &view)
{
    view.ClearHook(VIEWHOOK_LINECOLORED);
    view.ClearHook(VIEWHOOK_CARETMOVED);
    view.ClearHook(VIEWHOOK_MARGIN);
    view.SetNumberMarginWidth(MARGIN_WIDTH_DEFAULT);
    ScanBinding_RemovePane();
}

void CTextDoc::SetScannerHooks(CTextView &view)
{
    INT_PTR self = reinterpret_cast<INT_PTR>(this);
    // Every list scanner gets the lowest changed line, so that the next
    // list reflects the edits whether or not it asked for tracking.
    if (capabilities & (SCAN_CAPS_TRACK | SCAN_CAP_LIST))
        view.SetHook(VIEWHOOK_LINECOLORED, reinterpret_cast<ViewHookProc>(ScanChangedLineHook), self);
    else
        view.ClearHook(VIEWHOOK_LINECOLORED);
    if (capabilities & SCAN_CAPS_ANNOTATE) {
        view.SetHook(VIEWHOOK_MARGIN, reinterpret_cast<ViewHookProc>(ScanAnnotateLineHook), self);
        view.SetNumberMarginWidth(request.lineLength);
    } else {
        view.ClearHook(VIEWHOOK_MARGIN);
        view.SetNumberMarginWidth(MARGIN_WIDTH_DEFAULT);
    }
    if (capabilities & SCAN_CAPS_STATUS)
        view.SetHook(VIEWHOOK_CARETMOVED, reinterpret_cast<ViewHookProc>(ScanCursorStatusHook), self);
    else
        view.ClearHook(VIEWHOOK_CARETMOVED);
    // The pane is made anew, with the width just asked for, on the next
    // caret move.
    ScanBinding_RemovePane();
}

void CTextDoc::LoadScannerValues(CTextView &view)
{
    CString dll, scan;
    int start = 0;
    const char *scheme = view.GetScheme().Name();
    AnsiViewSettings *settings = view.GetSettings();
    CRegKeys key;
    if (scheme && *scheme && settings && settings->registryPath &&
        key.Open(HKEY_LOCAL_MACHINE, settings->registryPath, 0) && key.OpenSubKey(scheme, true)) {
        key.QueryString(dll, "Dll");
        key.QueryString(scan, "DllScan");
        key.QueryDword(&start, "DllStart");
    }
    if (dll.IsEmpty()) {
        bindState = SCAN_BIND_NONE;
        return;
    }
    dllName = dll;
    exportName = scan;
    bindState = SCAN_BIND_CONFIGURED;
    if (start || capabilities)
        AttachScanner();
}

void CTextDoc::AttachScanner()
{
    CTextView *view = GetTextView();
    if (!view || dllName.IsEmpty())
        return;
    CWaitCursor wait;
    if (strcmp(dllName, loadedDllName) != 0 && module) {
        DetachScanner();
        ClearScannerHooks(*view);
        ::FreeLibrary(module);
        module = nullptr;
        loadedDllName.Empty();
        ResetScannerBinding();
        bindState = SCAN_BIND_NONE;
    }
    if (!module) {
        module = ScanBinding_LoadLibrary(dllName);
        if (!module) {
            loadedDllName.Empty();
            CString message;
            message.Format("Die DLL %s konnte nicht geladen werden !", (const char *)dllName);
            ReportScanFailure(*view, message);
            ClearScannerHooks(*view);
            return;
        }
        loadedDllName = dllName;
        entryPoint = nullptr;
    }
    char scheme[SCAN_SCHEME_SIZE];
    lstrcpynA(scheme, view->GetScheme().Name(), sizeof scheme);
    if (strcmp(exportName, boundExportName) != 0) {
        DetachScanner();
        entryPoint = reinterpret_cast<ScanProc>(reinterpret_cast<void *>(::GetProcAddress(module, exportName)));
        if (!entryPoint) {
            boundExportName.Empty();
            CString message;
            message.Format("Die Funktion \"%s\" konnte nicht aus der DLL %s geladen werden !",
                           (const char *)exportName, (const char *)dllName);
            ReportScanFailure(*view, message);
            ClearScannerHooks(*view);
            return;
        }
        request.buffer = scheme;
        request.bufferSize = SCAN_SCHEME_SIZE;
        request.lineLength = MARGIN_WIDTH_DEFAULT;
        request.context = view;
        request.getLine = ScanViewLine;
        capabilities = CallScanner(SCAN_MODE_QUERY);
        request.buffer = nullptr;
        g_paneWidth = request.bufferSize;
        boundExportName = exportName;
        bindState = SCAN_BIND_CONFIGURED;
        firstChangedLine = 0;
        SetScannerHooks(*view);
    }
    if (!entryPoint)
        return;
    if (bindState == SCAN_BIND_ATTACHED)
        DetachScanner();
    request.buffer = scheme;
    request.context = view;
    request.getLine = ScanViewLine;
    CallScanner(SCAN_MODE_ATTACH);
    request.buffer = nullptr;
    bindState = SCAN_BIND_ATTACHED;
}

void CTextDoc::DetachScanner()
{
    // Also without a view (the document outlives it on closing): the state
    // is freed before the library can be.
    if (bindState != SCAN_BIND_ATTACHED || !entryPoint)
        return;
    request.context = GetTextView();
    CallScanner(SCAN_MODE_DETACH);
    bindState = SCAN_BIND_CONFIGURED;
}

void CTextDoc::InvalidateScanner(CTextView &view, int capability)
{
    if (!(capabilities & capability))
        return;
    int32_t length = 0;
    request.line = firstChangedLine;
    request.lineText = view.GetLineText(firstChangedLine, &length);
    request.lineLength = length;
    request.context = &view;
    CallScanner(SCAN_MODE_INVALIDATE);
}

int CTextDoc::CollectSections(CTextView &view, CStringChain &sections, bool &cutShort)
{
    cutShort = false;
    InvalidateScanner(view, SCAN_CAP_INVALIDATE_LIST);
    if (!(capabilities & SCAN_CAP_LIST))
        return 0;
    char entry[SCAN_ENTRY_SIZE];
    request.line = firstChangedLine;
    request.buffer = entry;
    request.bufferSize = SCAN_ENTRY_SIZE;
    request.getLine = ScanViewLine;
    request.context = &view;
    const int lineCount = view.GetLineStore().GetCount();
    bool outOfMemory = false;
    int call = 0;
    for (; call < SCAN_LIST_CALLS_MAX; ++call) {
        entry[0] = 0;
        int result = CallScanner(call ? SCAN_MODE_NEXT : SCAN_MODE_FIRST);
        if (result == SCAN_RESULT_END)
            break;
        if (result != SCAN_RESULT_ENTRY)
            continue;
        // An entry outside the text cannot be gone to.
        int32_t line = request.foundLine;
        if (line < 0 || line >= lineCount)
            continue;
        entry[SCAN_ENTRY_SIZE - 1] = 0;
        // Every entry is kept: a list cut short would hide the later
        // sections from the list and from next and previous.
        if (sections.Insert(entry, -1, &line) < 0) {
            outOfMemory = true;
            break;
        }
    }
    request.buffer = nullptr;
    // A scan cut short by memory leaves the changed lines for the next one.
    if (outOfMemory)
        return -1;
    // The scanner did not say "end": sections may follow the listed ones.
    cutShort = call == SCAN_LIST_CALLS_MAX;
    firstChangedLine = lineCount;
    return sections.GetCount();
}

void CTextDoc::ScanSections(int kind)
{
    CTextView *view = GetTextView();
    if (!view)
        return;
    if (bindState != SCAN_BIND_ATTACHED)
        AttachScanner();
    if (!entryPoint || dllName.IsEmpty())
        return;
    CStringChain sections(sizeof(int32_t));
    POINT mouse = {0, 0};
    int count;
    bool cutShort;
    {
        CWaitCursor wait;
        ::GetCursorPos(&mouse);
        count = CollectSections(*view, sections, cutShort);
    }
    if (count < 0) {
        ReportScanFailure(*view, "Für die Liste der Abschnitte ist nicht genug Speicher frei.");
        return;
    }
    if (!count)
        return;
    sections.Sort(0, sections.GetCount(), CompareSections);
    if (kind == SCAN_SECTIONS_LIST) {
        ShowSectionList(*view, sections, cutShort, mouse);
        return;
    }
    CPoint caret = view->GetCursorPos();
    int line = ScanBinding_NeighbourLine(sections, caret.y, kind == SCAN_SECTIONS_NEXT);
    if (line >= 0)
        view->MoveCursor(caret.x, line, false);
}

void CTextDoc::ShowSectionList(CTextView &view, const CStringChain &sections, bool cutShort, POINT mouse)
{
    HWND focus = ::GetFocus();
    CSectionListDialog dialog(&view);
    dialog.sections = &sections;
    dialog.cutShort = cutShort;
    dialog.anchor = mouse;
    // The lines listed are those of the text the list was read from: a
    // text that replaces it under the list closes the list, and a text that
    // changed while it was open (another program's requests and keys are
    // answered meanwhile) leaves the caret where it is, as a box says.
    const unsigned changes = view.GetTextChangeCount();
    const bool chosen = CContentsDialogGuard::RunModal(this, dialog) == IDOK;
    if (chosen && view.GetTextChangeCount() != changes) {
        AfxMessageBox("Der Text wurde geändert, während die Abschnittsliste offen war. Der Cursor wurde nicht versetzt.",
                      MB_OK | MB_ICONEXCLAMATION);
    } else if (chosen && dialog.chosen >= 0 && dialog.chosen < sections.GetCount()) {
        int line = sections.GetUserInt(dialog.chosen);
        int top = line - view.GetPageSize().cy / 2;
        view.ScrollTo(0, top < 0 ? 0 : top);
        view.MoveCursor(0, line, false);
    }
    if (focus && ::IsWindow(focus))
        ::SetFocus(focus);
}

void CTextDoc::OnUpdateScanSectionList(CCmdUI *pCmdUI)
{
    pCmdUI->Enable(bindState != SCAN_BIND_NONE);
}
