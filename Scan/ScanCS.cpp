// The C# scanner: methods with a body that are declared directly in a class
// at file level or in namespaces, listed as 'Class::Method'.  The whole
// text is parsed on every scan, tracking braces on a stack of levels.
#include "Scan/ScanCursor.h"
#include "Scan/ScanProcs.h"
#include "Scan/ScanText.h"

#include <cstring>

namespace {

const int maxLevels = 32;
const int nameBufferSize = 256;
// A class name must end before this offset of the name buffer.
const int maxClassNameEnd = 248;
// A namespace gives up after this many collected name bytes.
const int maxNamespaceName = 240;
const int maxNamespaceDepth = 30;

// Characters of an identifier in C# text, UTF-8 bytes included.
constexpr uint32_t CS_IDENT = SCAN_IDENT | CC_HIGH | CC_LATIN1_UPPER | CC_LATIN1_LOWER;

enum LevelKind : uint8_t {
    LEVEL_OTHER = 0,
    LEVEL_NAMESPACE = 1,
    LEVEL_CLASS = 2,
    LEVEL_METHOD = 3,
};

struct Level {
    uint8_t kind;
    uint16_t prefixLength; // the level's part of the name buffer
};

class CSharpParser : private ScanCursor {
public:
    CSharpParser(ScanLineReader &reader, CStringChain &entries) : ScanCursor(reader), entries(entries)
    {
    }

    int Run();

private:
    const Level &Current() const { return levels[depth]; }
    bool AtNamespaceLevel() const { return depth == 0 || Current().kind == LEVEL_NAMESPACE; }
    bool KeywordHere(const char *keyword) const
    {
        return Scan_IsKeywordAt(rd.text, pos, rd.length, keyword, false);
    }
    void Enter(uint8_t kind, int prefixLength);

    void SkipVerbatimLiteral();
    void SkipPassingOver(const char *stops);
    void Class();
    void Namespace();
    void Identifier();

    CStringChain &entries;
    int depth = 0;
    int untracked = 0; // braces opened beyond the tracked levels
    Level levels[maxLevels + 1] = {};
    char names[nameBufferSize] = {};
};

int CSharpParser::Run()
{
    Begin();
    if (rd.text && rd.length >= 3 && std::memcmp(rd.text, "\xEF\xBB\xBF", 3) == 0)
        pos = 3;
    while (!AtEnd()) {
        int c = Cur();
        if (c == '\n') {
            Step();
        } else if (Scan_ClassOf((char)c) & SCAN_SPACE) {
            pos += Str_SpanClassNA(rd.text + pos, SCAN_SPACE, rd.length - pos);
        } else if (c == '@' && NextChar() == '"') {
            ++pos;
            SkipVerbatimLiteral();
        } else if (c == '@' && NextChar() == '$' && pos + 2 < rd.length && rd.text[pos + 2] == '"') {
            pos += 2;
            SkipVerbatimLiteral();
        } else if (c == '"' || c == '\'') {
            SkipLiteral();
        } else if (c == '#') {
            SkipDirective();
        } else if (AtComment()) {
            SkipComment();
        } else if (c == '[' && depth >= 1 && Current().kind != LEVEL_CLASS) {
            // An attribute.
            ++pos;
            SkipPassingOver("]");
            if (Cur() == ']')
                ++pos;
        } else if (AtNamespaceLevel() && KeywordHere("class")) {
            Class();
        } else if (AtNamespaceLevel() && depth < maxNamespaceDepth && KeywordHere("namespace")) {
            Namespace();
        } else if (AtNamespaceLevel() && KeywordHere("using")) {
            SkipPassingOver(";");
            if (Cur() == ';')
                ++pos;
        } else if (c == '{') {
            ++pos;
            if (depth < maxLevels && untracked == 0)
                Enter(Current().kind == LEVEL_METHOD ? LEVEL_METHOD : LEVEL_OTHER,
                      Current().prefixLength);
            else
                ++untracked;
        } else if (c == '}') {
            ++pos;
            if (untracked > 0)
                --untracked;
            else if (depth > 0)
                --depth;
        } else if (Scan_ClassOf((char)c) & CS_IDENT) {
            Identifier();
        } else {
            ++pos;
        }
    }
    return entries.GetCount();
}

void CSharpParser::Enter(uint8_t kind, int prefixLength)
{
    ++depth;
    levels[depth].kind = kind;
    levels[depth].prefixLength = (uint16_t)prefixLength;
}

// A verbatim literal (at its double quote): "" stands for a quote, and the
// literal may go on over several lines.
void CSharpParser::SkipVerbatimLiteral()
{
    ++pos;
    while (rd.text) {
        int quote = pos + Str_IndexOfCharNA(rd.text + pos, '"', rd.length - pos);
        if (quote >= rd.length) {
            ToLineEnd();
            Step();
            continue;
        }
        if (rd.text[quote] != '"') {
            pos = quote + 1;
            continue;
        }
        if (quote + 1 < rd.length && rd.text[quote + 1] == '"') {
            pos = quote + 2;
            continue;
        }
        pos = quote + 1;
        return;
    }
}

// Moves to the next of the stop characters, passing over literals,
// comments and directives, across lines.
void CSharpParser::SkipPassingOver(const char *stops)
{
    for (;;) {
        int c = Cur();
        if (c == endOfText || (c != '\n' && c != 0 && std::strchr(stops, c)))
            return;
        if (c == '\n')
            Step();
        else if (c == '@' && NextChar() == '"') {
            ++pos;
            SkipVerbatimLiteral();
        } else if (c == '"' || c == '\'')
            SkipLiteral();
        else if (AtComment())
            SkipComment();
        else if (c == '#')
            SkipDirective();
        else
            ++pos;
    }
}

// 'class C : Base, IList {' enters the body of C.
void CSharpParser::Class()
{
    pos += 5;
    pos = Scan_SkipClass(rd.text, pos, rd.length, SCAN_SPACE);
    int name = pos;
    int length = Scan_SkipClass(rd.text, pos, rd.length, CS_IDENT) - name;
    int prefix = Current().prefixLength;
    if (length == 0 || depth >= maxLevels || prefix + length >= maxClassNameEnd)
        return;
    std::memcpy(names + prefix, rd.text + name, length);
    std::memcpy(names + prefix + length, "::", 2);
    pos += length;
    SkipPassingOver("{};");
    if (Cur() != '{')
        return;
    ++pos;
    Enter(LEVEL_CLASS, prefix + length + 2);
}

// 'namespace A.B {' enters a namespace body; the name may be spread over
// lines and comments.
void CSharpParser::Namespace()
{
    pos += 9;
    int prefix = Current().prefixLength;
    int length = 0;
    for (;;) {
        SkipBlanks();
        if (AtComment()) {
            SkipComment();
            continue;
        }
        int c = Cur();
        if (c == endOfText)
            return;
        if (!(Scan_ClassOf((char)c) & (SCAN_IDENT | CC_DOT)))
            break;
        if (length >= maxNamespaceName || prefix + length + 1 >= nameBufferSize)
            return;
        names[prefix + length++] = (char)c;
        ++pos;
    }
    if (Cur() != '{')
        return;
    ++pos;
    names[prefix + length++] = '.';
    Enter(LEVEL_NAMESPACE, prefix + length);
}

// In a class body, a name followed by a parameter list and a body is a
// method: 'void M(int a) {'.
void CSharpParser::Identifier()
{
    int name = pos;
    int length = Scan_SkipClass(rd.text, pos, rd.length, CS_IDENT) - name;
    pos += length;
    if (Current().kind != LEVEL_CLASS)
        return;
    int32_t line = rd.line;
    // A constructor's call of its base or sibling is no method.
    bool chained = (length == 4 && std::memcmp(rd.text + name, "base", 4) == 0) ||
                   (length == 4 && std::memcmp(rd.text + name, "this", 4) == 0);
    char nameText[nameBufferSize];
    std::memcpy(nameText, rd.text + name, length < nameBufferSize ? length : nameBufferSize);
    pos = Scan_SkipClass(rd.text, pos, rd.length, SCAN_SPACE);
    // A '(' on the next line does not make a method; a comment between
    // the name and its '(' does not hinder one.
    if (Cur() == '/' && AtComment())
        SkipBlanksAndComments();
    if (Cur() != '(')
        return;
    SkipPassingOver("{};)");
    if (Cur() != ')')
        return;
    ++pos;
    SkipBlanksAndComments();
    if (Cur() != '{' || chained)
        return;
    int prefix = Current().prefixLength;
    if (prefix + length >= nameBufferSize || depth >= maxLevels)
        return;
    std::memcpy(names + prefix, nameText, length);
    ++pos;
    Enter(LEVEL_METHOD, prefix + length);
    // The entry leaves out the namespaces: it starts where the class name
    // starts, at the prefix of the level that holds the class.
    int start = levels[depth - 2].prefixLength;
    entries.InsertN(prefix + length - start, names + start, -1, &line);
}

} // namespace

int32_t __stdcall ScanProcCS(ScanRequest *request)
{
    ScanState *state = Scan_StateOf(request);
    switch (request->mode) {
    case SCAN_MODE_QUERY:
        return SCAN_CAP_LIST;
    case SCAN_MODE_FIRST: {
        if (!state)
            return SCAN_RESULT_END;
        state->nextEntry = 0;
        state->entryList.RemoveAll();
        CSharpParser parser(state->reader, state->entryList);
        parser.Run();
        return Scan_NextEntry(request, state, state->entryList);
    }
    case SCAN_MODE_NEXT:
        return state ? Scan_NextEntry(request, state, state->entryList) : SCAN_RESULT_END;
    default:
        return Scan_StateModes(request);
    }
}
