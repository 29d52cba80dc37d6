// Owner-drawn menus with the toolbar's icons beside their commands, in a
// flat or a classic look (MenuMode).  The frame loads the images of its
// toolbar resources once and hands its menu messages here.
#pragma once

#include "Editor/Messages/RequestCodes.h"

#include <windows.h>
#include <commctrl.h>

#include <vector>

// One owner-drawn command item.  Its text is UTF-16: a tool menu's name
// may hold characters the code page lacks.
struct MenuItemRecord {
    wchar_t text[64];   // label, then optionally a TAB and the accelerator text
    int tabPos;         // index of the TAB, -1 without accelerator text
    short image;        // index into the image lists, -1 = no icon
    WORD height;
    WORD width;         // label column plus accelerator width
    WORD labelWidth;    // label column width, shared by the items of a popup
};

class CMenuIcons {
public:
    static constexpr int kMaxCommands = 512;
    static constexpr UINT kFirstRecent = 0xE110;  // recent-file commands
    static constexpr UINT kLastRecent = 0xE11F;

    CMenuIcons() = default;
    ~CMenuIcons();
    CMenuIcons(const CMenuIcons &) = delete;
    CMenuIcons &operator=(const CMenuIcons &) = delete;

    // Loads the toolbar resources (ids ended by 0, at most count) of the
    // module and makes the menu bar's items owner-drawn: 1 when at least
    // one image was loaded.
    int Load(HINSTANCE module, const UINT *ids, int count, HMENU menuBar);
    bool IsLoaded() const { return m_normal != nullptr; }
    // The image of a command for a label (-1: none; a label ending in a
    // non-breaking space gets none).
    int ImageOf(UINT id, const wchar_t *label) const;
    SIZE ImageSize() const { return m_image; }

    // After the framework's update of a popup: new items become owner-drawn.
    void OnInitMenuPopup(HMENU popup);
    // Menu items only; false for other items.
    bool Measure(MEASUREITEMSTRUCT *item, int menuMode) const;
    bool Draw(const DRAWITEMSTRUCT *item, int menuMode) const;
    // WM_MENUCHAR of a popup: the owner-drawn item whose label has the
    // mnemonic, as MNC_EXECUTE (MNC_IGNORE when none has it); the key is a
    // character of the code page.
    LRESULT MenuChar(HMENU popup, char key) const;
    // WM_MENUITEM_RELEASE: frees the record of an owner-drawn item.
    static LRESULT ReleaseItem(HMENU menu, UINT position);
    // The record behind an item's data, or null.
    static MenuItemRecord *RecordOf(ULONG_PTR data);

    // Sets the text (in the code page) of the owner-drawn item of the
    // command in the menu (and its nested popups); a text starting with a
    // TAB replaces only the accelerator text.  2 when the text changed (the
    // item is measured again and its popup gets the widest label column +
    // 16), 1 when it was the same, 0 when the command has no record.
    int SetItemText(HMENU menu, UINT id, const char *text);
    // The image of a command, -1 when it has none.
    int GetCommandImage(UINT id) const { return ImageOf(id, nullptr); }
    // Gives a loaded image to the command (-1: takes the command's images
    // away); the menu's items show it.  0 for an image that is not loaded.
    int SetCommandImage(HMENU menu, UINT id, int image);
    // Adds an icon (drawn at the image size), or a bitmap of the image size
    // with its mask colour, as a new image with its grey copy and gives it
    // to the command: the new image's index, -1 when it could not be added.
    int AddIcon(HMENU menu, HICON icon, UINT id);
    int AddBitmap(HMENU menu, HBITMAP bitmap, COLORREF mask, UINT id);

private:
    bool AddStrip(HINSTANCE module, UINT id);
    // Adds a bitmap's images to both lists (the grey list a tinted copy),
    // keeping them in step: the first new index, -1 on failure.
    int AddImages(HBITMAP bitmap, COLORREF mask);
    // Room for one more image (at most kMaxCommands).
    bool CanAddImage() const;
    // Makes the image the command's in the command-id list.
    void GiveImage(int image, UINT id);
    // Gives an added image to its command and shows it in the menu.
    int TakeImage(HMENU menu, int image, UINT id);
    // Every record of the menu and its nested popups takes its command's
    // image from the command-id list again.
    void RefreshImages(HMENU menu) const;
    // The label column width of an item text (label up to the TAB).
    int LabelColumn(const wchar_t *text) const;
    // Makes the items of a popup owner-drawn; queues submenus when given.
    // When it made new records, every record of the popup gets the widest
    // label column plus the margin.
    void PreparePopup(HMENU popup, std::vector<HMENU> *pending, int margin);
    MenuItemRecord *MakeRecord(const wchar_t *text, UINT id) const;
    int TextWidth(const wchar_t *text, int length) const;
    int ItemHeight() const;
    // The text an owner-drawn item shows: its record's or its recent-file slot's.
    const wchar_t *TextOf(ULONG_PTR data) const;

    HIMAGELIST m_normal = nullptr;
    HIMAGELIST m_grey = nullptr;
    SIZE m_image = {0, 0};
    std::vector<WORD> m_ids;
    HFONT m_font = nullptr;
    // Labels are measured in a memory DC of the screen's kind, made at the
    // first measure: fetching the screen's DC for each label (about 80 at
    // start) cost under Wine more than the measuring.
    mutable HDC m_measureDc = nullptr;
    wchar_t m_recent[16][64] = {};
};
