// CPathBarCombo: turns an editable combo box into a breadcrumb bar.  The
// current path is drawn as a row of sections, each followed by an arrow;
// a click on a section goes up to it, a click on an arrow drops down the
// sub-folders of that section (the first arrow lists the drives), and a
// click on the free area or Enter switches to the combo's edit field for
// typing a path.  One worker thread per bar reads the drop-down lists ahead
// of time, from the last section backwards; all bars and their workers
// share one lock (CPathBarLock).
#pragma once

#include "Controls/FolderList/FolderList.h"
#include "Framework/ComboBox.h"
#include "TextLib/StringChain.h"

#include <windows.h>
#include <uxtheme.h>

#include <atomic>

// Flags of Create (also read back from the combo's style on WM_STYLECHANGING).
constexpr unsigned PBF_DRAG = 0x1;
constexpr unsigned PBF_ACCEPTFILES = 0x2;
constexpr unsigned PBF_TYPEDLIST = 0x4;
constexpr unsigned PBF_HISTORY = 0x8;
constexpr unsigned PBF_EXISTING = 0x10;
constexpr unsigned PBF_TABPARENT = 0x40;
constexpr unsigned PBF_NONETWORK = 0x100;
constexpr unsigned PBF_TEXTMODE = 0x200;

// Forms of SetPath's second argument besides -1 and a plain length.
constexpr int PBSP_ASIS = 0x497B0000;
constexpr int PBSP_NETWORK = 0x497A0000;
constexpr int PBSP_FORM_MASK = 0x7FFF0000;
constexpr int PBSP_NETLEVEL = 0x4000;
constexpr int PBSP_ICON = 0x8000;
constexpr int PBSP_LENGTH_MASK = 0x3FFF;

// Notifications to the parent (a FolderTreeNotify record).
constexpr UINT PBN_PATHCHANGED = 0x1208;
constexpr UINT PBN_BEGINDRAG = 0x1209;

// Posted by the worker: wParam 1 started (lParam the record), 2 ended,
// 3 a list is ready (lParam the request word).
constexpr UINT WM_PATHBAR_LISTREADY = 0x3417;
constexpr WPARAM PBL_STARTED = 1;
constexpr WPARAM PBL_ENDED = 2;
constexpr WPARAM PBL_READY = 3;

// Context menu commands.
constexpr UINT PBC_COPY_PATH = 13336;
constexpr UINT PBC_COPY_SECTION = 13337;

constexpr int PB_PATH_SIZE = 260;
constexpr int PB_MAX_TYPED = 251;   // longest text SetPath makes absolute
constexpr int PB_MAX_SECTIONS = 32;
constexpr int PB_LISTS = PB_MAX_SECTIONS + 1;

// hotElement values besides element numbers.
constexpr int PBE_NONE = -1;
constexpr int PBE_ICON = 256;
constexpr int PBE_FREE = 257;
constexpr int PBE_BUTTON = 258;

// Kinds of a section list entry.
constexpr int PBK_FOLDER = 0;
constexpr int PBK_NETWORK = 1;
constexpr int PBK_NEXT_SECTION = 2;

// pathKind values.
constexpr int PBP_NETWORK_LEVEL = 0;
constexpr int PBP_FOLDER = 1;
constexpr int PBP_DRIVE = 2;
constexpr int PBP_MISSING = 3;

// The user data of a section list entry.
#pragma pack(push, 4)
struct PathBarEntry {
    int icon;
    short width;
    short kind;
};
#pragma pack(pop)

// The notification record (as the folder tree sends it).
struct FolderTreeNotify {
    NMHDR hdr;
    void *item;
    int flag;
    const char *path;
};

// The lock shared by all path bars and their workers.
class CPathBarLock {
public:
    static int Lock();
    static int Unlock();
};

class CPathBarCombo;

// The worker's record.  It lives on the heap and is shared by the bar and
// the worker through a reference count, so that neither touches it after
// the other has let go; `bar` is set and cleared under CPathBarLock and the
// worker posts to the bar's window only while it is set.
struct CPathBarWorker {
    CPathBarCombo *bar = nullptr;
    HWND window = nullptr;      // the combo the worker reports to
    HANDLE semaphore = nullptr;
    CFolderList list;
    int state = 0;              // 0 started, 1 attached, 2 stop requested, 3 ended
    int request = 0;            // 0 none, -1 stop
    int serving = 0;
    int lastDone = 0;
    std::atomic<int> refs{2};

    void Release();
};

enum PathBarWorkerState { PBW_STARTED = 0, PBW_ATTACHED = 1, PBW_STOPPING = 2, PBW_ENDED = 3 };

// Worker threads still running in the process (for orderly shutdown checks).
int PathBar_RunningWorkers();
// The small system icon of a path; `exists` gets whether it exists.
int PathBar_GetPathIcon(const char *path, bool *exists);
void PathBar_InitMetrics();

// The worker thread and the subclass procedures of the edit and the drop-down.
DWORD WINAPI PathBar_ThreadProc(void *record);
LRESULT CALLBACK PathBar_EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK PathBar_ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam);

class CPathBarCombo : public CComboBox {
public:
    CPathBarCombo();
    ~CPathBarCombo() override;

    // Turns the existing combo into a path bar; 1 or 0.
    int Create(unsigned flags, HWND combo);
    // Creates a new combo box (child of parent) and turns it into a bar.
    int CreateNew(unsigned flags, HWND parent, const RECT &rect, UINT id);
    // Places a new bar over a dialog item, which is hidden.
    int CreateOverItem(unsigned flags, HWND dialog, UINT itemId);

    int SetPath(const char *text, int lengthOrForm);
    int SetBreadcrumbMode(int on);
    int ApplyTypedPath(int cancel);
    int SetAcceptFiles(int on);
    int GoHistory(int forward);
    void Detach();
    int GoToSection(int section);
    int GetItemHeight() const;

    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT *result) override;
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override;

    // Read access for owners and tests.
    const char *GetPath() const { return path; }
    int GetSectionCount() const { return sectionCount; }
    int GetPathKind() const { return pathKind; }
    bool InTextMode() const { return textMode != 0; }
    bool IsDropOpen() const { return dropOpen != 0; }
    int GetOpenSection() const { return openSection; }
    HWND GetDropList() const { return dropList; }
    HWND GetEditWindow() const { return editWindow; }
    bool HasWorker() const { return worker != nullptr; }
    // The visual style the bar draws with; null in the classic look.
    HTHEME GetTheme() const { return theme; }
    // The section's text.
    int GetSectionText(int section, char *out, int size) const;
    // Whether the section's list was read for the current path.
    bool IsListReady(int section) const;
    // A copy of a section list's entry names, '|'-separated, taken under the lock.
    int GetListNames(int section, char *out, int size) const;
    int GetElementCount() const { return elementEnd; }
    int GetElementLeft(int element) const;

    // Drop-downs.
    void OpenDropDown(int section);
    void CloseDropDown();
    int ChooseListItem(int section, int item);
    void EnterTextMode();
    void LeaveTextMode();
    int ApplyEditText();

private:
    int SetFlags(unsigned flags);
    int CreateParts();
    int StartWorker();
    void StopWorker();
    void RequestList(int section);
    void UpdateDrives(DWORD mask);
    void UpdateScroll();
    void PlaceEdit();
    void LayoutSections(const char *newPath, int newLength);
    void PathChanged();
    void ClearElementsBeyondEnd();
    int HitTest(UINT message, WPARAM wParam, LPARAM lParam);
    int ElementAt(int x) const;
    void SetFocusElement(int element);
    void SendNotify(UINT code, int flag);
    void AddHistory();
    void AddTypedEntry();
    void CopyToClipboard(const char *text, int length);
    void RunMenuCommand(int command);
    void DragPath();
    void Paint(HDC dc);
    void PaintElement(HDC dc, int element, const RECT &rect);
    void OpenTheme();
    void CloseTheme();
    void PaintItemFace(HDC dc, RECT rect, int state);
    void PaintDropButton(HDC dc, RECT rect);
    void ShowDropList(int section);
    void DestroyDropDown();
    void ListReady(int request);
    int IconOfSectionName(int section) const;
    void OnKey(UINT key);
    int SectionOfRequest(int request) const { return (request >> 24) - 1; }
    int RequestOf(int section) const { return ((section + 1) << 24) | (pathSerial & 0xFFFFFF); }

    // Message handlers.
    LRESULT OnPaintMsg(WPARAM, LPARAM);
    LRESULT OnSizeMsg(WPARAM, LPARAM);
    LRESULT OnTimerMsg(WPARAM, LPARAM);
    LRESULT OnKeyDownMsg(WPARAM, LPARAM);
    LRESULT OnMouseMsg(WPARAM, LPARAM);
    LRESULT OnLButtonDownMsg(WPARAM, LPARAM);
    LRESULT OnLButtonUpMsg(WPARAM, LPARAM);
    LRESULT OnRButtonDownMsg(WPARAM, LPARAM);
    LRESULT OnMouseLeaveMsg(WPARAM, LPARAM);
    LRESULT OnDropFilesMsg(WPARAM, LPARAM);
    LRESULT OnDestroyMsg(WPARAM, LPARAM);
    LRESULT OnStyleChangingMsg(WPARAM, LPARAM);
    LRESULT OnSetTextMsg(WPARAM, LPARAM);
    LRESULT OnGetTextMsg(WPARAM, LPARAM);
    LRESULT OnGetTextLengthMsg(WPARAM, LPARAM);
    LRESULT OnSelectStringMsg(WPARAM, LPARAM);
    LRESULT OnSetCurSelMsg(WPARAM, LPARAM);
    LRESULT OnListReadyMsg(WPARAM, LPARAM);
    LRESULT OnThemeChangedMsg(WPARAM, LPARAM);
    void OnCloseUp();

    friend DWORD WINAPI PathBar_ThreadProc(void *record);
    friend LRESULT CALLBACK PathBar_EditProc(HWND, UINT, WPARAM, LPARAM);
    friend LRESULT CALLBACK PathBar_ListProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT ListKey(UINT message, WPARAM wParam, LPARAM lParam);
    void TypeAhead(unsigned char c);

    char path[PB_PATH_SIZE];
    char typedText[PB_PATH_SIZE];
    CStringChain sectionLists[PB_LISTS];
    int sectionTag[PB_LISTS];   // the request word that filled each list, -1 none
    short sectionLength[PB_LISTS];
    short dropWidth[PB_LISTS];
    short dropHeight[PB_LISTS];
    short elementPos[2 * PB_LISTS];
    unsigned char dropScroll[PB_LISTS];
    int sectionStart[PB_LISTS];
    int scrollX = 0;
    int firstVisible = 0;
    int elementEnd = 0;
    int hotElement = PBE_NONE;
    int focusElement = PBE_NONE;
    int sectionCount = 0;
    int pathIcon = -1;
    int pathKind = PBP_FOLDER;
    int chosenIcon = -1;
    HTHEME theme = nullptr;     // the combo's "Header" theme, null without visual styles
    HWND editWindow = nullptr;
    int barWidth = 0;
    int buttonLeft = 0;
    int buttonWidth = 16;
    int buttonState = 1;
    int clientWidth = 0;
    int clientHeight = 0;
    int lastFocus = PBE_NONE;
    int pendingTag = -1;
    int openSection = -1;
    int typedListLimit = 16;
    int pathSerial = 0;
    DWORD driveMask = 0;
    DWORD closeTick = 0;
    WNDPROC editProc = nullptr;
    WNDPROC listProc = nullptr;
    unsigned char hoverTimer = 0;
    unsigned char textMode = 0;
    unsigned char dropOpen = 0;
    unsigned char tabToParent = 0;
    unsigned char pressedOnIcon = 0;
    unsigned char existingOnly = 0;
    unsigned char dragEnabled = 0;
    unsigned char acceptFiles = 0;
    unsigned char breadcrumbMode = 1;
    unsigned char typedToList = 0;
    unsigned char historyOn = 0;
    unsigned char noNetwork = 0;
    unsigned char textPending = 0;
    unsigned char placeCount = 0;
    bool createdCombo = false;  // the bar made the combo itself (CreateNew)
    POINT mouseDown = {0, 0};
    HWND dropHost = nullptr;   // the popup frame of the drop-down
    HWND dropList = nullptr;
    CStringChain history;
    int historyIndex = -1;
    int historyLimit = 50;
    int menuSection = -1;
    CPathBarWorker *worker = nullptr;

    DECLARE_MESSAGE_MAP()
};
