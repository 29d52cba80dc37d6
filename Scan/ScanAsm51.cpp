// The 8051 assembler scanner: lists the labels that are called and the
// procedures, and with the scheme "A51" annotates every margin line with
// the machine cycles of its instruction and shows the cycles of a selection.
#include "Scan/Asm51.h"
#include "Scan/ScanProcs.h"
#include "Scan/ScanState.h"
#include "Scan/ScanText.h"

#include "TextLib/CaseMap.h"
#include "TextLib/FmtPrint.h"
#include "TextLib/StrBound.h"

namespace {

// Capabilities without the scheme "A51": the list with the lowest changed
// line (the parse is kept while the text has not grown), and a bit without
// meaning to the editor.
const int32_t asmCapabilities = SCAN_CAPS_KEPT_LIST | 0x0004;
// With it: margin annotations and the status pane as well; the lowest
// changed line comes with SCAN_CAP_INVALIDATE_ANNOTATE, a bit of
// SCAN_CAPS_TRACK.
const int32_t a51Capabilities = SCAN_CAP_LIST | 0x0004 | SCAN_CAP_ANNOTATE |
                                SCAN_CAP_INVALIDATE_ANNOTATE | SCAN_CAP_STATUS | 0x0800;

bool IsA51Scheme(const char *scheme)
{
    return scheme && Str_LenBoundA(scheme, 4) == 3 && Str_CompareNoCaseNA(scheme, "A51", 3) == 0;
}

bool IsWord(const char *text, int length, const char *word)
{
    return Str_LenBoundA(word, length + 1) == length && Str_CompareNoCaseNA(text, word, length) == 0;
}

// 'LOOP: ACALL SUB1' records the label LOOP and the called name SUB1;
// 'SUB1 PROC' records the procedure SUB1 as entry and as called.
void ParseAsmLine(ScanState *state, const char *text, int length)
{
    int32_t line = state->reader.line;
    int word = Scan_SkipClass(text, 0, length, SCAN_BLANK);
    int wordEnd = Scan_SkipClass(text, word, length, SCAN_IDENT);
    int after = Scan_SkipClass(text, wordEnd, length, SCAN_BLANK);
    if (wordEnd > word && after < length && text[after] == ':') {
        state->entryList.InsertN(wordEnd - word, text + word, -1, &line);
        word = Scan_SkipClass(text, after + 1, length, SCAN_BLANK);
        wordEnd = Scan_SkipClass(text, word, length, SCAN_IDENT);
        after = Scan_SkipClass(text, wordEnd, length, SCAN_BLANK);
    }
    if (wordEnd == word)
        return;
    int wordLength = wordEnd - word;
    if (IsWord(text + word, wordLength, "CALL") || IsWord(text + word, wordLength, "ACALL") ||
        IsWord(text + word, wordLength, "LCALL")) {
        int nameEnd = Scan_SkipClass(text, after, length, SCAN_IDENT);
        if (nameEnd > after)
            state->auxList.InsertN(nameEnd - after, text + after, -1, &line);
    } else if (Scan_IsKeywordAt(text, after, length, "PROC", true)) {
        state->entryList.InsertN(wordLength, text + word, -1, &line);
        state->auxList.InsertN(wordLength, text + word, -1, &line);
    }
}

void ParseAsmText(ScanState *state)
{
    ScanLineReader &reader = state->reader;
    while (reader.NextLine())
        ParseAsmLine(state, reader.text, reader.length);
}

// Mode 2: the next entry that is called somewhere; a label that nothing
// calls is passed over with SCAN_RESULT_NONE.
int32_t NextCalledEntry(ScanRequest *request, ScanState *state)
{
    int index = state->nextEntry;
    if (index >= 0 && index < state->entryList.GetCount() &&
        state->auxList.Find(state->entryList.GetText(index), 0, -1, 1) < 0) {
        state->nextEntry = index + 1;
        return SCAN_RESULT_NONE;
    }
    return Scan_NextEntry(request, state, state->entryList);
}

// Mode 3: '-' and the cycles of the line's instruction after the preset
// line number, or three blanks when the line holds none.
int32_t Annotate(ScanRequest *request)
{
    if (!request->buffer || request->bufferSize < 1)
        return 0;
    uint8_t opcode = 0;
    if (Asm51DecodeLine(&opcode, request->lineText, request->lineLength) == 1) {
        char cycles[3] = {'-', (char)('0' + Asm51Cycles[opcode] % 8), '\0'};
        Str_CatBoundA(request->buffer, cycles, request->bufferSize);
    } else {
        Str_CatBoundA(request->buffer, "   ", request->bufferSize);
    }
    return 0;
}

// Mode 6: the machine cycles of the instruction lines of the selection.
// The last line counts only when the selection reaches into it.
int32_t SelectionStatus(ScanRequest *request, ScanState *state)
{
    if (!state || !request->buffer || request->bufferSize < 1)
        return 0;
    bool anchorLast = request->line2 > request->line;
    int32_t first = anchorLast ? request->line : request->line2;
    int32_t last = anchorLast ? request->line2 : request->line;
    int32_t lastColumn = anchorLast ? request->column2 : request->column;
    if (lastColumn < 1)
        --last;
    if (first < 0)
        first = 0;
    int sum = 0;
    ScanLineReader &reader = state->reader;
    for (int32_t line = first; line <= last && reader.ReadLine(line); ++line) {
        uint8_t opcode = 0;
        if (Asm51DecodeLine(&opcode, reader.text, reader.length) == 1)
            sum += Asm51Cycles[opcode];
    }
    char text[32];
    Fmt_SPrintA(text, "%i Zyklen", sum);
    Str_CopyBoundA(request->buffer, text, request->bufferSize);
    return 0;
}

} // namespace

int32_t __stdcall ScanProcASM(ScanRequest *request)
{
    ScanState *state = Scan_StateOf(request);
    switch (request->mode) {
    case SCAN_MODE_QUERY:
        if (!IsA51Scheme(request->buffer))
            return asmCapabilities;
        request->bufferSize = 60;
        request->lineLength = 40;
        return a51Capabilities;
    case SCAN_MODE_FIRST:
        if (!state)
            return SCAN_RESULT_END;
        Scan_ParseUnlessKept(state, request->line, ParseAsmText);
        return NextCalledEntry(request, state);
    case SCAN_MODE_NEXT:
        return state ? NextCalledEntry(request, state) : SCAN_RESULT_END;
    case SCAN_MODE_ANNOTATE:
        return Annotate(request);
    case SCAN_MODE_STATUS:
        if (request->buffer && request->bufferSize > 0)
            request->buffer[0] = '\0';
        return 0;
    case SCAN_MODE_SELECTION:
        return SelectionStatus(request, state);
    default:
        return Scan_StateModes(request);
    }
}
