// The list scanners that find their entries by a line pattern: functions of
// Python texts and labels of batch files.  Both parse the whole text at
// mode 1 into the state's entry list and hand the entries out one per call.
#include "Scan/ScanProcs.h"
#include "Scan/ScanState.h"
#include "Scan/ScanText.h"

#include <cstring>

namespace {

// Python entries hold at most this many bytes, class prefix included.
const int maxPythonEntry = 255;
// Batch labels longer than this are no entries.
const int maxBatchLabel = 239;

void AddEntry(ScanState *state, const char *text, int length, int32_t line)
{
    state->entryList.InsertN(length, text, -1, &line);
}

// The class prefix of a Python parse: the name of the last class line and
// a '.'.  A prefix longer than an entry may be is remembered by its length
// only, and no entry is built under it.
struct PythonPrefix {
    char text[maxPythonEntry + 1];
    int length;

    void Clear() { length = 0; }
    void Set(const char *name, int nameLength)
    {
        length = nameLength + 1;
        if (length <= maxPythonEntry) {
            std::memcpy(text, name, nameLength);
            text[nameLength] = '.';
        }
    }
};

// Where the word "def" of a function line stands after the blanks that
// start it at `start`: an 'async def' defines a function as a 'def' does.
int PythonDefAt(const char *text, int start, int length)
{
    if (!Scan_IsKeywordAt(text, start, length, "async", false))
        return start;
    const int def = Scan_SkipClass(text, start + 5, length, SCAN_BLANK);
    return def > start + 5 ? def : start;
}

// 'class Shape(Base):' sets the prefix 'Shape.'; 'def area(self):' below it
// gives the entry 'Shape.area'; a def in column 0 clears the prefix.
void ParsePythonLine(ScanState *state, PythonPrefix &prefix, const char *text, int length)
{
    int32_t line = state->reader.line;
    if (length >= 6 && Scan_IsKeywordAt(text, 0, length, "class", false)) {
        int name = Scan_SkipClass(text, 5, length, SCAN_BLANK);
        if (Scan_IsClassAt(text, name, length, SCAN_IDENT_START))
            prefix.Set(text + name, Scan_SkipClass(text, name, length, SCAN_IDENT) - name);
        else
            prefix.Clear();
        return;
    }
    const int indent = Scan_SkipClass(text, 0, length, SCAN_BLANK);
    const int def = PythonDefAt(text, indent, length);
    if (!Scan_IsKeywordAt(text, def, length, "def", false) || def + 3 >= length)
        return;
    if (indent == 0)
        prefix.Clear();
    int name = Scan_SkipClass(text, def + 3, length, SCAN_BLANK);
    if (!Scan_IsClassAt(text, name, length, SCAN_IDENT_START)) {
        prefix.Clear();
        return;
    }
    int nameLength = Scan_SkipClass(text, name, length, SCAN_IDENT) - name;
    if (prefix.length + nameLength > maxPythonEntry)
        return;
    char entry[maxPythonEntry + 1];
    std::memcpy(entry, prefix.text, prefix.length);
    std::memcpy(entry + prefix.length, text + name, nameLength);
    AddEntry(state, entry, prefix.length + nameLength, line);
}

void ParsePythonText(ScanState *state)
{
    PythonPrefix prefix;
    prefix.Clear();
    ScanLineReader &reader = state->reader;
    while (reader.NextLine())
        ParsePythonLine(state, prefix, reader.text, reader.length);
}

// ':start' gives the label 'start'; ':: comment' and ':1' give nothing.
void ParseBatchText(ScanState *state)
{
    ScanLineReader &reader = state->reader;
    while (reader.NextLine()) {
        const char *text = reader.text;
        int length = reader.length;
        if (length == 0 || text[0] != ':')
            continue;
        int name = Scan_SkipClass(text, 1, length, SCAN_BLANK);
        if (!Scan_IsClassAt(text, name, length, SCAN_IDENT_START))
            continue;
        int nameLength = Scan_SkipClass(text, name, length, SCAN_IDENT) - name;
        if (nameLength <= maxBatchLabel)
            AddEntry(state, text + name, nameLength, reader.line);
    }
}

// Modes shared by the two scanners: query, attach, detach, the list.
int32_t PatternListScanner(ScanRequest *request, void (*parseText)(ScanState *))
{
    switch (request->mode) {
    case SCAN_MODE_QUERY:
        return SCAN_CAPS_KEPT_LIST;
    case SCAN_MODE_FIRST:
    case SCAN_MODE_NEXT:
        return Scan_ListModes(request, parseText);
    default:
        return Scan_StateModes(request);
    }
}

} // namespace

int32_t __stdcall ScanProcPY(ScanRequest *request)
{
    return PatternListScanner(request, ParsePythonText);
}

int32_t __stdcall ScanProcBAT(ScanRequest *request)
{
    return PatternListScanner(request, ParseBatchText);
}
