// The settings all text views share and their registry values below the
// user's key of the view's settings name: the option word "Flags", the tab
// width "Tabualtor" (the stored name is spelt so), the find history "Find",
// the text memories "Copy0" to "Copy9" and the spell settings "DicFlags",
// "DicName" and "DicPersName".  Also the colour dialog started from the view
// and the caret-word switch.
#include "Editor/View/TextView.h"

#include "Editor/Spell/SpellSettings.h"

#include "SysLib/RegKeys.h"

#include <cstring>

namespace {

const int kDefaultTabWidth = 4;
const int kMaxTabWidth = 32;

// The values of the main and the personal dictionary's names.
const char *const kDictionaryValues[2] = {"DicName", "DicPersName"};

// Option bits a stored word never changes: the changed bit and the two bits
// by which the running views announce their word highlights.
const unsigned kRuntimeOptions = VIEWOPT_CHANGED | VIEWOPT_WORD_MARKS | VIEWOPT_CARET_WORD;

// A DWORD value; false (leaving `value`) when it is missing or stored as
// another type or size.
bool ReadDword(CRegKeys &key, const char *name, unsigned &value)
{
    unsigned read = 0;
    if (!key.QueryDword(&read, name) || key.GetValueType() != REG_DWORD || key.GetValueSize() != sizeof read)
        return false;
    value = read;
    return true;
}

// A string value of at most SPELL_NAME_SIZE bytes; empty when it is
// missing, longer or of another type.
void ReadName(CRegKeys &key, const char *name, char *buffer)
{
    char read[SPELL_NAME_SIZE] = "";
    if (!key.QueryStringBuf(read, sizeof read, name) || key.GetValueType() != REG_SZ)
        read[0] = 0;
    memcpy(buffer, read, sizeof read);
    buffer[SPELL_NAME_SIZE - 1] = 0;
}

} // namespace

bool CTextView::ViewKeyPath(const char *name, char *buffer, int capacity) const
{
    return name ? BuildRegistryPath(buffer, capacity, name) > 0 : SettingsKeyPath(buffer, capacity);
}

int CTextView::LoadSettings(const char *name)
{
    CAnsiView::LoadSettings(nullptr, 1);
    CAnsiView::LoadSettings(nullptr, 0);
    char path[1024];
    CRegKeys key;
    if (!ViewKeyPath(name, path, sizeof(path)) || !key.Open(HKEY_CURRENT_USER, path, 0))
        return 0;

    unsigned stored = 0;
    if (ReadDword(key, "Flags", stored)) {
        unsigned kept = kRuntimeOptions;
        if (!(ViewOptions & VIEWOPT_CARET_WORD))
            kept |= VIEWOPT_CARET_WORD_MODE;
        ViewOptions = (stored & ~kept) | (ViewOptions & kept);
    }
    unsigned tabWidth = 0;
    if (ReadDword(key, "Tabualtor", tabWidth))
        SetTabWidth(tabWidth >= 1 && tabWidth <= (unsigned)kMaxTabWidth ? (int)tabWidth : kDefaultTabWidth);
    // A history that is there already stays; a "Find" of another type is
    // no history.
    if (m_findHistory.IsEmpty() && key.QueryValueInfo("Find") >= 0 && key.GetValueType() == REG_MULTI_SZ)
        m_findHistory.Load(key);
    ApplyOptionsToAll(); // the word-stop tables follow the loaded word
    m_memories.Load(key);
    SpellSettings &spell = SpellSettings_Get();
    unsigned spellFlags = spell.flags;
    ReadDword(key, "DicFlags", spellFlags);
    char names[2][SPELL_NAME_SIZE];
    for (int which = 0; which < 2; ++which)
        ReadName(key, kDictionaryValues[which], names[which]);
    // The word lists load under the stored names (an empty name: the
    // default dictionary).
    for (int which = 0; which < 2; ++which)
        LoadDictionary(names[which], spellFlags, ~0u, which);
    SetMarginWidth((ViewOptions & VIEWOPT_LINE_NUMBERS) ? m_numberMarginWidth : 0);
    ViewOptions &= ~VIEWOPT_CHANGED;
    return 1;
}

int CTextView::SaveSettings(const char *name)
{
    char path[1024];
    CRegKeys key;
    if (!ViewKeyPath(name, path, sizeof(path)) || !key.Open(HKEY_CURRENT_USER, path, REGKEYS_MODE_CREATE))
        return 0;
    bool written = key.SetDword(ViewOptions & ~VIEWOPT_CHANGED, "Flags");
    written = key.SetDword((DWORD)GetTabWidth(), "Tabualtor") && written;
    SpellSettings &spell = SpellSettings_Get();
    written = key.SetDword(spell.flags, "DicFlags") && written;
    for (int which = 0; which < 2; ++which)
        written = key.SetString(spell.Name(which), kDictionaryValues[which]) && written;
    if (!m_findHistory.IsEmpty())
        written = m_findHistory.Save(key) && written;
    written = m_memories.Save(key) && written;
    return written ? 1 : 0;
}

int CTextView::CaretColorEntry() const
{
    if (m_caretLine < 0 || m_caretLine >= m_lines.GetCount())
        return 0;
    int length = 0;
    m_lines.GetLineText(m_caretLine, &length);
    int offset = ColumnToOffset(m_caretLine, m_caretColumn);
    if (offset >= length)
        offset = length - 1;
    // An empty line reads the colour it would have: its region's, or the
    // plain colouring's first column.
    if (offset < 0)
        offset = 0;
    return GetColorAt(offset, m_caretLine) & ~COLOR_MISSPELT;
}

INT_PTR CTextView::EditColors()
{
    const unsigned char *offered = m_scheme.Name()[0] ? m_scheme.UsedColors() : nullptr;
    return RunColorDialog(CaretColorEntry(), offered);
}

void CTextView::ToggleCaretWord()
{
    const unsigned mode = ViewOptions & VIEWOPT_CARET_WORD_MODE;
    if (m_caretWordDisabled || mode == VIEWOPT_CARET_WORD_MODE)
        return;
    const unsigned mask = VIEWOPT_CARET_WORD_MODE | VIEWOPT_CARET_WORD_KEPT;
    if (mode) {
        SetOptions(mode << 2, mask);
        return;
    }
    unsigned kept = (ViewOptions & VIEWOPT_CARET_WORD_KEPT) >> 2;
    if (!kept)
        kept = 0x100000;
    SetOptions(kept | (ViewOptions & VIEWOPT_CARET_WORD_KEPT), mask);
}
