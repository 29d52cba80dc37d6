// The text view's scheme and its colouring.  Lines are coloured when their
// colours are needed (painted, printed, exported, read), not before: the
// colouring state at each line's end is known from the top down to a
// watermark, and colour arrays and spelling marks are kept for one span of
// lines around what was last shown, so that their memory does not grow with
// the text.  An edit recolours from the changed lines while the state
// changes, through the kept span; below it the watermark drops and the
// state is carried on again when a line further down is needed.  Until the
// watermark reaches the text's end, a view with a window carries it down in
// the background, in slices of a few milliseconds on a timer (whose ticks
// come only when no input waits), so that a far jump finds the states known
// and does not keep the window from answering.  The timer goes with the
// window, and the view with it.
#include "Editor/Syntax/SyntaxColoring.h"

#include "Editor/View/AnsiViewSettings.h"
#include "Editor/Syntax/ColorTable.h"
#include "Editor/Edit/LineStore.h"
#include "Editor/Syntax/SyntaxScheme.h"
#include "Editor/View/TextView.h"

#include <algorithm>

namespace {

// The fewest lines whose colours are kept, and how many pages of the view
// they cover at least.
const int kColouredLinesMin = 1024;
const int kColouredPages = 4;

// A background slice carries the states on in steps of this many lines
// (under a millisecond of C) and ends after the first step that reaches the
// slice's time, or finds keys or clicks waiting: typing into a big text
// that is still being coloured waits for one step at most.
const int kCarryStepLines = 2048;
const DWORD kCarrySliceMs = 12;

// Milliseconds of the performance counter: the tick count moves in steps of
// up to 16 ms, longer than a slice.
DWORD WINAPI PerformanceMilliseconds()
{
    static LARGE_INTEGER frequency;
    if (!frequency.QuadPart)
        QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // In two parts, so that a counter of a fast clock does not overflow.
    const LONGLONG seconds = now.QuadPart / frequency.QuadPart;
    return static_cast<DWORD>(seconds * 1000 + now.QuadPart % frequency.QuadPart * 1000 / frequency.QuadPart);
}

// The colour table's id index of the view's settings, built on first use
// (the settings drop it whenever an entry is added).
const unsigned char *IdIndexOf(AnsiViewSettings *settings)
{
    if (!settings)
        return nullptr;
    if (!settings->idIndex)
        settings->idIndex = CColorTable::BuildIdIndex(settings->colors.m_entries);
    return settings->idIndex;
}

BOOL WINAPI KeysOrClicksWait()
{
    return HIWORD(::GetQueueStatus(QS_KEY | QS_MOUSEBUTTON)) != 0;
}

} // namespace

DWORD(WINAPI *CTextView::s_sliceClock)() = PerformanceMilliseconds;
BOOL(WINAPI *CTextView::s_inputWaits)() = KeysOrClicksWait;

int CTextView::MapColor(unsigned id)
{
    return SyntaxScheme_MapColor(IdIndexOf(GetSettings()), id);
}

int CTextView::AddKeyword(const KeywordMode &mode, const char *text, int size)
{
    return m_scheme.AddKeyword(mode, text, size);
}

int CTextView::LoadScheme(const char *name)
{
    ForgetColouring();
    m_scheme.SetMaxLineLength(m_lines.GetMaxLineLength());
    AnsiViewSettings *settings = GetSettings();
    int result = m_scheme.Load(settings ? settings->registryPath : nullptr, name, IdIndexOf(settings));
    InvalidateAll();
    ScheduleStateCarrying();
    return result;
}

int CTextView::SetPlainColor(unsigned id)
{
    ForgetColouring();
    int result = m_scheme.SetPlainColor(id, IdIndexOf(GetSettings()));
    InvalidateAll();
    ScheduleStateCarrying();
    return result;
}

int CTextView::SetColorArray(const unsigned char *ids, int count, unsigned fillId)
{
    ForgetColouring();
    m_scheme.SetMaxLineLength(m_lines.GetMaxLineLength());
    int result = m_scheme.SetColorArray(ids, count, fillId, IdIndexOf(GetSettings()));
    InvalidateAll();
    ScheduleStateCarrying();
    return result;
}

void CTextView::ForgetColouring()
{
    // Plain colouring keeps the colours a reader set on any line; a scheme
    // of keywords keeps colours only in the coloured span.
    if (m_scheme.IsPlain())
        SyntaxColoring_ClearLines(m_lines);
    else
        SyntaxColoring_FreeColours(m_lines, m_colouredFirst, m_colouredEnd);
    m_statesValid = 0;
    m_colouredFirst = m_colouredEnd = 0;
    // Every line is coloured afresh: the marks of earlier edits are done
    // with.
    int first = 0, last = -1;
    m_lines.TakeRecolourSpan(first, last);
}

void CTextView::RecolourShownLines()
{
    ColorChangedLines();
    if (!m_scheme.IsPlain() && m_colouredEnd > m_colouredFirst) {
        ColoringPass pass = {m_colouredFirst, m_colouredEnd, m_colouredFirst, m_colouredEnd, false};
        SyntaxColoring_ColorLines(m_scheme, m_lines, pass);
        for (int line = m_colouredFirst; line < m_colouredEnd; ++line)
            SpellCheckLine(line);
    }
    InvalidateAll();
}

int CTextView::ColouredLinesMax() const
{
    return std::max(kColouredLinesMin, kColouredPages * static_cast<int>(GetPageSize().cy));
}

void CTextView::PrepareColours(int first, int end) const
{
    // The colours are those a fresh colouring gives; reading them makes
    // the ones not made yet.
    CTextView *self = const_cast<CTextView *>(this);
    self->ColourLines(first, end);
    self->ScheduleStateCarrying();
}

void CTextView::ColourLines(int first, int end)
{
    ColorChangedLines();
    if (m_scheme.IsPlain())
        return;
    first = std::max(first, 0);
    end = std::min(end, m_lines.GetCount());
    if (first >= end || (first >= m_colouredFirst && end <= m_colouredEnd))
        return;
    const int kept = ColouredLinesMax();
    // A span far from the coloured one starts a new one; a near one joins
    // it, with the lines between.
    if (m_colouredFirst == m_colouredEnd || end < m_colouredFirst - kept || first > m_colouredEnd + kept) {
        SyntaxColoring_FreeColours(m_lines, m_colouredFirst, m_colouredEnd);
        m_colouredFirst = m_colouredEnd = first;
        CarryStateTo(first);
    }
    if (first < m_colouredFirst) {
        ColourSpan(first, m_colouredFirst);
        m_colouredFirst = first;
    }
    if (end > m_colouredEnd) {
        ColourSpan(m_colouredEnd, end);
        m_colouredEnd = end;
    }
    // The side away from the lines asked for goes first.
    const int excess = (m_colouredEnd - m_colouredFirst) - kept;
    if (excess <= 0)
        return;
    if (end >= m_colouredEnd) {
        const int drop = std::min(excess, first - m_colouredFirst);
        SyntaxColoring_FreeColours(m_lines, m_colouredFirst, m_colouredFirst + drop);
        m_colouredFirst += drop;
    } else {
        const int drop = std::min(excess, m_colouredEnd - end);
        SyntaxColoring_FreeColours(m_lines, m_colouredEnd - drop, m_colouredEnd);
        m_colouredEnd -= drop;
    }
}

void CTextView::CarryStateTo(int line)
{
    if (m_statesValid >= line)
        return;
    ColoringPass pass = {m_statesValid, line, 0, 0, false};
    SyntaxColoring_ColorLines(m_scheme, m_lines, pass);
    m_statesValid = line;
}

void CTextView::CarryStatesSlice()
{
    // Edits not coloured yet go first: the states below them follow theirs.
    ColorChangedLines();
    if (!m_scheme.IsPlain()) {
        const int count = m_lines.GetCount();
        const DWORD start = s_sliceClock();
        while (m_statesValid < count) {
            CarryStateTo(std::min(count, m_statesValid + kCarryStepLines));
            if (s_sliceClock() - start >= kCarrySliceMs || s_inputWaits())
                break;
        }
    }
    ScheduleStateCarrying();
}

void CTextView::ScheduleStateCarrying()
{
    const bool wanted = m_hWnd && !m_scheme.IsPlain() && m_statesValid < m_lines.GetCount();
    if (wanted == m_carryingStates)
        return;
    if (wanted) {
        // Without the timer the states are carried when a far line is
        // needed, as before; a later colouring tries again.
        m_carryingStates = ::SetTimer(m_hWnd, ID_TIMER_CARRY_STATES, USER_TIMER_MINIMUM, nullptr) != 0;
        return;
    }
    if (m_hWnd)
        ::KillTimer(m_hWnd, ID_TIMER_CARRY_STATES);
    m_carryingStates = false;
}

void CTextView::ColourSpan(int first, int end)
{
    ColoringPass pass = {first, end, first, end, false};
    SyntaxColoring_ColorLines(m_scheme, m_lines, pass);
    for (int line = first; line < end; ++line)
        SpellCheckLine(line);
    m_statesValid = std::max(m_statesValid, end);
}

void CTextView::ColorChangedLines()
{
    // Plain colouring does not depend on the lines' states: the marks
    // wait for a scheme, which colours every line.
    int first = 0, last = -1;
    if (!m_lines.TakeRecolourSpan(first, last) || m_scheme.IsPlain())
        return;
    for (int line = first; line <= last;) {
        if (!m_lines.NeedsRecolour(line)) {
            ++line;
            continue;
        }
        // ColorizeLine leaves the line it starts at to the caller's repaint.
        InvalidateLine(line);
        line = ColorizeLine(line);
    }
}

int CTextView::ColorizeLine(int line)
{
    const ViewHook &hook = m_hooks[VIEWHOOK_LINECOLORED - 1];
    if (hook.callback)
        reinterpret_cast<ViewLineHookProc>(hook.callback)(this, hook.user, line);
    int count = m_lines.GetCount();
    if (m_scheme.IsPlain())
        return (line < count ? count : line) + 1;
    line = std::max(line, 0);
    if (line >= count)
        return line + 1;
    // Below the watermark the line before has no state yet: the lines from
    // there on are coloured when they are needed.
    if (line > m_statesValid)
        return count;
    // The state is carried on while it changes, through the coloured span;
    // below that the watermark drops to where the pass ended.
    ColoringPass pass = {line, std::max(m_colouredEnd, line + 1), m_colouredFirst, m_colouredEnd, true};
    LineColoring coloring = SyntaxColoring_ColorLines(m_scheme, m_lines, pass);
    m_statesValid = coloring.settled ? std::max(m_statesValid, coloring.next) : coloring.next;
    ScheduleStateCarrying();
    // Every coloured line is checked for misspelt words; marks that change
    // on lines below this one are repainted here, like their colours.
    const int checkedEnd = std::min(coloring.next, m_colouredEnd);
    for (int checked = std::max(line, m_colouredFirst); checked < checkedEnd; ++checked) {
        if (SpellCheckLine(checked) && checked != line) {
            if (coloring.firstChanged < 0 || checked < coloring.firstChanged)
                coloring.firstChanged = checked;
            if (checked > coloring.lastChanged)
                coloring.lastChanged = checked;
        }
    }
    // The caller repaints the line it changed; what changed below it is
    // marked here.
    int from = coloring.firstChanged == line ? line + 1 : coloring.firstChanged;
    if (coloring.firstChanged >= 0 && coloring.lastChanged >= from) {
        if (from == coloring.lastChanged)
            InvalidateLine(from);
        else
            InvalidateFromLine(from);
    }
    // Where the state stayed unknown the lines below show new colours.
    if (!coloring.settled && coloring.next < count)
        InvalidateFromLine(coloring.next);
    return coloring.settled || coloring.next >= count ? coloring.next : count;
}

void CTextView::FollowLineInserted(int index)
{
    if (index < m_statesValid)
        ++m_statesValid;
    if (index < m_colouredFirst)
        ++m_colouredFirst;
    if (index >= m_colouredEnd)
        return;
    // A line that goes in inside the coloured span joins it (it is marked
    // and coloured with the edit); the span does not grow past its bound,
    // whatever an edit inserts: its last line leaves it.
    ++m_colouredEnd;
    if (m_colouredEnd - m_colouredFirst > ColouredLinesMax()) {
        --m_colouredEnd;
        SyntaxColoring_FreeColours(m_lines, m_colouredEnd, m_colouredEnd + 1);
    }
}

void CTextView::FollowLineDeleted(int index)
{
    if (index < m_statesValid)
        --m_statesValid;
    if (index < m_colouredEnd)
        --m_colouredEnd;
    if (index < m_colouredFirst)
        --m_colouredFirst;
}
