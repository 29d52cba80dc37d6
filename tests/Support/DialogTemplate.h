// Builds dialog templates in memory (classic DLGTEMPLATE or extended
// DLGTEMPLATEEX) for tests that run dialogs without a resource.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace qwtest {

class DialogTemplate {
public:
    // Standard control classes by their predefined atoms.
    enum Class : WORD { Button = 0x80, Edit = 0x81, Static = 0x82, ListBox = 0x83, ScrollBar = 0x84, ComboBox = 0x85 };

    DialogTemplate(const std::string &title, short cx, short cy, bool extended = false,
                   DWORD style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    // Adds a control; WS_CHILD | WS_VISIBLE are added to the style.
    void Add(Class cls, WORD id, const std::string &text, DWORD style, short x, short y, short cx, short cy);
    // The finished template (valid while this object lives and is unchanged).
    LPCDLGTEMPLATE Get();

private:
    struct Item {
        Class cls;
        WORD id;
        std::string text;
        DWORD style;
        short x, y, cx, cy;
    };
    std::string m_title;
    short m_cx, m_cy;
    bool m_extended;
    DWORD m_style;
    std::vector<Item> m_items;
    std::vector<WORD> m_data;
};

} // namespace qwtest
