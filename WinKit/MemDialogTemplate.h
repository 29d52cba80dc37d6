// Builds extended dialog templates (DLGTEMPLATEEX) in memory, for dialogs
// that are laid out in code rather than in the resources.
#pragma once

#include <windows.h>

#include <vector>

class CMemDialogTemplate {
public:
    // Predefined control classes by their atoms.
    enum ControlClass : WORD { Button = 0x80, Edit = 0x81, Static = 0x82, ListBox = 0x83, ScrollBar = 0x84, ComboBox = 0x85 };

    // Caption and font are windows-1252 text; the size is in dialog units.
    CMemDialogTemplate(const char *caption, DWORD style, short cx, short cy, const char *fontFace,
                       WORD pointSize);
    // Adds a control; WS_CHILD and WS_VISIBLE are added to the style.
    void Add(ControlClass cls, WORD id, const char *text, DWORD style, short x, short y, short cx, short cy,
             DWORD exStyle = 0)
    {
        AddItem(cls, id, text, style | WS_VISIBLE, x, y, cx, cy, exStyle);
    }
    // Adds a control that is visible only when its style says so; WS_CHILD is
    // added to the style.
    void AddItem(ControlClass cls, WORD id, const char *text, DWORD style, short x, short y, short cx, short cy,
                 DWORD exStyle = 0);
    // The finished template, valid while this object lives and is unchanged.
    LPCDLGTEMPLATE Get() const { return (LPCDLGTEMPLATE)m_data.data(); }

private:
    void PutWord(WORD value) { m_data.push_back(value); }
    void PutDword(DWORD value);
    void PutText(const char *text);
    void AlignDword();

    std::vector<WORD> m_data;
};
