// The C and C++ scanner.  The parser reads the text statement by statement
// and compiles nothing: it skips comments, literals, directives,
// initialisers and every brace block that holds no declarations of
// interest, and takes a statement head that ends in '(' as a function.
// Checkpoints between statements let a later scan resume just before the
// first changed line.
#include "Scan/ScanC.h"

#include "Scan/ScanCHeads.h"
#include "Scan/ScanCParser.h"
#include "Scan/ScanProcs.h"

#include "TextLib/StrBound.h"

#include <cstddef>
#include <string>

namespace ScanC {

// The record of a checkpoint's body text that holds the class read last.
const char lastClassRecord = 'L';

int CParser::Run(int32_t firstChangedLine)
{
    Restart(firstChangedLine);
    while (rd.text) {
        int c = Cur();
        if (c == '\n') {
            Step();
            continue;
        }
        AddCheckpoint();
        if (AtComment()) {
            statementLine = rd.line;
            SkipComment();
            SkipBlanks();
        } else if ((CharClassTable[c] & SCAN_BLANK) || Scan_IsPageBreak(c)) {
            SkipBlanks();
        } else if (c == '"' || c == '\'') {
            SkipLiteral();
        } else if (c == '#') {
            statementLine = rd.line;
            SkipDirective();
            SkipBlanks();
        } else if (c == ';') {
            ++pos;
        } else {
            int32_t startLine = rd.line;
            int startPos = pos;
            Statement();
            // A statement that ends where it began (a stray ')', say) must
            // not stop the parse.
            if (rd.text && rd.line == startLine && pos == startPos)
                Step();
        }
    }
    AddCheckpoint();
    return entries->GetCount();
}

// --- Checkpoints ---------------------------------------------------------

void CParser::StartFresh()
{
    entries->RemoveAll();
    declarations->RemoveAll();
    if (checkpoints) {
        checkpoints->RemoveAll();
        checkpoints->SetUserDataSize(sizeof(ScanCCheckpoint));
    }
    Begin();
}

void CParser::Restart(int32_t firstChangedLine)
{
    if (!checkpoints || checkpoints->GetCount() == 0) {
        StartFresh();
        return;
    }
    // The last checkpoint whose resume line lies before the changed line:
    // everything read up to it is unchanged.  (A checkpoint chosen by its
    // statement line alone may resume after the change, inside a statement
    // that spans lines.)
    int index = checkpoints->BinarySearchUserIntAt(firstChangedLine,
                                                   offsetof(ScanCCheckpoint, currentLine), 0, -1,
                                                   2 | 8) - 1;
    if (index < 0) {
        StartFresh();
        return;
    }
    ScanCCheckpoint point;
    checkpoints->GetUserData(index, &point);
    RestoreBodies(checkpoints->GetText(index));
    checkpoints->RemoveRange(index + 1, -1);
    entries->RemoveRange(point.entryCount, -1);
    declarations->RemoveRange(point.declarationCount, -1);
    statementLine = point.statementLine;
    access = point.access;
    if (rd.line != point.currentLine || !rd.text)
        rd.ReadLine(point.currentLine);
    pos = point.position < rd.length ? point.position : rd.length;
}

void CParser::AddCheckpoint()
{
    // Up to the furthest line a look-ahead read, the parse so far depends on
    // lines after the resume point: a parse resuming there after an edit of
    // such a line would keep a decision taken on the old text.
    if (!checkpoints || rd.line == statementLine || rd.line <= lookaheadLine)
        return;
    int count = checkpoints->GetCount();
    if (count > 0) {
        ScanCCheckpoint last;
        checkpoints->GetUserData(count - 1, &last);
        if (last.statementLine >= statementLine)
            return;
    }
    // The counts are 16 bits wide; past that no resume point is recorded,
    // so a later parse resumes before the counts overflowed.
    if (entries->GetCount() > 0xFFFF || declarations->GetCount() > 0xFFFF)
        return;
    ScanCCheckpoint point;
    point.statementLine = statementLine;
    point.currentLine = rd.line;
    point.position = pos;
    point.classDepth = (int16_t)classDepth;
    point.access = (int16_t)access;
    point.entryCount = (uint16_t)entries->GetCount();
    point.declarationCount = (uint16_t)declarations->GetCount();
    std::string text = BodiesText();
    checkpoints->InsertN((int)text.size(), text.data(), -1, &point);
}

// The class read last (kind 'L') and the open bodies as text: per record
// its kind, the access its end restores and, for a class, its name, each
// ended by a line feed.
std::string CParser::BodiesText() const
{
    std::string text;
    text += lastClassRecord;
    text += '0';
    text += lastClass;
    text += '\n';
    for (int i = 0; i < bodyCount; ++i) {
        text += bodies[i].kind;
        text += (char)('0' + bodies[i].savedAccess);
        text += bodies[i].className;
        text += '\n';
    }
    return text;
}

void CParser::RestoreBodies(const char *text)
{
    bodyCount = 0;
    classDepth = 0;
    lastClass[0] = 0;
    while (text && *text && bodyCount < maxOpenBodies) {
        int length = Str_IndexOfCharA(text, '\n');
        if (length < 2)
            break;
        if (text[0] == lastClassRecord) {
            Str_CopyBoundNA(lastClass, text + 2, sizeof lastClass, length - 2);
            text += text[length] ? length + 1 : length;
            continue;
        }
        OpenBody &body = bodies[bodyCount++];
        body.kind = text[0];
        body.savedAccess = (char)(text[1] - '0');
        Str_CopyBoundNA(body.className, text + 2, sizeof body.className, length - 2);
        if (body.kind == BODY_CLASS)
            ++classDepth;
        text += text[length] ? length + 1 : length;
    }
}

// The name of the class, struct or union whose body is the innermost one,
// empty in a namespace or at file level.
const char *CParser::BodyName() const
{
    if (bodyCount == 0 || bodies[bodyCount - 1].kind != BODY_CLASS)
        return "";
    return bodies[bodyCount - 1].className;
}

const char *CParser::ClassName() const
{
    for (int i = bodyCount - 1; i >= 0; --i) {
        if (bodies[i].kind == BODY_CLASS)
            return bodies[i].className;
    }
    return "";
}

// Goes back to a position after reading ahead, remembering how far the
// look-ahead went.
void CParser::Rewind(const Mark &mark)
{
    if (rd.line > mark.line && rd.line > lookaheadLine)
        lookaheadLine = rd.line;
    if (rd.line != mark.line || !rd.text)
        rd.ReadLine(mark.line);
    pos = mark.pos;
}

} // namespace ScanC

namespace {

// Start of an entry's own name: after its last "::" outside template
// arguments, or at the word "operator" ('Flag::operator std::string'); 0
// when it has no qualifier.
size_t OwnNameStart(const std::string &entry)
{
    const size_t op = ScanC::OperatorNameStart(entry);
    if (op != std::string::npos)
        return op >= 2 && entry.compare(op - 2, 2, "::") == 0 ? op : 0;
    size_t start = 0;
    int depth = 0;
    for (size_t i = 0; i + 1 < entry.size(); ++i) {
        if (entry[i] == '<')
            ++depth;
        else if (entry[i] == '>' && depth > 0)
            --depth;
        else if (depth == 0 && entry.compare(i, 2, "::") == 0)
            start = i + 2;
    }
    return start;
}

// An entry shortened to `room` bytes that keeps the function's own name:
// the qualifier's template arguments become "<...>", then its parts give
// way to "..." from the outside in ('Table<Key, Value>::insert' gives
// 'Table<...>::insert', a long class name '...::insert').  A name that does
// not fit even so is left to be cut.
std::string FittedEntry(const std::string &entry, size_t room)
{
    const size_t own = OwnNameStart(entry);
    if (entry.size() <= room || own == 0)
        return entry;
    std::string qualifier;
    int depth = 0;
    for (size_t i = 0; i + 2 < own; ++i) {
        const char c = entry[i];
        if (c == '<' && depth++ == 0)
            qualifier += "<...>";
        else if (c == '>' && depth > 0)
            --depth;
        else if (depth == 0)
            qualifier += c;
    }
    const std::string name = entry.substr(own);
    const std::string elided = "...";
    for (std::string lead;;) {
        std::string fitted = lead + qualifier + "::" + name;
        if (fitted.size() <= room)
            return fitted;
        const size_t part = qualifier.find("::");
        if (part == std::string::npos)
            break;
        qualifier.erase(0, part + 2);
        lead = elided + "::";
    }
    std::string fitted = elided + "::" + name;
    return fitted.size() <= room ? fitted : name;
}

// Hands out the next entry, fitted to the request's buffer.
int32_t NextEntry(ScanRequest *request, ScanState *state)
{
    const int index = state->nextEntry;
    if (index < 0 || index >= state->entryList.GetCount())
        return SCAN_RESULT_END;
    state->nextEntry = index + 1;
    std::string entry(state->entryList.GetText(index), state->entryList.GetLength(index));
    if (request->bufferSize > 0)
        entry = FittedEntry(entry, (size_t)request->bufferSize - 1);
    return Scan_PutEntry(request, entry.data(), (int)entry.size(), state->auxList.GetUserInt(index));
}

} // namespace

int ScanCParse(ScanLineReader *reader, int accessLevel, CStringChain *entries,
               CStringChain *declarations, CStringChain *checkpoints, int32_t firstChangedLine)
{
    ScanC::CParser parser(*reader, accessLevel, entries, declarations, checkpoints);
    return parser.Run(firstChangedLine);
}

int32_t __stdcall ScanProcC(ScanRequest *request)
{
    ScanState *state = Scan_StateOf(request);
    switch (request->mode) {
    case SCAN_MODE_QUERY:
        return SCAN_CAPS_KEPT_LIST;
    case SCAN_MODE_FIRST:
        if (!state)
            return SCAN_RESULT_END;
        state->nextEntry = 0;
        state->reader.Reset();
        ScanCParse(&state->reader, 3, &state->entryList, &state->auxList, &state->checkpointList,
                   request->line);
        return NextEntry(request, state);
    case SCAN_MODE_NEXT:
        return state ? NextEntry(request, state) : SCAN_RESULT_END;
    default:
        return Scan_StateModes(request);
    }
}
