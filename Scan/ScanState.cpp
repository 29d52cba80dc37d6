// The protocol steps shared by the scanners: the line reader, the state's
// lifetime, handing out entries and the keep rule of the list scanners.
#include "Scan/ScanState.h"

#include "TextLib/StrBound.h"

#include <new>

namespace {

bool KeepsLists(ScanState *state, int32_t firstChangedLine)
{
    // Edits inside the parsed text (a changed line below its count) or a
    // text that grew or shrank since then need a new parse.
    int32_t parsedLines = state->parsedLines;
    ScanLineReader &reader = state->reader;
    return firstChangedLine > 0 && parsedLines > 0 && firstChangedLine >= parsedLines &&
           !reader.HasLine(parsedLines) && reader.HasLine(parsedLines - 1);
}

} // namespace

void ScanLineReader::Reset()
{
    text = nullptr;
    line = -1;
    length = 0;
}

bool ScanLineReader::NextLine()
{
    return ReadLine(line + 1);
}

bool ScanLineReader::NextNonEmptyLine()
{
    while (NextLine()) {
        if (length > 0)
            return true;
    }
    return false;
}

bool ScanLineReader::ReadLine(int32_t index)
{
    line = index;
    length = 0;
    text = getLine ? getLine(context, index, &length) : nullptr;
    if (!text || length < 0)
        length = 0;
    return text != nullptr;
}

bool ScanLineReader::HasLine(int32_t index) const
{
    int32_t unused = 0;
    return getLine && getLine(context, index, &unused) != nullptr;
}

namespace {

int32_t Attach(ScanRequest *request)
{
    // A state already in the request is the caller's to detach first; it is
    // overwritten as the protocol says.
    ScanState *state = new (std::nothrow) ScanState;
    if (state) {
        state->auxList.SetUserDataSize(4);
        state->entryList.SetUserDataSize(4);
        state->nextEntry = 0;
        state->parsedLines = 0;
        state->reader.context = request->context;
        state->reader.getLine = request->getLine;
        state->reader.Reset();
    }
    request->state = state;
    return 0;
}

int32_t Detach(ScanRequest *request)
{
    ScanState *state = Scan_StateOf(request);
    request->state = nullptr;
    delete state;
    return 0;
}

} // namespace

int32_t Scan_StateModes(ScanRequest *request)
{
    switch (request->mode) {
    case SCAN_MODE_ATTACH:
        return Attach(request);
    case SCAN_MODE_DETACH:
        return Detach(request);
    default:
        return 0;
    }
}

int32_t Scan_PutEntry(ScanRequest *request, const char *text, int length, int32_t line)
{
    if (request->buffer && request->bufferSize > 0)
        Str_CopyBoundNA(request->buffer, text, request->bufferSize, length);
    request->foundLine = line;
    return SCAN_RESULT_ENTRY;
}

int32_t Scan_NextEntry(ScanRequest *request, ScanState *state, const CStringChain &lines)
{
    int index = state->nextEntry;
    if (index < 0 || index >= state->entryList.GetCount())
        return SCAN_RESULT_END;
    state->nextEntry = index + 1;
    return Scan_PutEntry(request, state->entryList.GetText(index), state->entryList.GetLength(index),
                         lines.GetUserInt(index));
}

void Scan_ParseUnlessKept(ScanState *state, int32_t firstChangedLine,
                          void (*parseText)(ScanState *))
{
    if (!KeepsLists(state, firstChangedLine)) {
        state->entryList.RemoveAll();
        state->auxList.RemoveAll();
        state->reader.Reset();
        parseText(state);
        state->parsedLines = state->reader.line;
    }
    state->nextEntry = 0;
}

int32_t Scan_ListModes(ScanRequest *request, void (*parseText)(ScanState *))
{
    ScanState *state = Scan_StateOf(request);
    if (!state)
        return SCAN_RESULT_END;
    if (request->mode == SCAN_MODE_FIRST)
        Scan_ParseUnlessKept(state, request->line, parseText);
    return Scan_NextEntry(request, state, state->entryList);
}

int32_t Scan_LineScanner(ScanRequest *request, ScanLineTest test)
{
    switch (request->mode) {
    case SCAN_MODE_QUERY:
        return SCAN_CAP_LIST;
    case SCAN_MODE_FIRST:
        request->line = -1;
        [[fallthrough]];
    case SCAN_MODE_NEXT: {
        request->line += 1;
        int32_t length = 0;
        const char *text =
            request->getLine ? request->getLine(request->context, request->line, &length) : nullptr;
        if (!text)
            return SCAN_RESULT_END;
        if (length < 0)
            length = 0;
        // Without room for an entry the test still runs, on a buffer that
        // holds the empty text only.
        char spare[1];
        char *buffer = request->buffer;
        int size = request->bufferSize;
        if (!buffer || size < 1) {
            buffer = spare;
            size = 1;
        }
        if (!test(text, length, buffer, size))
            return SCAN_RESULT_NONE;
        request->foundLine = request->line;
        return SCAN_RESULT_ENTRY;
    }
    default:
        return 0;
    }
}
