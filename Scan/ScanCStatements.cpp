// The C and C++ scanner's statements: a head collected up to its stop
// character, and what it declares (a class, a function, a body entered),
// or a macro's call that it turns out to be.
#include "Scan/ScanCParser.h"

#include "Scan/ScanCHeads.h"
#include "Scan/ScanCRests.h"
#include "Scan/ScanCTemplates.h"

#include "TextLib/CaseMap.h"
#include "TextLib/StrBound.h"

#include <cstring>

namespace ScanC {

namespace {

const char headStops[] = "{}()[=;";
const char restStops[] = "{}();";

// What CollectHead asks of a head, kept while the text does not grow (a
// head only grows between two looks, unless it is cut, which forgets
// them).  While template arguments keep the head open, only what was
// appended is read: the declaration's start and the groups before them
// stay as they were, so the head stays open until that group closes.
class HeadFacts {
public:
    // True while the head is inside a group that its stop characters do
    // not end: template parameter lists, a requires-clause after them,
    // template arguments, or the operand of "decltype".
    bool open = false;
    bool inRequiresClause = false;
    bool classKeywordAndName = false;

    void Update(const std::string &head)
    {
        if (known && head.size() == size)
            return;
        if (known && argumentsOpen && arguments.ReadOn(head) == std::string::npos) {
            size = head.size();
            return;
        }
        known = true;
        size = head.size();
        const size_t group = OpenTemplateArguments(head);
        arguments = GroupScan('<', group);
        argumentsOpen = group != std::string::npos;
        if (argumentsOpen)
            arguments.ReadOn(head);
        open = DeclarationStart(head) == std::string::npos || argumentsOpen || DecltypeOpen(head);
        inRequiresClause = InRequiresClause(head);
        classKeywordAndName = IsClassKeywordAndName(head);
    }

private:
    bool known = false;
    std::string::size_type size = 0;
    // The open template arguments, when they keep the head open.
    bool argumentsOpen = false;
    GroupScan arguments = GroupScan('<', 0);
};

// True when a '{' that an open head stops at can only begin an
// initializer, which stays in the head: inside parentheses
// ('decltype(f({}))', `parens` of them are open) or right after ',' or '<'
// (`last`, as in 'S<T, {}>').  After a name, '>' or ')' a class's body may
// begin, and does where a '<' counted open was a comparison ('Base<A < 4>
// {'); what follows the braces tells (SkipArgumentBraces).
bool BraceBeginsInitializer(char last, int parens)
{
    return parens > 0 || last == ',' || last == '<';
}

} // namespace

// Collects a statement head.  Attributes and specifiers are dropped from
// it and collecting goes on, so the identifier after them takes their
// place: "__attribute__((...))", "alignas(...)", "explicit(...)" and
// '[[...]]'; so is a macro call after a namespace's name ('namespace lib
// LIB_VISIBILITY(default) {') or between "class", "struct" or "union" and
// the type's name ('class LIB_VISIBILITY("default") parse_error').  The
// parentheses, brackets, braces (kept as "{}") and '=' of a template
// parameter list ('template<typename T = int>'), of a requires-clause
// (with the body of a requires-expression), of template arguments ('class
// Fn<R(A...)>', 'struct S<T, decltype(f({}))>') and of "decltype(...)"
// belong to the head; of braces only those where an initializer stands
// (BraceBeginsInitializer) or that the arguments go on after ('S<T{}>').
int CParser::CollectHead(std::string &head)
{
    // What the head's text tells, read again only when the text changed:
    // a head at its bound no longer grows, and its stops then cost nothing.
    HeadFacts facts;
    // The parentheses the head took in that are open: every '(' and ')'
    // in its text is one that an open head took in (or passed over at its
    // bound), so counting them as they come is enough.
    int parens = 0;
    lastCollected = 0;
    for (;;) {
        const int stop = Collect(head, headStops);
        if (stop == '=' && pos > 0 && rd.text[pos - 1] == '>') {
            // '>=' written as one token compares ('mp_size<L>::value >=
            // 1025') or names an operator: it ends no head.
            if (head.size() < maxStatementText)
                head += '=';
            lastCollected = '=';
            ++pos;
            continue;
        }
        if (stop != ';' && stop != '}' && stop != endOfText)
            facts.Update(head);
        if (stop == '(' && (EndsWithSpecifier(head) || IsNamespaceHead(head))) {
            head.resize(IdentStart(head, head.size()));
            if (!head.empty() && head.back() == ' ')
                head.pop_back();
            facts = HeadFacts();
            SkipParens();
        } else if (stop == '(' && facts.classKeywordAndName && SkipMacroBeforeClassName()) {
            // The macro's name goes; the class's name follows the keyword.
            head.resize(IdentStart(head, head.size()));
            facts = HeadFacts();
        } else if (stop == '[' && NextChar() == '[') {
            SkipBrackets();
        } else if (stop == '{' && (facts.inRequiresClause ||
                                   (facts.open && (BraceBeginsInitializer(lastCollected, parens) ||
                                                   SkipArgumentBraces(false, true))))) {
            if (Cur() == '{') // not yet passed over by SkipArgumentBraces
                SkipBlock();
            lastCollected = '}';
            if (head.size() < maxStatementText)
                head += "{}";
        } else if ((stop == '(' && EndsWithWord(head, "decltype")) ||
                   ((stop == '(' || stop == ')' || stop == '[' || stop == '=') && facts.open)) {
            // A '=' after a '>' that closes template arguments keeps a
            // blank before it, which tells it from '>=' (IsGreaterOperator);
            // "==" is taken whole.
            const bool equality = stop == '=' && NextChar() == '=';
            if (stop == '=' && !equality && !head.empty() && head.back() == '>' &&
                head.size() < maxStatementText)
                head += ' ';
            if (head.size() < maxStatementText && equality)
                head += "==";
            else if (head.size() < maxStatementText)
                head += (char)stop;
            if (stop == '(')
                ++parens;
            else if (stop == ')' && parens > 0)
                --parens;
            lastCollected = (char)stop;
            pos += equality ? 2 : 1;
        } else {
            return stop;
        }
    }
}

// Collects a function's rest: from its '(' up to the first '{', '}' or ';'
// outside its parentheses, which is returned, or moreText once it holds
// `limit` bytes (a later call with the same state goes on).  Braces that
// belong to the statement are kept as "{}":
// - inside parentheses, when a ',' or ')' follows them: a default argument
//   or an initialiser after a type or value name ('locale_ref loc={}',
//   'Char fill=Char{}', 'decltype(f(tag<3>{}))'), a lambda's body
//   ('f([&](int x) { return x; })'), and a braced list without ';' that
//   begins an argument ('FLAG(int, n, {}, "x").OnUpdate(...)');
// - in a constructor's initialiser list, after the ':' that follows the
//   parameters: every brace block inside parentheses ('value(uint64_t{0} -
//   v)') and a member's braced initialiser ('v{1, 2}').
// Any other '{' ends the rest, also inside parentheses left open, so that a
// body among a macro's arguments ('DEPRECATED("x", int f() { return 1; })')
// ends it there.
int CParser::CollectRest(std::string &rest, RestState &state, size_t limit)
{
    for (;;) {
        const int stop = Collect(rest, restStops, limit);
        // What was appended stands at one depth; a ':' that ends what was
        // read so far may begin "::", and is looked at again.
        const size_t end =
            stop == moreText && !rest.empty() && rest.back() == ':' ? rest.size() - 1 : rest.size();
        if (state.depth == 0 && state.parametersRead && !state.initialisers)
            state.initialisers = SingleColon(rest, state.colonsRead) < end;
        state.colonsRead = end;
        if (stop == '(' || stop == ')') {
            const bool closesParameters = stop == ')' && state.depth == 1 && !state.parametersRead;
            if (stop == '(')
                ++state.depth;
            else if (state.depth > 0 && --state.depth == 0)
                state.parametersRead = true;
            if (rest.size() < maxStatementText)
                rest += (char)stop;
            lastCollected = (char)stop;
            ++pos;
            // A first group that leaves less than half of a statement
            // text's room is shortened to that half: the words after it
            // tell a macro call from a declaration, also where the group
            // ends just short of the bound (a table of braced rows).
            if (closesParameters && rest.size() > maxStatementText / 2) {
                rest = ClosedPrefix(rest, maxStatementText / 2);
                state.colonsRead = rest.size();
                state.placeToldAt = std::string::npos;
            }
        } else if (stop == '{' && TakeArgumentBraces(rest, state)) {
            if (rest.size() < maxStatementText)
                rest += "{}";
            lastCollected = '}';
        } else {
            return stop;
        }
    }
}

// Passes over the braces at the position when they belong to the rest
// collected so far (see CollectRest); true then.  Otherwise the position
// stays.  Whether they begin an argument is told by the last character
// read, which past a statement text's bound is no longer the text's last
// (a table of braced rows longer than the bound).
bool CParser::TakeArgumentBraces(const std::string &rest, RestState &state)
{
    if (state.initialisers && (state.depth > 0 || EndsInMemberInitialiserName(rest))) {
        SkipBlock();
        return true;
    }
    if (state.depth == 0)
        return false;
    if (state.placeToldAt != rest.size()) {
        state.placeToldAt = rest.size();
        state.initialiserPlace =
            EndsInDefaultArgument(rest) || EndsInBracedInitialiserName(rest) || EndsInLambdaDeclarator(rest);
    }
    if (state.initialiserPlace)
        return SkipArgumentBraces(true);
    return (lastCollected == '(' || lastCollected == ',') && SkipArgumentBraces(false);
}

// 'class LIB_VISIBILITY("default") parse_error': passes over the arguments
// of the macro whose name ends the head when a name follows them; true
// then.  Otherwise the position stays.
bool CParser::SkipMacroBeforeClassName()
{
    const Mark start = Here();
    if (SkipMacroArguments()) {
        SkipBlanksAndComments();
        if (IsIdent(Cur()))
            return true;
    }
    Rewind(start);
    return false;
}

// An access label at the position ('public:', 'private slot :') is a
// statement of its own, so that the declaration after it begins on its own
// line.  Sets the access level and moves past the ':'; false, with the
// position unmoved, when no label stands there.
bool CParser::TakeAccessLabel()
{
    const int start = pos;
    std::string label;
    for (int words = 0; words < 2 && pos < rd.length; ++words) {
        const int wordStart = pos;
        if (!SkipIdentifier())
            break;
        if (!label.empty())
            label += ' ';
        label.append(rd.text + wordStart, pos - wordStart);
        pos = Scan_SkipClass(rd.text, pos, rd.length, SCAN_SPACE);
    }
    if (!label.empty() && AtSingleColon()) {
        // A macro in capitals that stands for a label in a class body
        // ('PRIVATE_UNLESS_TESTED:') keeps the access level, which only its
        // definition tells.
        if (IsMacroName(label) && BodyName()[0]) {
            ++pos;
            return true;
        }
        label += ':';
        for (const auto &known : accessLabels)
            if (label == known.label) {
                access = known.access;
                ++pos;
                return true;
            }
    }
    pos = start;
    return false;
}

// 'public:', 'protected:' and 'private:' that begin a head (a label that
// spans lines or holds a comment) set the access level.
void CParser::StripAccessLabels(std::string &head)
{
    for (int label; (label = AccessLabelAt(head, 0)) >= 0;) {
        access = accessLabels[label].access;
        head.erase(0, std::strlen(accessLabels[label].label));
    }
}

// Tells what the '(' at the position opens.  Blanks, comments and line ends
// may stand between the parts.  For a parenthesised name the position moves
// to the '(' of its parameters and `name` receives the name; otherwise the
// position stays where it is.
Declarator CParser::ParenthesisedDeclarator(std::string &name)
{
    const Mark start = Here();
    const Declarator found = ReadDeclarator(name);
    if (found != DECLARATOR_NAME)
        Rewind(start);
    return found;
}

Declarator CParser::ReadDeclarator(std::string &name)
{
    ++pos;
    SkipBlanksAndComments();
    const int wordStart = pos;
    const bool word = SkipIdentifier();
    if (word)
        name.assign(rd.text + wordStart, pos - wordStart);
    SkipBlanksAndComments();
    const bool pointer = Cur() == '*';
    if (pointer) {
        ++pos;
        SkipBlanksAndComments();
        if (!SkipIdentifier())
            return DECLARATOR_NONE;
        SkipBlanksAndComments();
    } else if (!word) {
        return DECLARATOR_NONE;
    }
    if (Cur() != ')')
        return DECLARATOR_NONE;
    ++pos;
    SkipBlanksAndComments();
    if (Cur() != '(')
        return DECLARATOR_NONE;
    if (!pointer)
        return DECLARATOR_NAME;
    for (int depth = 0;;) {
        const int c = Cur();
        if (c == endOfText || c == '"' || c == '\'' || c == ';' || c == '{' || c == '}')
            return DECLARATOR_NONE;
        if (c == '\n' || AtComment()) {
            SkipBlanksAndComments();
            continue;
        }
        ++pos;
        if (c == '(')
            ++depth;
        else if (c == ')' && --depth == 0)
            return DECLARATOR_POINTER;
    }
}

// Message-map lines such as 'ON_COMMAND(ID_OPEN, OnOpen)' alone on their
// line, 'DECLARE_MESSAGE_MAP()' and the map's begin and end.
bool CParser::IsMessageMapCall(const std::string &head) const
{
    for (char c : head) {
        if (!IsIdent((unsigned char)c))
            return false;
    }
    if (head == "BEGIN_MESSAGE_MAP" || head == "END_MESSAGE_MAP")
        return true;
    bool declare = StartsWith(head, "DECLARE_");
    if (!declare && !StartsWith(head, "ON_"))
        return false;
    const char *text = rd.text;
    int length = rd.length;
    int p = Scan_SkipClass(text, pos + 1, length, SCAN_SPACE);
    if (p < length && text[p] != ')') {
        for (;;) {
            int word = p;
            p = Scan_SkipClass(text, p, length, SCAN_IDENT);
            if (p == word)
                return false;
            p = Scan_SkipClass(text, p, length, SCAN_SPACE);
            if (p >= length || text[p] != ',')
                break;
            p = Scan_SkipClass(text, p + 1, length, SCAN_SPACE);
        }
    }
    if (p >= length || text[p] != ')')
        return false;
    p = Scan_SkipClass(text, p + 1, length, SCAN_SPACE);
    if (declare && p < length && text[p] == ';')
        p = Scan_SkipClass(text, p + 1, length, SCAN_SPACE);
    return p == length;
}

// '_PUBLIC_FUNCTION(Draw)(CDC*pDC)': the macro's argument, when it is a
// plain name or type, becomes the head, and the character after its ')'
// takes the place of the stop character.  Otherwise nothing changes.
int CParser::AccessMacroArgument(std::string &head)
{
    const Mark start = Here();
    ++pos;
    std::string argument;
    int stop = Collect(argument, headStops);
    bool plain = stop == ')';
    for (char c : argument)
        plain = plain && (IsIdent((unsigned char)c) || c == ' ' || c == '*');
    if (plain) {
        head = argument;
        ++pos;
        return Cur();
    }
    Rewind(start);
    return '(';
}

void CParser::Statement()
{
    statementLine = rd.line;
    if (TakeAccessLabel())
        return;
    if (AtMacroLine()) {
        // What follows the name on its line is a comment, which may go on
        // over lines: the parse passes over it as between statements.
        SkipIdentifier();
        return;
    }
    std::string head;
    while (HeadStatement(head)) {
    }
}

// A statement from its head on; `head` holds what was taken of it so far.
// True when an annotation macro was taken out of the head and the
// statement goes on after its argument.
bool CParser::HeadStatement(std::string &head)
{
    int stop = CollectHead(head);
    if (stop == endOfText)
        return false;
    if (stop == '{' && IsNamespaceHead(head)) {
        EnterBody(BODY_NAMESPACE, "");
        return false;
    }
    // 'extern "C" {', also exported, and a module's 'export {' hold
    // declarations as the text around them does.
    if (stop == '{' && (head.compare(ExportPrefixEnd(head, 0), std::string::npos, "extern\"C\"") == 0 ||
                        head == "export")) {
        EnterBody(BODY_EXTERN, "");
        return false;
    }
    if (StartsWith(head, "typedef ")) {
        SkipInitialiser();
        return false;
    }
    StripAccessLabels(head);
    if (stop == '(' && (head == "static_assert" || head == "_Static_assert")) {
        SkipParens();
        return false;
    }
    // 'template<class T> class X {', a requires-clause after it, and
    // 'template<...> struct' open bodies as they would without them.
    size_t declared = DeclarationStart(head);
    if (declared == std::string::npos)
        declared = 0;
    if (stop == '{' && head.compare(declared, 6, "class ") == 0) {
        OpenClass(head, declared + 6, 3);
        return false;
    }
    // Structs and unions are listed as classes are, their members public
    // until a label says otherwise.
    const size_t structName = head.compare(declared, 7, "struct ") == 0  ? declared + 7
                              : head.compare(declared, 6, "union ") == 0 ? declared + 6
                                                                         : 0;
    if (stop == '{' && structName > 0) {
        OpenClass(head, structName, 1);
        return false;
    }
    stop = TakeOperatorBrackets(head, stop);
    if (stop == '[') {
        SkipBrackets();
        return false;
    }
    if (stop == '(' && IsAccessMacro(head))
        stop = AccessMacroArgument(head);
    if (stop == '(') {
        std::string name;
        switch (ParenthesisedDeclarator(name)) {
        case DECLARATOR_POINTER:
            SkipParens();
            SkipBlanksAndComments();
            SkipParens();
            return false;
        case DECLARATOR_NAME:
            if (!head.empty() && IsIdent((unsigned char)head.back()))
                head += ' ';
            head += name;
            break;
        case DECLARATOR_NONE:
            break;
        }
    }
    if (stop == '(' && IsMessageMapCall(head)) {
        SkipParens();
        return false;
    }
    // 'operator=', 'operator+=', 'operator==': the '=' belongs to the name.
    while (stop == '=') {
        if (!EndsWithOperator(head)) {
            // An alias, a variable template or a concept names one thing,
            // so only ';' ends it: a ',' there is in template arguments and
            // braces hold a requires-expression's body.
            SkipInitialiser(declared == 0 && head.compare(0, 6, "using ") != 0 ? INITIALISER_OF_DECLARATOR
                                                                                : INITIALISER_TO_END);
            return false;
        }
        head += '=';
        ++pos;
        SkipBlanksAndComments();
        stop = Cur() == '(' ? '(' : Collect(head, headStops);
    }
    switch (stop) {
    case '{':
        SkipBlock();
        return false;
    case '}':
        // The '}' ends a body once: a head before it is dropped and the '}'
        // is read again as a statement of its own.
        if (head.empty()) {
            CloseBody();
            ++pos;
        }
        return false;
    case '(':
        if (head.empty()) {
            SkipFunctionRest();
            return false;
        }
        return Function(head);
    default:
        return false;
    }
}

// 'bool operator()(int a)', 'int &operator[](int i)' and 'void *operator
// new[](size_t)': the first pair of brackets is part of the operator's
// name.  Returns the stop character after them, or `stop` when the head
// names no such operator.
int CParser::TakeOperatorBrackets(std::string &head, int stop)
{
    const bool call = stop == '(' && NextChar() == ')' && EndsWithWord(head, "operator");
    const bool index = stop == '[' && NextChar() == ']' &&
                       (EndsWithWord(head, "operator") || EndsWithWord(head, "operator new") ||
                        EndsWithWord(head, "operator delete"));
    if (!call && !index)
        return stop;
    head += (char)stop;
    head += (char)NextChar();
    pos += 2;
    SkipBlanksAndComments();
    return Cur() == '(' ? '(' : Collect(head, headStops);
}

// A class, struct or union body, listed with its name; members are named
// with the innermost one that holds them, and a nested one's name stands
// alone ('Inner', not 'Outer::Inner').  One without a name is skipped.
void CParser::OpenClass(const std::string &head, size_t nameFrom, int defaultAccess)
{
    const std::string name = ClassHeadName(head, nameFrom);
    if (name.empty() || bodyCount >= maxOpenBodies) {
        SkipBlock();
        return;
    }
    int32_t declaration = declarations->GetCount();
    declarations->Insert(head.c_str(), -1, &statementLine);
    entries->Insert(name.c_str(), -1, &declaration);
    Str_CopyBoundA(lastClass, name.c_str(), sizeof lastClass);
    EnterBody(BODY_CLASS, name.c_str());
    access = defaultAccess;
}

void CParser::EnterBody(char kind, const char *className)
{
    if (bodyCount >= maxOpenBodies) {
        SkipBlock();
        return;
    }
    OpenBody &body = bodies[bodyCount++];
    body.kind = kind;
    body.savedAccess = (char)access;
    Str_CopyBoundA(body.className, className, sizeof body.className);
    if (kind == BODY_CLASS)
        ++classDepth;
    ++pos;
}

// The end of a body restores the class and access level around it.
void CParser::CloseBody()
{
    if (bodyCount == 0) {
        access = 0;
        return;
    }
    const OpenBody &body = bodies[--bodyCount];
    if (body.kind == BODY_CLASS)
        --classDepth;
    access = body.savedAccess;
}

// Reads a function's rest from its '(' until the macro-call test can tell
// what the head is.  A macro call needs only the words after its
// arguments, so only a short beginning is read, and a longer one while the
// test cannot tell; a declaration gets its whole rest, and parsing goes on
// where that stopped.  Returns the test's answer, never MACRO_UNDECIDED.
MacroCall CParser::ReadRest(const std::string &head, std::string &rest)
{
    RestState state;
    size_t limit = firstRestLimit;
    for (;;) {
        const int stop = CollectRest(rest, state, limit);
        const bool complete = stop != moreText;
        const MacroCall call = MacroCallOf(head, rest, stop, complete, BodyName());
        if (call != MACRO_UNDECIDED) {
            if (!complete && call == MACRO_CALL_NONE)
                CollectRest(rest, state, std::string::npos);
            return call;
        }
        // Past the statement texts' bound the rest no longer grows, so it
        // is read to its end.
        limit = rest.size() >= maxStatementText ? std::string::npos : 2 * rest.size();
    }
}

// A function head: its entry and declaration are recorded unless the
// head turns out to be a macro call.  True when an annotation macro was
// taken out of the head and the statement goes on.
bool CParser::Function(std::string &head)
{
    std::string name = FunctionName(head);
    const bool inClass = classDepth > 0;
    // Access labels in a body that is no class, struct or union list only
    // members of the class read last, named with it ('void
    // CView::CInner::Work()'); the declaration keeps the name without that
    // class.
    const std::string qualifier = std::string(lastClass) + "::";
    const size_t nameStart = head.size() - name.size();
    const bool memberOfLastClass = !inClass && access > 0 && lastClass[0] && nameStart >= qualifier.size() &&
                                   head.compare(nameStart - qualifier.size(), qualifier.size(), qualifier) == 0 &&
                                   (nameStart == qualifier.size() ||
                                    !IsIdent((unsigned char)head[nameStart - qualifier.size() - 1]));
    // A member more private than asked for is not listed either.
    if (name.empty() || (access > 0 && !inClass && !memberOfLastClass) || access > accessLevel) {
        SkipFunctionRest();
        return false;
    }
    std::string entry;
    if (inClass || memberOfLastClass) {
        entry = inClass ? ClassName() : lastClass;
        entry += "::";
        entry += name;
    } else {
        entry = StartsWith(name, "::") ? name.substr(2) : name;
    }
    if (entry.size() > (size_t)maxEntryText)
        entry.resize(maxEntryText);

    const Mark parameters = Here();
    std::string rest;
    const MacroCall call = ReadRest(head, rest);
    switch (call) {
    case MACRO_CALL:
        // The rest of the line where the call ends goes with it; arguments
        // that span lines are passed over whole, braces and all.
        Rewind(parameters);
        if (!SkipMacroArguments() || rd.line == parameters.line) {
            Rewind(parameters);
            ToLineEnd();
        }
        return false;
    case MACRO_CALL_BEFORE_DECLARATION:
        Rewind(parameters);
        SkipMacroArguments();
        SkipBlanksAndComments();
        return false;
    case MACRO_ANNOTATION:
        Rewind(parameters);
        SkipMacroArguments();
        // An annotation stands on the head of the function it annotates;
        // a macro call that a directive or an empty line parts from what
        // follows ends its own statement, so that the declaration after it
        // begins at its own line.
        if (!HeadGoesOn())
            return false;
        head.resize(IdentStart(head, head.size()));
        return true;
    case MACRO_CALL_NONE:
        // A macro call ('SUPPRESS_WARNING(5245)', 'PUSH WARN(1)') that an
        // empty line or a directive parts from the next words ends there:
        // no head spans them.
        if (FollowedByPartedWords(head, rest, parameters)) {
            Rewind(parameters);
            SkipMacroArguments();
            return false;
        }
        break;
    case MACRO_UNDECIDED:
        break;
    }
    std::string declared = head;
    if (memberOfLastClass)
        declared.erase(nameStart - qualifier.size(), qualifier.size());
    size_t skip = declared.size() > 7 && Str_CompareNoCaseNA(declared.c_str(), "inline ", 7) == 0 ? 7 : 0;
    std::string declaration = declared.substr(skip) + rest;
    int32_t index = declarations->GetCount();
    declarations->InsertN((int)declaration.size(), declaration.data(), -1, &statementLine);
    entries->InsertN((int)entry.size(), entry.data(), -1, &index);
    if (Cur() == '{' && IsFunctionTryBlock(rest))
        SkipTryBlock();
    return false;
}

} // namespace ScanC
