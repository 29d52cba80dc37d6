// Spelling marks, the spell settings of the views, the explicit word mark
// and the caret-word highlight of the text view.
#include "Editor/View/TextView.h"

#include "Editor/Spell/Dictionary.h"
#include "Editor/Spell/SpellSettings.h"
#include "Editor/Spell/SpellWord.h"
#include "Editor/View/WordMarks.h"
#include "Editor/resource.h"

#include "Framework/CmdUI.h"
#include "TextLib/Utf.h"

#include <stdlib.h>
#include <string.h>

namespace {

const int kCountMax = 255;            // a line counts its misspelt words up to this
const int kVisibleMarkLines = 4;      // more lines with a mark repaint from the first on
// A line longer than this is checked only where it is shown (painted, or
// under the mouse for the context menu): checking a line of many megabytes
// whole would take seconds at every key and every recolouring.
const int kWholeLineCheckMax = 4096;
// How far a check of a shown part looks back for the start of its first
// word and for the sentence end before it.
const int kWordLookBack = 4 * (SPELL_WORD_MAX + 1);
const int kSentenceLookBack = 1024;

// The colour array of a line, made (filled with the line's colour) when the
// line has none; null when memory is short.
unsigned char *ColourArray(CLineStore &store, TextLine *line, unsigned char colour)
{
    if (unsigned char *own = store.LineColours(line))
        return own;
    size_t size = (static_cast<size_t>(line->length) + 15) & ~static_cast<size_t>(15);
    if (!size)
        size = 16;
    // Entry 0 comes zeroed: the system hands out the pages of a big block
    // as they are first touched, so a long line marked where it is shown
    // does not fill megabytes it never reads.
    unsigned char *made = static_cast<unsigned char *>(colour ? malloc(size) : calloc(size, 1));
    if (!made)
        return nullptr;
    if (colour)
        memset(made, colour, size);
    return store.SetLineColours(line, made) ? made : nullptr;
}

bool AnyUncheckedColour(const CSyntaxScheme &scheme, const unsigned char *colours, int from, int to)
{
    for (int i = from; i < to; ++i)
        if (!scheme.IsSpellColor(colours[i] & 0x7F))
            return true;
    return false;
}

bool ColourChanges(const unsigned char *colours, int from, int to)
{
    for (int i = from + 1; i < to; ++i)
        if ((colours[i] & 0x7F) != (colours[i - 1] & 0x7F))
            return true;
    return false;
}

// Sets or clears the mark bit on bytes [from, to); whether a bit changed.
bool SetMarkBits(unsigned char *colours, int from, int to, bool set)
{
    bool changed = false;
    for (int i = from; i < to; ++i) {
        unsigned char value = set ? (colours[i] | COLOR_MISSPELT) : (colours[i] & ~COLOR_MISSPELT);
        changed |= value != colours[i];
        colours[i] = value;
    }
    return changed;
}

// A line being marked: its record, its colour array (null until a word
// needs one) and what the marking changed.
struct LineMarking {
    CLineStore &store;
    const CSyntaxScheme &scheme;
    TextLine *record;
    unsigned char *own;
    unsigned char lineColour;
    unsigned flags; // the word check's flags, UTF-8 mode included
    bool changed;
    int count;      // misspelt words marked
};

// Checks the words that start in [at, end) and sets or clears their marks;
// `at` is a word's start or lies in the bytes before one, and `sentence` says
// whether the first word starts a sentence.
void MarkWords(LineMarking &m, int at, int end, int sentence)
{
    const int length = m.record->length;
    const char *text = m.record->text;
    while (at < end) {
        int skipped = SpellSkipNonWord(text + at, end - at, (int)m.flags, &sentence);
        if (m.own && skipped > 0) {
            m.changed |= SetMarkBits(m.own, at, at + skipped, false);
            if (ColourChanges(m.own, at, at + skipped))
                sentence = 1;
        }
        at += skipped;
        if (at >= end)
            break;
        char misspelt[SPELL_WORD_MAX + 1];
        const SpellSettings &settings = SpellSettings_Get();
        int taken = SpellCheckWord(settings.personal, settings.main, text + at, length - at,
                                   (int)(m.flags | (sentence ? SPELL_LOWER_FIRST : 0)), misspelt);
        if (taken < 1)
            taken = 1;
        if (at + taken > length)
            taken = length - at;
        sentence = 0;
        bool wrong = misspelt[0] != 0 && !SpellSettings_IsIgnored(misspelt);
        if (wrong && m.own && AnyUncheckedColour(m.scheme, m.own, at, at + taken))
            wrong = false;
        if (wrong) {
            m.own = ColourArray(m.store, m.record, m.lineColour);
            if (m.own) {
                m.changed |= SetMarkBits(m.own, at, at + taken, true);
                ++m.count;
            }
        } else if (m.own) {
            m.changed |= SetMarkBits(m.own, at, at + taken, false);
        }
        at += taken;
    }
}

// Whether a byte may belong to a word the word check reads (UTF-8 bytes all
// may; a double quote only where it stands for an umlaut).
bool MayBeWordByte(unsigned char c, unsigned flags)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80 ||
           (c == '"' && (flags & SPELL_QUOTE_UMLAUTS));
}

// The start of the word around byte `at` (looking back a word's length at
// most), and in `sentence` whether a sentence starts there: the line's
// start, a '.', ':' or ';' or a change of colour in the bytes before it.
int WordStartBefore(const char *text, const unsigned char *colours, int at, unsigned flags, int &sentence)
{
    const int wordLimit = at > kWordLookBack ? at - kWordLookBack : 0;
    while (at > wordLimit && MayBeWordByte((unsigned char)text[at - 1], flags))
        --at;
    sentence = 0;
    const int limit = at > kSentenceLookBack ? at - kSentenceLookBack : 0;
    for (int i = at; i > 0; --i) {
        const unsigned char c = (unsigned char)text[i - 1];
        if (MayBeWordByte(c, flags) || i <= limit)
            return at;
        // As in MarkWords, a colour change counts between two of the bytes
        // before the word.
        if (c == '.' || c == ':' || c == ';' || (colours && i < at && (colours[i - 1] & 0x7F) != (colours[i] & 0x7F)))
            break;
    }
    sentence = 1;
    return at;
}

} // namespace

namespace {

// The mark's text as UTF-8 of at most MARKWORD_TEXT_MAX bytes, cut at a
// character's start; its length.
int MarkTextUtf8(const void *text, unsigned flags, char *out)
{
    char converted[MARKWORD_TEXT_MAX + 8];
    int length = -1;
    if (flags & MARKWORD_LENGTH)
        length = (int)(flags >> 24);
    if (flags & MARKWORD_UTF16) {
        const wchar_t *wide = static_cast<const wchar_t *>(text);
        int units = length >= 0 ? length / 2 : (int)wcsnlen(wide, MARKWORD_SCAN_MAX / 2);
        length = Utf8_FromUtf16N(converted, wide, sizeof(converted), units);
    } else {
        const char *bytes = static_cast<const char *>(text);
        int n = length >= 0 ? length : (int)strnlen(bytes, MARKWORD_SCAN_MAX);
        if (flags & MARKWORD_UTF8) {
            n = n < (int)sizeof(converted) - 1 ? n : (int)sizeof(converted) - 1;
            memcpy(converted, bytes, n);
            length = n;
        } else {
            length = Utf8_FromLatin1N(converted, bytes, sizeof(converted), n);
        }
    }
    if (length > MARKWORD_TEXT_MAX) {
        length = MARKWORD_TEXT_MAX;
        while (length > 0 && (converted[length] & 0xC0) == 0x80)
            --length;
    }
    memcpy(out, converted, length);
    out[length] = 0;
    return length;
}

} // namespace

// ---------------------------------------------------------------------------
// Spell settings

unsigned CTextView::GetSpellFlags() { return SpellSettings_Get().flags; }

const char *CTextView::GetDictionaryName(int personal)
{
    return personal == 0 || personal == 1 ? SpellSettings_Get().Name(personal) : "";
}

CDictionary *CTextView::GetDictionary(int personal)
{
    return personal == 0 || personal == 1 ? SpellSettings_Get().Dictionary(personal) : nullptr;
}

unsigned CTextView::SetSpellFlags(unsigned value, unsigned mask)
{
    SpellSettings &settings = SpellSettings_Get();
    const unsigned next = (value & mask) | (settings.flags & ~mask);
    if (next == settings.flags)
        return next;
    settings.flags = next;
    ViewOptions |= VIEWOPT_CHANGED;
    if (next & SPELL_ON) {
        for (int personal = 0; personal < 2; ++personal)
            if (!settings.Dictionary(personal))
                settings.Dictionary(personal) = DictLoad(settings.Name(personal), nullptr, personal);
    }
    RecolorForSpelling();
    return next;
}

CDictionary *CTextView::LoadDictionary(const char *name, unsigned flags, unsigned mask, int personal)
{
    SpellSettings &settings = SpellSettings_Get();
    const unsigned before = settings.flags;
    settings.flags = (flags & mask) | (settings.flags & ~mask);
    char *stored = settings.Name(personal);
    const char *wanted = name ? name : "";
    if (strcmp(stored, wanted) != 0) {
        lstrcpynA(stored, wanted, SPELL_NAME_SIZE);
        ViewOptions |= VIEWOPT_CHANGED;
    }
    if (settings.flags != before)
        ViewOptions |= VIEWOPT_CHANGED;
    CDictionary *&slot = settings.Dictionary(personal);
    CDictionary *previous = slot;
    // A personal name of "*" means no personal list.
    if (personal && strcmp(stored, "*") == 0) {
        DictFree(slot);
        slot = nullptr;
    } else {
        slot = DictLoad(stored, slot, personal);
    }
    if (settings.flags != before || slot != previous)
        RecolorForSpelling();
    return slot;
}

void CTextView::OnSpellToggle() { SetSpellFlags(~SpellSettings_Get().flags, SPELL_ON); }

void CTextView::OnUpdateSpellToggle(CCmdUI *pCmdUI) { pCmdUI->SetCheck((GetSpellFlags() & SPELL_ON) != 0); }

// ---------------------------------------------------------------------------
// Spelling marks

bool CTextView::SpellChecking() const
{
    const SpellSettings &settings = SpellSettings_Get();
    return (settings.flags & SPELL_ON) && (settings.main || settings.personal) && !m_scheme.IsPlain();
}

int CTextView::SpellCheckLine(int line)
{
    if (line < 0 || line >= m_lines.GetCount())
        return 0;
    TextLine *record = m_lines.GetLineForUpdate(line);
    const bool checking = SpellChecking() && record->length <= kWholeLineCheckMax;
    // Every coloured line passes here: the line's own colour is looked up
    // only while checking.
    const unsigned char lineColour =
        checking ? static_cast<unsigned char>(ColourDefaultsOf(line).colour) : static_cast<unsigned char>(0);
    unsigned char *own = m_lines.LineColours(record);
    if (!checking || (!own && !m_scheme.IsSpellColor(lineColour))) {
        // Nothing to check: the colours were rebuilt without marks, and the
        // count goes with them.  A long line is marked where it is shown
        // (SpellCheckShown) and counts nothing.
        const bool changed = m_lines.MisspeltCount(record) != 0;
        m_lines.SetMisspeltCount(record, 0);
        return changed ? 1 : 0;
    }

    const unsigned checkFlags = (SpellSettings_Get().flags & 0xFF & ~SPELL_UTF8) | SPELL_UTF8;
    LineMarking marking = {m_lines, m_scheme, record, own, lineColour, checkFlags, false, 0};
    MarkWords(marking, 0, record->length, 1);
    const int newCount = marking.count < kCountMax ? marking.count : kCountMax;
    bool changed = marking.changed || m_lines.MisspeltCount(record) != newCount;
    // A count that cannot be kept is found changed again next time.
    m_lines.SetMisspeltCount(record, newCount);
    return changed ? 1 : 0;
}

int CTextView::SpellCheckBytes(int line, int from, int to)
{
    if (line < 0 || line >= m_lines.GetCount() || !SpellChecking())
        return 0;
    TextLine *record = m_lines.GetLineForUpdate(line);
    if (record->length <= kWholeLineCheckMax)
        return 0; // checked whole with its colours
    const unsigned char lineColour = static_cast<unsigned char>(ColourDefaultsOf(line).colour);
    unsigned char *own = m_lines.LineColours(record);
    if (!own && !m_scheme.IsSpellColor(lineColour))
        return 0;
    from = from < 0 ? 0 : (from > record->length ? record->length : from);
    to = to < from ? from : (to > record->length ? record->length : to);
    const unsigned checkFlags = (SpellSettings_Get().flags & 0xFF & ~SPELL_UTF8) | SPELL_UTF8;
    int sentence = 0;
    const int start = WordStartBefore(record->text, own, from, checkFlags, sentence);
    LineMarking marking = {m_lines, m_scheme, record, own, lineColour, checkFlags, false, 0};
    MarkWords(marking, start, to, sentence);
    return marking.changed ? 1 : 0;
}

void CTextView::SpellCheckShown(int line, int firstColumn, int columns)
{
    if (line < 0 || line >= m_lines.GetCount() || m_lines.GetLine(line)->length <= kWholeLineCheckMax)
        return;
    SpellCheckBytes(line, ColumnToOffset(line, firstColumn), ColumnToOffset(line, firstColumn + columns) + 1);
}

// ---------------------------------------------------------------------------
// Word marks

bool CTextView::MarkShownIn(const WordMark &mark, int line) const
{
    if (!mark.first || line < 0 || line >= m_lines.GetCount())
        return false;
    const LineMark painted = PaintedMark(mark);
    const TextLine *record = m_lines.GetLine(line);
    for (int at = 0; at + mark.length <= record->length; ++at)
        if (LineCells_MarkAt(painted, record->text, record->length, at))
            return true;
    return false;
}

LineMark CTextView::PaintedMark(const WordMark &mark)
{
    LineMark painted = {mark.first, mark.caseMask, mark.length, mark.wholeWord > 0, mark.text};
    return painted;
}

void CTextView::CollectMarkLines(const WordMark &mark, MarkLines &lines) const
{
    if (!mark.first)
        return;
    const int top = GetScrollOrigin().y;
    const int end = top + GetPageSize().cy + 1;
    for (int line = top; line < end && line < m_lines.GetCount(); ++line) {
        if (!MarkShownIn(mark, line))
            continue;
        if (lines.first < 0 || line < lines.first)
            lines.first = line;
        if (lines.count < kVisibleMarkLines)
            lines.lines[lines.count] = line;
        ++lines.count;
    }
}

int CTextView::SetWordMark(WordMark &mark, const void *text, unsigned flags)
{
    if (mark.wholeWord < 0)
        return 0;
    MarkLines before, after;
    CollectMarkLines(mark, before);

    mark.length = text ? MarkTextUtf8(text, flags, mark.text) : 0;
    mark.text[mark.length] = 0;
    mark.caseMask = (flags & MARKWORD_IGNORE_CASE) ? 0xDF : 0xFF;
    mark.wholeWord = (flags & MARKWORD_WHOLE_WORDS) ? 1 : 0;
    mark.first = mark.length > 0 ? static_cast<unsigned char>(mark.text[0] & mark.caseMask) : 0;

    CollectMarkLines(mark, after);
    if (m_hWnd) {
        for (const MarkLines *lines : {&before, &after}) {
            if (lines->count > kVisibleMarkLines)
                InvalidateFromLine(lines->first);
            else
                for (int i = 0; i < lines->count; ++i)
                    InvalidateLine(lines->lines[i]);
        }
        RepaintIfDirty();
    }
    return mark.length;
}

int CTextView::MarkWord(const void *text, unsigned flags) { return SetWordMark(m_wordMark, text, flags); }

int CTextView::MarkCaretWord(const void *text, unsigned flags) { return SetWordMark(m_caretMark, text, flags); }

// ---------------------------------------------------------------------------
// Caret-word highlight

void CTextView::OnCaretWordTick()
{
    if (m_caretWordCountdown == 0 || --m_caretWordCountdown != 0)
        return;
    const unsigned mode = ViewOptions & VIEWOPT_CARET_WORD_MODE;
    if (mode == CARETWORD_DISABLED)
        return;
    char word[MARKWORD_TEXT_MAX + 1];
    int length = mode ? CaretWordText(mode, word) : 0;
    if (length > 0) {
        if (!(m_caretMark.length == length && memcmp(m_caretMark.text, word, length) == 0))
            MarkCaretWord(word, MARKWORD_WHOLE_WORDS | MARKWORD_UTF8 | MARKWORD_LENGTH | ((unsigned)length << 24));
    } else if (m_caretMark.first) {
        MarkCaretWord("", MARKWORD_UTF8);
    }
}

int CTextView::CaretWordText(unsigned mode, char *word) const
{
    const int line = m_edit.GetCaretLine();
    if (line < 0 || line >= m_lines.GetCount())
        return 0;
    const int selection = m_edit.GetSelectionMode();
    int column = m_edit.GetCaretColumn();
    if (mode == CARETWORD_AT_CARET && selection != 0)
        return 0;
    if (mode == CARETWORD_SELECTED) {
        if (selection != 1)
            return 0;
        int startColumn = 0, startLine = 0;
        m_edit.GetSelectionStart(startColumn, startLine);
        int anchorColumn = 0, anchorLine = 0;
        m_edit.GetAnchor(anchorColumn, anchorLine);
        const int width = abs(anchorColumn - column);
        column = startColumn;
        const int p = ColumnToOffset(line, column);
        if (m_edit.ScanWord(line, p, false) != 0 || m_edit.ScanWord(line, p, true) != width)
            return 0;
    }
    const TextLine *record = m_lines.GetLine(line);
    if (column > CLineStore::DisplayWidth(record))
        return 0;
    const int p = ColumnToOffset(line, column);
    const int before = m_edit.ScanWord(line, p, false);
    const int after = m_edit.ScanWord(line, p, true);
    if (before + after == 0)
        return 0;
    const int start = ColumnToOffset(line, column - before);
    const int end = ColumnToOffset(line, column + after);
    const int length = end - start;
    // A word longer than a mark holds is not highlighted.
    if (length < 1 || length > MARKWORD_TEXT_MAX)
        return 0;
    memcpy(word, record->text + start, length);
    word[length] = 0;
    return length;
}
