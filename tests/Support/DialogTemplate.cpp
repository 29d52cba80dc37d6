/*
 * Lays out a dialog template as a sequence of 16-bit words in the order the Windows dialog
 * functions read it. Add only collects controls; Get writes the header, the optional font and then
 * each control. The classic and extended forms differ in field order and widths, so both branches
 * must be kept in step with their formats.
 */
#include "tests/Support/DialogTemplate.h"

namespace qwtest {

namespace {

// The low word goes first, as a DWORD lies in memory: 0x80C80000 becomes 0x0000, 0x80C8.
void PushDword(std::vector<WORD> &d, DWORD v)
{
    d.push_back(LOWORD(v));
    d.push_back(HIWORD(v));
}

// The length is converted without a terminator, which is added at the end; an empty text becomes a
// single 0 word.
void PushText(std::vector<WORD> &d, const std::string &text)
{
    int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), (int)text.size(), nullptr, 0);
    std::wstring wide(n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), (int)text.size(), &wide[0], n);
    for (wchar_t c : wide)
        d.push_back((WORD)c);
    d.push_back(0);
}

// Each control must start on a DWORD boundary: 13 words are filled up to 14, while 14 stay.
void AlignDword(std::vector<WORD> &d)
{
    if (d.size() % 2)
        d.push_back(0);
}

} // namespace

DialogTemplate::DialogTemplate(const std::string &title, short cx, short cy, bool extended, DWORD style)
    : m_title(title), m_cx(cx), m_cy(cy), m_extended(extended), m_style(style)
{
}

void DialogTemplate::Add(Class cls, WORD id, const std::string &text, DWORD style, short x, short y, short cx,
                         short cy)
{
    m_items.push_back(Item{cls, id, text, style | WS_CHILD | WS_VISIBLE, x, y, cx, cy});
}

// Rebuilds the buffer on each call, so a pointer from an earlier call must no longer be used.
LPCDLGTEMPLATE DialogTemplate::Get()
{
    std::vector<WORD> &d = m_data;
    d.clear();
    if (m_extended) {
        d.push_back(1);      // version
        // This value in the second word is how the system recognizes an extended template.
        d.push_back(0xFFFF); // signature
        PushDword(d, 0);     // help id
        PushDword(d, 0);     // extended style
        PushDword(d, m_style);
    } else {
        PushDword(d, m_style);
        PushDword(d, 0);
    }
    d.push_back((WORD)m_items.size());
    d.push_back(10);
    d.push_back(10);
    d.push_back((WORD)m_cx);
    d.push_back((WORD)m_cy);
    d.push_back(0); // no menu
    d.push_back(0); // standard dialog class
    PushText(d, m_title);
    // The font fields may only be present with DS_SETFONT; otherwise they would be read as the
    // first control.
    if (m_style & DS_SETFONT) {
        d.push_back(8); // point size
        if (m_extended) {
            d.push_back(FW_NORMAL);
            d.push_back(0); // italic, character set
        }
        PushText(d, "MS Shell Dlg");
    }
    for (const Item &item : m_items) {
        AlignDword(d);
        if (m_extended) {
            PushDword(d, 0); // help id
            PushDword(d, 0);
            PushDword(d, item.style);
        } else {
            PushDword(d, item.style);
            PushDword(d, 0);
        }
        d.push_back((WORD)item.x);
        d.push_back((WORD)item.y);
        d.push_back((WORD)item.cx);
        d.push_back((WORD)item.cy);
        if (m_extended)
            PushDword(d, item.id);
        else
            d.push_back(item.id);
        // Announces a predefined class atom in the next word instead of a class name.
        d.push_back(0xFFFF);
        d.push_back(item.cls);
        PushText(d, item.text);
        d.push_back(0); // no creation data
    }
    return (LPCDLGTEMPLATE)d.data();
}

} // namespace qwtest
