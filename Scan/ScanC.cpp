// The C and C++ scanner.  The parser reads the text statement by statement
// and compiles nothing: it skips comments, literals, directives,
// initialisers and every brace block that holds no declarations of
// interest, and takes a statement head that ends in '(' as a function.
// Checkpoints between statements let a later scan resume just before the
// first changed line.
#include "Scan/ScanC.h"

#include "Scan/ScanCursor.h"
#include "Scan/ScanProcs.h"
#include "Scan/ScanText.h"

#include "TextLib/CaseMap.h"
#include "TextLib/StrBound.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Type names: an identifier of this table after a parameter list marks a
// declaration, not a macro call.  Searched linearly without regard to case.
const char *const ScanCTypeNames[] = {
    "const", "char", "int", "short", "long", "unsigned", "double", "float", "void", "INT",
    "LONG", "UINT", "LPCSTR", "LPSTR", "HWND", "CWnd", "CString", "time_t", "FLOAT", "DOUBLE",
    "HANDLE", "HBRUSH", "HDC", "HBITMAP", "CONST", "CHAR", "BOOL", "BOOLEAN", "CALLBACK", "VOID",
    "COLORREF", "HCURSOR", "HDROP", "HFILE", "HFONT", "HGLOBAL", "HICON", "HKEY", "HMODULE",
    "HPEN", "LPARAM", "WLPARAM", "LPBOOL", "LPBYTE", "LPVOID", "LPCVOID", "LPWORD", "LPCWORD",
    "LPDWORD", "LPCDWORD", "UNSIGNED", "LPCBYTE", "LPINT", "LPUINT", "LPLONG", "LRESULT",
    "uchar", "ushort", "ulong", "size_t", "__int64", "__int32", "__int16", "__int8", "TCHAR",
    "BYTE", "WORD", "DWORD", "QWORD", "byte", "word", "dword", "qword", "CStringChain",
    "CFileBuffer", "CRegKeys", "CDataField", "CDataList", "CMapFile", "CFile", "CView", "CEdit",
    "CComboBox", "CListCtrl", "CTreeCtrl", "CListbox", "CButton", "CDC", "CTreeListCtrl",
    "CStartProg", "CTextBuffer", "CListBox", "QString", "QFile", "QStringList", "QTable",
    "QComboTableItem", "QCheckTableItem", "QPopupMenu", "QToolBar", "QToolButton",
    "QTextBrowser", "QWidget", "QMessageBox", "QProcess", "QUrl", "QListViewItem", "QListView",
    "QListBoxItem", "QListBox", "QTextStream", "QSocket", "QDictIterator", "QDict", "QMap",
    "QPoint", "QSize", "QApplication", "QBrush", "QButton", "QCanvas", "QChar", "QCheckBox",
    "QClipboard", "QColor", "QComboBox", "QComboTableItem", "QCursor", "QDate", "QDir",
    "QDialog", "QEvent", "QFileDialog", "QFont", "QIconView", "QImage", "QLabel", "QMenuBar",
    "QMouseEvent", "QMoveEvent", "QObject", "QPen", "QPixmap", "QProgressBar", "QPtrList",
    "QRect", "QScrollBar", "QSlider", "QSound", "QTabBar", "QTabDialog", "QTable", "QTextEdit",
    "QTimer", "QTimerEvent",
};
static_assert(sizeof ScanCTypeNames / sizeof *ScanCTypeNames == 155, "155 type names");

// Macros that wrap a member's name or type, in ascending byte order.
const char *const ScanCAccessMacros[] = {
    "_INLINE_FUNCTION",       "_INTERFACE_DECLARATION", "_INTERFACE_METHOD",
    "_PRIVATE_DECLARATION",   "_PRIVATE_FUNCTION",      "_PROTECTED_DECLARATION",
    "_PROTECTED_FUNCTION",    "_PUBLIC_DECLARATION",    "_PUBLIC_FUNCTION",
};

// What the skippers look for; the end of a line is handled apart, since
// lines carry no line break.
constexpr CharSet blockSet = Scan_MakeCharSet("\"#'/{}");
constexpr CharSet bracketSet = Scan_MakeCharSet("\"#'/;[]{}");
constexpr CharSet initialiserSet = Scan_MakeCharSet("\"#'(),/;{}");
constexpr CharSet functionRestSet = Scan_MakeCharSet("\"#'(),/:;{}");
constexpr CharSet macroCallStops = Scan_MakeCharSet("():{}~");

const char headStops[] = "{}()[=;";
const char restStops[] = "{}();";

// What Collect returns when it stopped at its limit.
const int moreText = -2;
// How much of a function's rest is read first.
const size_t firstRestLimit = 64;

const int maxOpenBodies = 64;
const int maxClassName = 63;
const int maxEntryText = 1023;
// Statement texts keep at most this many bytes; the parse reads on.
const size_t maxStatementText = 8192;

bool IsIdent(int c)
{
    return c >= 0 && (CharClassTable[c & 0xFF] & SCAN_IDENT) != 0;
}

bool StartsWith(const std::string &text, const char *prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool IsTypeName(const char *word, int length)
{
    for (const char *name : ScanCTypeNames) {
        if ((int)std::strlen(name) == length && Str_CompareNoCaseNA(word, name, length) == 0)
            return true;
    }
    return false;
}

bool IsAccessMacro(const std::string &head)
{
    int low = 0, high = (int)(sizeof ScanCAccessMacros / sizeof *ScanCAccessMacros) - 1;
    while (low <= high) {
        int mid = (low + high) / 2;
        int order = head.compare(ScanCAccessMacros[mid]);
        if (order == 0)
            return true;
        if (order < 0)
            high = mid - 1;
        else
            low = mid + 1;
    }
    return false;
}

// Start of the identifier that ends at `end` in the text.
size_t IdentStart(const std::string &text, size_t end)
{
    while (end > 0 && IsIdent((unsigned char)text[end - 1]))
        --end;
    return end;
}

// True when the last identifier of the head, symbols after it passed
// over, is "operator".
bool EndsWithOperator(const std::string &head)
{
    size_t end = head.size();
    while (end > 0 && !IsIdent((unsigned char)head[end - 1]) && head[end - 1] != ' ')
        --end;
    size_t start = IdentStart(head, end);
    return head.compare(start, end - start, "operator") == 0;
}

// True when a number ends at `end` in the text ('2', '0x1F'): a word that
// begins with a digit.  Most words end in a letter, which is told at once.
bool IsNumberEnd(const std::string &text, size_t end)
{
    if (end == 0 || !IsIdent((unsigned char)text[end - 1]) || (text[end - 1] >= 'a' && text[end - 1] <= 'z'))
        return false;
    size_t start = end;
    while (start > 0 && IsIdent((unsigned char)text[start - 1]))
        --start;
    return start < end && text[start] >= '0' && text[start] <= '9';
}

// How far back the '(' of a group that ends right before a '<' is looked
// for: an operand's group is short ('sizeof(A)'), and the look must not
// make a long head cost its square.
const size_t kOperandGroupLook = 256;

// True when the ')' before `end` closes an operand's group: one without a
// name before it ('(1 + 2)'), or the group of 'sizeof', 'alignof' or
// 'noexcept' ('sizeof...(Ts)' too).  After any other name the group is a
// macro's call, which may write a template's name ('CAT(bind, 1)<F>').
bool ClosesOperandGroup(const std::string &text, size_t end)
{
    const size_t limit = end > kOperandGroupLook ? end - kOperandGroupLook : 0;
    int depth = 0;
    size_t open = end;
    for (size_t i = end; i > limit; --i) {
        const char c = text[i - 1];
        if (c == ')')
            ++depth;
        else if (c == '(' && --depth == 0) {
            open = i - 1;
            break;
        }
    }
    if (open == end)
        return false;
    size_t nameEnd = open;
    while (nameEnd > 0 && text[nameEnd - 1] == ' ')
        --nameEnd;
    if (nameEnd >= 3 && text.compare(nameEnd - 3, 3, "...") == 0)
        nameEnd -= 3;
    const size_t nameStart = IdentStart(text, nameEnd);
    if (nameStart == nameEnd)
        return true;
    const std::string name = text.substr(nameStart, nameEnd - nameStart);
    return name == "sizeof" || name == "alignof" || name == "noexcept";
}

// True when the '<' at `at` belongs to an operator ('<=', '<<', '<=>'):
// no template argument list begins with '<' or '=', so such a '<' is a
// comparison or a shift and opens nothing ('trait<A>::value <= 3').  Nor
// does one follow a number or an operand's group, which no template's
// name is ('enable_if_t<sizeof(A) < 2, int>').
bool IsLessOperator(const std::string &text, size_t at)
{
    return (at + 1 < text.size() && (text[at + 1] == '=' || text[at + 1] == '<')) ||
           (at > 0 && (text[at - 1] == '<' || IsNumberEnd(text, at) ||
                       (text[at - 1] == ')' && ClosesOperandGroup(text, at))));
}

// True when the '>' at `at` belongs to the operator '>=': the statement
// texts keep a blank between a '>' that closes template arguments and a
// '=' after it ('enable_if_t<B, int> = 0' collects as 'enable_if_t<B,int>
// =0'), so a '=' right after a '>' was written right after it, which
// makes one token ('mp_size<L>::value >= 1025').
bool IsGreaterOperator(const std::string &text, size_t at)
{
    return at + 1 < text.size() && text[at + 1] == '=' && (at + 2 == text.size() || text[at + 2] != '=');
}

// True when `text` begins with a '=' that no other '=' follows before
// `end`: an assignment or a default, not "==".
bool IsLoneEquals(const char *text, const char *end)
{
    return text < end && text[0] == '=' && (text + 1 == end || text[1] != '=');
}

// Start of the balanced template argument list '<...>' that ends at `end`
// (the character before it is '>'), or npos when none ends there.  Angle
// brackets count only outside parentheses and brackets ('fn<A,
// X<(sizeof(A) > 2)>>').
size_t TemplateArgumentsStart(const std::string &text, size_t end)
{
    int depth = 0, parens = 0;
    for (size_t i = end; i > 0; --i) {
        const char c = text[i - 1];
        // What stands above ']' (small letters, '_', braces), most of a
        // text, is none of the brackets and is passed over at once.
        if ((unsigned char)c > ']')
            continue;
        if (c == ')' || c == ']')
            ++parens;
        else if ((c == '(' || c == '[') && parens > 0)
            --parens;
        else if (parens > 0)
            continue;
        else if (c == '>' && !IsGreaterOperator(text, i - 1))
            ++depth;
        else if (c == '<' && !IsLessOperator(text, i - 1) && --depth == 0)
            return i - 1;
    }
    return std::string::npos;
}

// Start of a name that ends at `end`: an identifier with the template
// arguments after it ('Hash<Key>'), or end when none ends there.
size_t NameStart(const std::string &text, size_t end)
{
    if (end > 0 && text[end - 1] == '>') {
        size_t arguments = TemplateArgumentsStart(text, end);
        if (arguments == std::string::npos)
            return end;
        size_t start = IdentStart(text, arguments);
        return start < arguments && text.compare(start, arguments - start, "operator") != 0 ? start
                                                                                          : end;
    }
    return IdentStart(text, end);
}

// True when `word` stands at `at` as a whole word.
bool IsWordAt(const std::string &text, size_t at, const char *word)
{
    const size_t length = std::strlen(word);
    return text.compare(at, length, word) == 0 && (at == 0 || !IsIdent((unsigned char)text[at - 1])) &&
           (at + length >= text.size() || !IsIdent((unsigned char)text[at + length]));
}

// Follows a group that opens with '(' or '<' through a text that may
// grow, so that what is appended is read only once.  Angle brackets count
// only outside parentheses and brackets ('C<(N > 1)>', 'Ptr<T[]>'), and a
// '<' of an operator opens nothing (IsLessOperator).
class GroupScan {
public:
    GroupScan(char open, size_t from) : open(open), read(from) {}

    // Reads on to the end of the text: the end of the group, npos while it
    // is still open.  A '<' that ends the text is read again once the text
    // has grown, since what follows it tells whether it opens arguments.
    size_t ReadOn(const std::string &text)
    {
        for (; read < text.size(); ++read) {
            const char c = text[read];
            // What stands above ']' (small letters, '_', braces), most of
            // a text, is none of the brackets and changes nothing.
            if ((unsigned char)c > ']')
                continue;
            if (c == '(' || c == '[') {
                ++parens;
            } else if (c == ')' || c == ']') {
                if (parens > 0)
                    --parens;
            } else if (c == '<' && open == '<' && parens == 0) {
                if (read + 1 == text.size())
                    return std::string::npos;
                if (!IsLessOperator(text, read))
                    ++depth;
            } else if (c == '>' && open == '<' && parens == 0) {
                if (!IsGreaterOperator(text, read))
                    --depth;
            }
            if ((open == '(' ? parens : depth) == 0)
                return read + 1;
        }
        return std::string::npos;
    }

private:
    char open;
    size_t read;
    int depth = 0, parens = 0;
};

// End of the group that opens at `from` ('(' or '<'), npos while it is
// still open at the end of the text.  Angle brackets count only outside
// parentheses and brackets ('C<(N > 1)>', 'Ptr<T[]>').
size_t GroupEnd(const std::string &text, size_t from)
{
    GroupScan scan(text[from], from);
    return scan.ReadOn(text);
}

// End of the template parameter lists at `from` ('template<class T>',
// perhaps more than one), `from` without any, npos while the last one is
// still open.  The parentheses and brackets of default arguments are
// passed over.
size_t TemplatePrefixEnd(const std::string &head, size_t from)
{
    const char keyword[] = "template<";
    const size_t keywordLength = sizeof keyword - 1;
    size_t end = from;
    while (end != std::string::npos && head.compare(end, keywordLength, keyword) == 0)
        end = GroupEnd(head, end + keywordLength - 1);
    return end;
}

// End of the requires-clause at `from` ('requires C<T> && (sizeof(T) > 1)'),
// `from` when none begins there, npos while it is still open at the end of
// the head.  Its terms are names with qualifiers and template arguments,
// parenthesised expressions or requires-expressions, joined by "&&" and
// "||".
size_t RequiresClauseEnd(const std::string &head, size_t from)
{
    const char keyword[] = "requires";
    const size_t keywordLength = sizeof keyword - 1;
    const size_t n = head.size();
    if (head.compare(from, keywordLength, keyword) != 0 ||
        (from + keywordLength < n && IsIdent((unsigned char)head[from + keywordLength])))
        return from;
    size_t i = from + keywordLength;
    for (;;) {
        while (i < n && (head[i] == ' ' || head[i] == '!'))
            ++i;
        if (i >= n)
            return std::string::npos;
        if (IsWordAt(head, i, keyword)) {
            // A requires-expression: its parameters and its body, which the
            // head keeps as "{}".
            i += keywordLength;
            if (i < n && head[i] == '(')
                i = GroupEnd(head, i);
            if (i == std::string::npos || i >= n)
                return std::string::npos;
            if (head.compare(i, 2, "{}") != 0)
                return i;
            i += 2;
        } else if (head[i] == '(') {
            i = GroupEnd(head, i);
        } else {
            const size_t term = i;
            for (;;) {
                while (i < n && (IsIdent((unsigned char)head[i]) || head[i] == ':'))
                    ++i;
                if (i >= n || head[i] != '<')
                    break;
                i = GroupEnd(head, i);
                if (i == std::string::npos || head.compare(i, 2, "::") != 0)
                    break;
            }
            if (i == term)
                return i;
        }
        if (i == std::string::npos)
            return i;
        while (i < n && head[i] == ' ')
            ++i;
        if (head.compare(i, 2, "&&") != 0 && head.compare(i, 2, "||") != 0)
            return i;
        i += 2;
    }
}

// True when a line holds nothing but blanks, tabs, form feeds and vertical
// tabs: it parts two heads as an empty line does (GNU sources put a form
// feed alone on the line between the parts of a file).
bool IsBlankLine(const char *text, int length)
{
    for (int i = 0; i < length; ++i) {
        if (!(Scan_ClassOf(text[i]) & SCAN_BLANK) && !Scan_IsPageBreak((unsigned char)text[i]))
            return false;
    }
    return true;
}

template <size_t N>
bool IsWordOf(const char *word, int length, const char *const (&words)[N])
{
    for (const char *candidate : words) {
        if ((int)std::strlen(candidate) == length && std::memcmp(word, candidate, length) == 0)
            return true;
    }
    return false;
}

// True when a word is written as macros are: capitals, digits and '_', with
// a letter among them.
bool IsMacroName(const std::string &word)
{
    bool letter = false;
    for (char c : word) {
        if (c >= 'A' && c <= 'Z')
            letter = true;
        else if (!(c == '_' || (c >= '0' && c <= '9')))
            return false;
    }
    return letter;
}

// Access labels that may begin a head, with their access level.
const struct {
    const char *label;
    int access;
} accessLabels[] = {
    {"public:", 1},      {"protected:", 2},      {"private:", 3},
    {"public slot:", 1}, {"protected slot:", 2}, {"private slot:", 3},
};

// Index in accessLabels of the label at `at` in the head, -1 for none.
int AccessLabelAt(const std::string &head, size_t at)
{
    if (at >= head.size() || head[at] != 'p')
        return -1;
    for (int i = 0; i < (int)(sizeof accessLabels / sizeof *accessLabels); ++i) {
        if (head.compare(at, std::strlen(accessLabels[i].label), accessLabels[i].label) == 0)
            return i;
    }
    return -1;
}

// End of the access labels that begin a head.
size_t AccessLabelsEnd(const std::string &head)
{
    size_t end = 0;
    for (int label; (label = AccessLabelAt(head, end)) >= 0;)
        end += std::strlen(accessLabels[label].label);
    return end;
}

// Words after which a macro's name only tells how the declaration is made
// visible ('LIB_EXPORT template <class T> class vec', 'LIB_EXPORT struct
// plain'), as the word "export" of a module's interface does before any
// declaration.
const char *const exportableKeywords[] = {"class", "struct", "union", "namespace", "template", "inline"};

// End of the words at `from` that make a declaration visible: "export"
// and a macro's name before a type, a namespace or a template head, each
// with the blank after it; `from` when none stands there.
size_t ExportPrefixEnd(const std::string &head, size_t from)
{
    for (;;) {
        // Most heads begin with a small letter other than the 'e' of
        // "export", which is told at once: every statement asks.
        const char first = from < head.size() ? head[from] : 0;
        if (first != 'e' && first != '_' && !(first >= 'A' && first <= 'Z'))
            return from;
        size_t wordEnd = from;
        while (wordEnd < head.size() && IsIdent((unsigned char)head[wordEnd]))
            ++wordEnd;
        if (wordEnd == from || wordEnd >= head.size() || head[wordEnd] != ' ')
            return from;
        const size_t next = wordEnd + 1;
        size_t nextEnd = next;
        while (nextEnd < head.size() && IsIdent((unsigned char)head[nextEnd]))
            ++nextEnd;
        const bool exportWord = wordEnd - from == 6 && head.compare(from, 6, "export") == 0;
        if (!exportWord && !(IsWordOf(head.data() + next, (int)(nextEnd - next), exportableKeywords) &&
                             IsMacroName(head.substr(from, wordEnd - from))))
            return from;
        from = next;
    }
}

// End of what a head begins with before its declaration: access labels
// and the words that make it visible.
size_t HeadPrefixEnd(const std::string &head)
{
    return ExportPrefixEnd(head, AccessLabelsEnd(head));
}

// Where the declaration proper begins: after access labels, "export", the
// template parameter lists and a requires-clause; npos while either is
// still open.
size_t DeclarationStart(const std::string &head)
{
    const size_t prefixEnd = TemplatePrefixEnd(head, HeadPrefixEnd(head));
    return prefixEnd == std::string::npos ? prefixEnd : RequiresClauseEnd(head, prefixEnd);
}

// True when a head ends inside the requires-clause after its template
// parameters, where a '{' opens the body of a requires-expression.
bool InRequiresClause(const std::string &head)
{
    const size_t prefixEnd = TemplatePrefixEnd(head, HeadPrefixEnd(head));
    return prefixEnd != std::string::npos && RequiresClauseEnd(head, prefixEnd) == std::string::npos;
}

// True when the head's last word is `word`.
bool EndsWithWord(const std::string &head, const char *word)
{
    const size_t length = std::strlen(word);
    return head.size() >= length && IsWordAt(head, head.size() - length, word);
}

// True when the text from `at` closes a parenthesis that it did not open:
// what stands at `at` is inside a group, such as the operand of "decltype"
// ('decltype(&T::operator()) pick_up').
bool InClosedGroup(const std::string &text, size_t at)
{
    int depth = 0;
    for (size_t i = at; i < text.size(); ++i) {
        if (text[i] == '(')
            ++depth;
        else if (text[i] == ')' && --depth < 0)
            return true;
    }
    return false;
}

// Start of the word "operator" that names the operator function at the end
// of the head, or npos.  What follows the word is the operator: symbols
// ('operator+=', 'operator[]'), a type ('operator bool') or a literal
// suffix ('operator""_km').
size_t OperatorNameStart(const std::string &head)
{
    size_t declared = DeclarationStart(head);
    if (declared == std::string::npos)
        declared = 0;
    const char keyword[] = "operator";
    for (size_t at = head.rfind(keyword); at != std::string::npos && at >= declared;
         at = at > 0 ? head.rfind(keyword, at - 1) : std::string::npos) {
        if (IsWordAt(head, at, keyword) && !InClosedGroup(head, at))
            return at;
    }
    return std::string::npos;
}

// True when the word "operator" at `at` names a conversion to a type
// ('operator bool', 'operator std::enable_if_t<A == B, E>'), whose
// template arguments are read as any others are.
bool IsConversionOperator(const std::string &head, size_t at)
{
    const size_t type = at + std::strlen("operator");
    return type + 1 < head.size() && head[type] == ' ' && IsIdent((unsigned char)head[type + 1]);
}

// Where a head ends inside template arguments, as in 'class Fn<R(A...)>',
// 'class Ptr<T[]>' or 'enable_if_t<is_void<T>(), int> f': the '<' after a
// name (not the one of an operator's name, but one of the type that a
// conversion operator names) whose group is still open, npos for none.
size_t OpenTemplateArguments(const std::string &head)
{
    const size_t declared = DeclarationStart(head);
    const size_t first = declared == std::string::npos ? declared : head.find('<', declared);
    if (first == std::string::npos)
        return first;
    const size_t op = OperatorNameStart(head);
    const size_t end = op == std::string::npos || IsConversionOperator(head, op) ? head.size() : op;
    for (size_t i = first; i < end; i = head.find('<', i)) {
        if (i == 0 || !IsIdent((unsigned char)head[i - 1])) {
            ++i;
            continue;
        }
        const size_t group = i;
        i = GroupEnd(head, i);
        if (i == std::string::npos)
            return group;
    }
    return std::string::npos;
}

// True when a head ends inside parentheses after its template parameters,
// as in the operand of "decltype(...)": every other group kept there is
// closed by the time the head goes on.
bool DecltypeOpen(const std::string &head)
{
    const size_t declared = DeclarationStart(head);
    if (declared == std::string::npos)
        return false;
    int parens = 0;
    for (size_t i = declared; i < head.size(); ++i) {
        if (head[i] == '(')
            ++parens;
        else if (head[i] == ')' && parens > 0)
            --parens;
    }
    return parens > 0;
}

// The function name at the end of a head: the last identifier (with the
// template arguments of a specialisation), or the operator named after the
// word "operator" ('operator+', 'operator bool', 'operator""_km'); a '~'
// before it and one "::" qualifier (a template's with its arguments) belong
// to it.  Empty when the head ends in something else.
std::string FunctionName(const std::string &head)
{
    size_t end = head.size();
    size_t start = OperatorNameStart(head);
    if (start == std::string::npos) {
        start = NameStart(head, end);
        if (start == end)
            return std::string();
    }
    if (start > 0 && head[start - 1] == '~')
        --start;
    if (start >= 2 && head.compare(start - 2, 2, "::") == 0)
        start = NameStart(head, start - 2);
    return head.substr(start);
}

// Position of the first ':' after `from` that is not part of "::" nor
// inside parentheses ('decltype(a == b ? 0:0)'), or the end of the text.
size_t SingleColon(const std::string &text, size_t from)
{
    int parens = 0;
    for (size_t i = from; i < text.size(); ++i) {
        // Letters, '_' and most symbols stand above ':' and are passed
        // over at once.
        if ((unsigned char)text[i] > ':')
            continue;
        if (text[i] == '(')
            ++parens;
        else if (text[i] == ')' && parens > 0)
            --parens;
        if (text[i] != ':' || parens > 0)
            continue;
        if (i + 1 < text.size() && text[i + 1] == ':')
            ++i;
        else
            return i;
    }
    return text.size();
}

// Words that begin a declaration.  After a parenthesised group they end a
// macro call written without ';', as in 'SUPPRESS(4251) namespace x {'.
const char *const declarationKeywords[] = {
    "namespace", "class", "struct", "union", "enum", "template", "extern", "typedef", "using",
};
// Of those, the ones that may also begin the parameter declarations of an
// old-style definition: 'int area(p) struct point *p; {'.
const char *const taggedTypeKeywords[] = {"struct", "union", "enum"};
// Words after a parameter list that belong to the function, with an
// argument in parentheses or not: 'void swap(Buffer&) noexcept(true)'.
const char *const functionSuffixes[] = {"noexcept", "throw", "requires", "__attribute__"};

enum MacroCall {
    MACRO_CALL_NONE,
    // A macro call: the rest of the line where its name ended goes with it.
    MACRO_CALL,
    // A macro call that a declaration keyword ends: parsing goes on at the
    // keyword.
    MACRO_CALL_BEFORE_DECLARATION,
    // A macro call that annotates the function after it, after template
    // parameters ('template <class T> DEPRECATED("x") int f(T)') or after a
    // type ('static void ATTR(1, 2) die(...)'): the statement goes on
    // without it.
    MACRO_ANNOTATION,
    // What was read of the rest does not tell yet.
    MACRO_UNDECIDED,
};

// Words that may follow a macro alone on its line: they begin a
// declaration, so the macro ends at its line.
const char *const macroLineFollowers[] = {
    "namespace", "class",  "struct",    "union",     "enum",     "template",
    "typedef",   "using",  "extern",    "inline",    "static",   "static_assert",
    "constexpr", "friend", "virtual",   "explicit",  "public",   "protected",
    "private",
};

// True when a head is a bare name that may be a macro's: one identifier
// and not the name of the class or struct (without template arguments)
// whose constructor it would be.
bool IsBareName(const std::string &head, const char *className)
{
    for (char c : head) {
        if (!IsIdent((unsigned char)c))
            return false;
    }
    const char *arguments = std::strchr(className, '<');
    const size_t nameLength = arguments ? (size_t)(arguments - className) : std::strlen(className);
    return !head.empty() && head.compare(0, std::string::npos, className, nameLength) != 0;
}

// What a test on the beginning of a function's rest found.
enum Reading {
    READS_NO,
    READS_YES,
    // The test reached the end of what was read.
    READS_OPEN,
};

// Whether the text from `from` reads as the head of a function: two names
// or more ('inline int next', 'unsigned long checksum'), a qualified name
// counting once, with template arguments, '*' and '&' between them, the
// last one directly before '('.  An operator's symbols belong to its name
// ('bool operator<=(').
Reading DeclaresFunction(const std::string &text, size_t from)
{
    int names = 0;
    bool afterName = false, qualified = false;
    for (size_t i = from; i < text.size();) {
        const char c = text[i];
        if (IsIdent((unsigned char)c)) {
            if (!qualified)
                ++names;
            const size_t word = i;
            i += Str_SpanClassNA(text.data() + i, SCAN_IDENT, (int)(text.size() - i));
            if (IsWordAt(text, word, "operator")) {
                if (text.compare(i, 2, "()") == 0)
                    i += 2;
                while (i < text.size() && text[i] != 0 && std::strchr("+-*/%^&|~!=<>,[]\"", text[i]))
                    ++i;
            }
            afterName = true;
            qualified = false;
        } else if (c == '<') {
            i = GroupEnd(text, i);
            if (i == std::string::npos)
                return READS_OPEN;
            afterName = false;
        } else if (c == ':' || c == '*' || c == '&' || c == ' ') {
            qualified = c == ':';
            afterName = afterName && c == ' ';
            ++i;
        } else {
            return c == '(' && afterName && names >= 2 ? READS_YES : READS_NO;
        }
    }
    return READS_OPEN;
}

// True when the head, after its template parameters, is a single name
// that is not the current class's (whose constructor it would be).
bool IsAnnotatedTemplateHead(const std::string &head, const char *className)
{
    const size_t declared = DeclarationStart(head);
    return declared != std::string::npos && declared > 0 && IsBareName(head.substr(declared), className);
}

// Position of the ')' that closes a rest's first parenthesised group, npos
// when a ';', '{' or '}' comes first or the group stays open.  Braces that
// the rest kept as "{}" are passed over ('MACRO(T, {})').  `noParameter`
// tells whether an item of the group begins with a number or a literal,
// which no parameter declaration does.  A '<' after a name opens template
// arguments, whose ',' begins no item ('X<s, 0>'); one still open when the
// parentheses around it close was a comparison.
size_t FirstGroupEnd(const std::string &rest, bool &noParameter)
{
    const size_t n = rest.size();
    int depth = 0, angles = 0, anglesDepth = 0;
    bool itemStart = false;
    noParameter = false;
    for (size_t i = 0; i < n; ++i) {
        char c = rest[i];
        if (itemStart && (c == '"' || c == '\'' || (c >= '0' && c <= '9')))
            noParameter = true;
        itemStart = false;
        if (c == '"' || c == '\'') {
            for (++i; i < n && rest[i] != c; ++i) {
                if (rest[i] == '\\')
                    ++i;
            }
        } else if (c == '<' && i > 0 && IsIdent((unsigned char)rest[i - 1]) &&
                   (angles == 0 || anglesDepth == depth)) {
            anglesDepth = depth;
            ++angles;
        } else if (c == '>' && angles > 0 && anglesDepth == depth && rest[i - 1] != '-') {
            --angles;
        } else if (c == '(') {
            itemStart = ++depth == 1;
        } else if (c == ',') {
            itemStart = depth == 1 && angles == 0;
        } else if (c == ')') {
            if (depth == anglesDepth)
                angles = 0;
            if (--depth == 0)
                return i;
        } else if (c == '{' && i + 1 < n && rest[i + 1] == '}') {
            ++i;
        } else if (c == ';' || c == '{' || c == '}') {
            return std::string::npos;
        }
    }
    return std::string::npos;
}

// End of the attributes in double brackets at `from` ('[[nodiscard]]'),
// `from` when none begins there; the end of the text while one is open.
size_t AttributesEnd(const std::string &text, size_t from)
{
    size_t i = from;
    while (text.compare(i, 2, "[[") == 0) {
        int depth = 0;
        do {
            if (text[i] == '[')
                ++depth;
            else if (text[i] == ']')
                --depth;
            ++i;
        } while (depth > 0 && i < text.size());
    }
    return i;
}

// Length of the identifier that follows a rest's first group (blanks and
// attributes in double brackets passed over), which starts at `word`; 0
// when none follows.  `close` is where that group ends (npos while it is
// open).
int WordAfterFirstGroup(const std::string &rest, size_t &word, bool &noParameter, size_t &close)
{
    close = FirstGroupEnd(rest, noParameter);
    if (close == std::string::npos)
        return 0;
    const size_t n = rest.size();
    word = close + 1 + Str_SpanClassNA(rest.data() + close + 1, SCAN_BLANK, (int)(n - close - 1));
    word = AttributesEnd(rest, word);
    return Str_SpanClassNA(rest.data() + word, SCAN_IDENT | CC_HIGH, (int)(n - word));
}

int WordAfterFirstGroup(const std::string &rest, size_t &word, bool &noParameter)
{
    size_t close;
    return WordAfterFirstGroup(rest, word, noParameter, close);
}

// True when a function's rest holds the word "try" after its parameters
// ('void f() try {', 'S(int a) try : v(a) {'): the body is a try block,
// and handlers follow it.
bool IsFunctionTryBlock(const std::string &rest)
{
    bool noParameter = false;
    const size_t close = FirstGroupEnd(rest, noParameter);
    if (close == std::string::npos)
        return false;
    for (size_t at = rest.find("try", close); at != std::string::npos; at = rest.find("try", at + 1)) {
        if (IsWordAt(rest, at, "try"))
            return true;
    }
    return false;
}

// The macro-call test on a function's rest (what follows the head up to the
// first '{', '}' or ';' outside parentheses, which is `restStop`).  After
// its first parenthesised group, whatever ':' it holds ('__pragma(warning(
// disable : 4996))'), comes an identifier:
// - a declaration keyword ends a macro call there;
// - after a group of numbers or literals, which holds no parameter, an
//   identifier with one of '(', ')', ':', '{', '}' or '~' after it names
//   the function that an attribute macro after a type annotates ('static
//   void ATTR(1, 2) die(...)');
// - "const...", a type name or a function suffix make a declaration;
// - any other identifier with one of those characters after it is a macro
//   call after a bare name ('IMPLEMENT_DYNAMIC(CView, CBase) BEGIN_X(y)'),
//   and an annotation of the function after a declarator with a type or
//   qualifier ('void Draw() LOCKS_EXCLUDED(mu_)').
// A rest that is only read in part (`complete` false, `restStop` not yet
// known) gives MACRO_UNDECIDED where the answer depends on what follows
// it, so that a run of macro calls is told apart by its first words
// instead of being read to the next ';' or '{' at every call.
MacroCall MacroCallOf(const std::string &head, const std::string &rest, int restStop, bool complete,
                      const char *className)
{
    const size_t n = rest.size();
    size_t i = 0, close = 0;
    bool noParameter = false;
    const int wordLength = WordAfterFirstGroup(rest, i, noParameter, close);
    if (!complete && (close == std::string::npos || i + wordLength >= n))
        return MACRO_UNDECIDED;
    if (wordLength == 0)
        return MACRO_CALL_NONE;
    const char *word = rest.data() + i;
    const size_t after = i + wordLength;
    const bool callAfterWord =
        CharSet_CSpanNA(rest.data() + after, &macroCallStops, (int)(n - after)) < (int)(n - after);
    // Without such a character in what was read, one may follow.
    const bool callKnown = callAfterWord || complete;
    if (IsWordOf(word, wordLength, declarationKeywords)) {
        if (!IsWordOf(word, wordLength, taggedTypeKeywords))
            return MACRO_CALL_BEFORE_DECLARATION;
        if (!complete)
            return MACRO_UNDECIDED;
        if (restStop != ';')
            return MACRO_CALL_BEFORE_DECLARATION;
    }
    const bool bare = IsBareName(head, className);
    if (noParameter && !bare && !callKnown)
        return MACRO_UNDECIDED;
    if (noParameter && callAfterWord && !bare)
        return MACRO_ANNOTATION;
    const Reading declares = DeclaresFunction(rest, i);
    if (declares == READS_OPEN && !complete)
        return MACRO_UNDECIDED;
    if (declares == READS_YES) {
        if (bare)
            return MACRO_CALL_BEFORE_DECLARATION;
        if (IsAnnotatedTemplateHead(head, className))
            return MACRO_ANNOTATION;
    }
    if (wordLength >= 5 && Str_CompareNoCaseNA(word, "const", 5) == 0)
        return MACRO_CALL_NONE;
    if (IsTypeName(word, wordLength) || IsWordOf(word, wordLength, functionSuffixes) || !bare)
        return MACRO_CALL_NONE;
    if (!callKnown)
        return MACRO_UNDECIDED;
    return callAfterWord ? MACRO_CALL : MACRO_CALL_NONE;
}

// Words whose argument in parentheses says how a declaration is kept or
// used, not what it is: attributes, alignment and a conditional explicit
// ('explicit(sizeof(T) > 4)').
const char *const specifierKeywords[] = {"__attribute__", "alignas", "explicit"};

// True when a head ends in such a word.
bool EndsWithSpecifier(const std::string &head)
{
    for (const char *keyword : specifierKeywords) {
        if (EndsWithWord(head, keyword))
            return true;
    }
    return false;
}

// 'class DLLAPI CView : public CBase {': the name is the identifier before
// the first single ':' (or the end of the head), which starts at nameFrom.
// A "final" after it is passed over, also right after a specialisation's
// '>' ('C<T*> final', where no blank stays between them), and a
// specialisation keeps its template arguments ('Hash<Key>').  Empty when
// no name stands there.
// Where a statement text's bound cut the head before any such ':', the
// name's end is not in the text: a specialisation's name then stands
// before the first '<', and its arguments are shortened ('Big<...>').
std::string ClassHeadName(const std::string &head, size_t nameFrom)
{
    size_t end = SingleColon(head, nameFrom);
    const bool cut = end == head.size() && head.size() >= maxStatementText;
    if (cut)
        end = std::min(head.find('<', nameFrom), head.size());
    while (end > nameFrom && head[end - 1] == ' ')
        --end;
    const char finalWord[] = "final";
    const size_t finalLength = sizeof finalWord - 1;
    if (end > nameFrom + finalLength && IsWordAt(head, end - finalLength, finalWord)) {
        end -= finalLength;
        while (end > nameFrom && head[end - 1] == ' ')
            --end;
    }
    size_t start = NameStart(head, end);
    if (start == end || start < nameFrom || (cut && end == head.size()))
        return std::string();
    std::string name = head.substr(start, end - start);
    if (cut)
        name += "<...>";
    // A specialisation too long for the class name keeps its name and
    // shortens its arguments ('Fn<...>').
    const size_t arguments = name.find('<');
    if (name.size() > (size_t)maxClassName && arguments != std::string::npos)
        name.replace(arguments, std::string::npos, "<...>");
    if (name.size() > (size_t)maxClassName)
        name.resize(maxClassName);
    return name;
}

// What an initialiser belongs to, which decides where it ends.
enum Initialiser {
    // One declarator of a declaration: ',', ';' or its closing '}' ends it.
    INITIALISER_OF_DECLARATOR,
    // A declaration of one name (alias, variable template, concept): ';'.
    INITIALISER_TO_END,
};

// What stands in parentheses before a parameter list.
enum Declarator {
    DECLARATOR_NONE,
    // '(' [name] '*' name ')' '(' ... ')': a function pointer, such as
    // 'void (*handler)(int)'.
    DECLARATOR_POINTER,
    // '(' name ')' '(': a function name kept from macro expansion, such as
    // 'int (max)(int a, int b)'.
    DECLARATOR_NAME,
};

enum BodyKind : char {
    // A class, struct or union.
    BODY_CLASS = 'C',
    BODY_NAMESPACE = 'N',
    BODY_EXTERN = 'E',
};
// The record of a checkpoint's body text that holds the class read last.
const char lastClassRecord = 'L';

// How far a function's rest has come while it is collected.
struct RestState {
    int depth = 0;               // open parentheses
    bool parametersRead = false; // its first group is closed
    bool initialisers = false;   // a ':' after that group began an initialiser list
    size_t colonsRead = 0;       // how much of the rest was looked at for that ':'
    // Whether the rest ends where braces initialise (a default argument,
    // a name, a lambda's declarator), told at its length `placeToldAt`:
    // past the statement texts' bound the rest no longer grows, and a
    // table of braced rows is not read back at every row.
    size_t placeToldAt = std::string::npos;
    bool initialiserPlace = false;
};

// A body the parser stepped into, with what its end restores.
struct OpenBody {
    char kind;
    char savedAccess;
    char className[maxClassName + 1]; // class bodies: the class name
};

class CParser : private ScanCursor {
public:
    CParser(ScanLineReader &reader, int accessLevel, CStringChain *entries,
            CStringChain *declarations, CStringChain *checkpoints)
        : ScanCursor(reader, C_SYNTAX), accessLevel(accessLevel & 0xFF), entries(entries),
          declarations(declarations), checkpoints(checkpoints)
    {
    }

    int Run(int32_t firstChangedLine);

private:
    // Passes over ordinary characters: up to the next member of the set or
    // the end of the line, at least one character.
    void SkipOrdinary(const CharSet &set)
    {
        int n = CharSet_CSpanNA(rd.text + pos, &set, rd.length - pos);
        pos += n > 0 ? n : 1;
    }
    // Passes over blanks, line ends and comments, stopping at a directive.
    void SkipBlanksAndCommentsOnly()
    {
        for (SkipBlanks(); AtComment(); SkipBlanks())
            SkipComment();
    }
    bool AtSingleColon() const
    {
        return Cur() == ':' && NextChar() != ':' && (pos == 0 || rd.text[pos - 1] != ':');
    }

    // A position the parser returns to after reading ahead.
    struct Mark {
        int32_t line;
        int pos;
    };
    Mark Here() const { return {rd.line, pos}; }
    void Rewind(const Mark &mark);

    void Restart(int32_t firstChangedLine);
    void StartFresh();
    void AddCheckpoint();
    std::string BodiesText() const;
    void RestoreBodies(const char *text);
    const char *ClassName() const;
    const char *BodyName() const;

    void SkipBlockDirective();
    void SkipConditionalRest();
    bool SkipNoise(int c, bool inBlock);
    bool SkipGroup(int open, int close, const char *stops, bool stopAtColon, bool inBlock,
                   const CharSet &set);
    void SkipBlock();
    void SkipBrackets();
    void SkipParens();
    bool SkipMacroArguments();
    bool SkipArgumentBraces(bool statementsAllowed, bool inTemplateArguments = false);
    void SkipInitialiser(Initialiser kind = INITIALISER_OF_DECLARATOR);
    void SkipFunctionRest();
    int Collect(std::string &out, const char *stops, size_t limit = std::string::npos);
    int CollectHead(std::string &head);
    int CollectRest(std::string &rest, RestState &state, size_t limit);
    bool TakeArgumentBraces(const std::string &rest, RestState &state);
    bool SkipMacroBeforeClassName();

    bool TakeAccessLabel();
    void StripAccessLabels(std::string &head);
    Declarator ParenthesisedDeclarator(std::string &name);
    Declarator ReadDeclarator(std::string &name);
    // An identifier at the position; false when none stands there.
    bool SkipIdentifier();
    bool IsMessageMapCall(const std::string &head) const;
    int AccessMacroArgument(std::string &head);
    void Statement();
    bool HeadStatement(std::string &head);
    int TakeOperatorBrackets(std::string &head, int stop);
    bool AtMacroLine();
    // What a name alone on its line is written as.
    enum NameAlone { NAME_NONE, NAME_MACRO, NAME_WORD };
    NameAlone NameAloneOnLine();
    bool FunctionNameAfterConditional();
    bool HeadGoesOn();
    bool FollowedByPartedWords(const std::string &head, const std::string &rest, const Mark &group);
    void OpenClass(const std::string &head, size_t nameFrom, int defaultAccess);
    void EnterBody(char kind, const char *className);
    void CloseBody();
    MacroCall ReadRest(const std::string &head, std::string &rest);
    bool Function(std::string &head);
    void SkipTryBlock();

    int accessLevel;
    CStringChain *entries;
    CStringChain *declarations;
    CStringChain *checkpoints;

    int32_t statementLine = -1;
    // The last character that Collect took in (blanks, comments and
    // directives aside), also past a statement text's bound, where it is
    // no longer appended; CollectHead and CollectRest set it for what they
    // take in themselves.
    char lastCollected = 0;
    // The furthest line that a look-ahead read before it was taken back.
    int32_t lookaheadLine = -1;
    int access = 0;
    int classDepth = 0;
    int bodyCount = 0;
    OpenBody bodies[maxOpenBodies];
    // The name of the class read last; it stays when its body closes.
    char lastClass[maxClassName + 1] = "";
};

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

// --- Skippers --------------------------------------------------------------

// Inside blocks, "#else" and "#elif" pass over the rest of the conditional,
// so only its first branch is read.
void CParser::SkipBlockDirective()
{
    int word = pos + 1 + Str_SpanClassNA(rd.text + pos + 1, SCAN_SPACE, rd.length - pos - 1);
    int room = rd.length - word;
    if (room >= 4 && (std::memcmp(rd.text + word, "else", 4) == 0 ||
                      std::memcmp(rd.text + word, "elif", 4) == 0))
        SkipConditionalRest();
    else
        SkipDirective();
}

// Passes over lines up to the "#endif" that closes the current conditional,
// counting nested "#if" directives.
void CParser::SkipConditionalRest()
{
    int nesting = 0;
    for (;;) {
        ToLineEnd();
        Step();
        if (!rd.text)
            return;
        int hash = Str_SpanClassNA(rd.text, SCAN_SPACE, rd.length);
        if (hash >= rd.length || rd.text[hash] != '#')
            continue;
        int word = hash + 1 + Str_SpanClassNA(rd.text + hash + 1, SCAN_SPACE, rd.length - hash - 1);
        int room = rd.length - word;
        if (room >= 5 && std::memcmp(rd.text + word, "endif", 5) == 0) {
            if (nesting-- == 0) {
                ToLineEnd();
                return;
            }
        } else if (room >= 2 && std::memcmp(rd.text + word, "if", 2) == 0) {
            ++nesting;
        }
    }
}

// Passes over a line end, literal, comment or directive at the position;
// false when none stands there.  Inside blocks only the first branch of a
// conditional is read.
bool CParser::SkipNoise(int c, bool inBlock)
{
    if (c == '\n')
        Step();
    else if (c == '"' || c == '\'')
        SkipLiteral();
    else if (AtComment())
        SkipComment();
    else if (c == '#' && inBlock)
        SkipBlockDirective();
    else if (c == '#')
        SkipDirective();
    else
        return false;
    return true;
}

// From an opening character to just past its matching closing one.  It
// stops early, on the character, at one of the stops (and, with
// stopAtColon, at a single ':'); a '{' that is none of them opens a block
// that is passed over.  True when the group was closed.
bool CParser::SkipGroup(int open, int close, const char *stops, bool stopAtColon, bool inBlock,
                        const CharSet &set)
{
    int depth = 0;
    for (;;) {
        int c = Cur();
        if (c == endOfText || (c != 0 && std::strchr(stops, c)) || (stopAtColon && AtSingleColon()))
            return false;
        if (c == open) {
            ++depth;
            ++pos;
        } else if (c == close) {
            ++pos;
            if (--depth <= 0)
                return true;
        } else if (c == '{') {
            SkipBlock();
        } else if (!SkipNoise(c, inBlock)) {
            SkipOrdinary(set);
        }
    }
}

// From '{' to its matching '}'.
void CParser::SkipBlock()
{
    SkipGroup('{', '}', "", false, true, blockSet);
}

// From '[' to its matching ']'; it stops early at the end of the line, ';',
// '{' or '}'.
void CParser::SkipBrackets()
{
    SkipGroup('[', ']', "\n;{}", false, true, bracketSet);
}

// From '(' to its matching ')'; it stops at ';', '{', '}' or a single ':'.
void CParser::SkipParens()
{
    SkipGroup('(', ')', ";{}", true, false, functionRestSet);
}

// A macro's arguments from '(' to its matching ')', across the ':' they
// may hold ('__pragma(warning(disable : 4996))') and the brace blocks that
// a function's rest keeps ('MACRO(T, { {1, "a"} })'); it stops at ';' or
// '}'.  True when the group was closed.
bool CParser::SkipMacroArguments()
{
    return SkipGroup('(', ')', ";}", false, false, functionRestSet);
}

// Braces inside parentheses that a ',' or ')' follows hold a default
// argument ('locale_ref loc = {}'), an initialiser ('tag<3> {}'), a
// lambda's body or a braced list ('f({1, 2})'): passes over them and true.
// Inside template arguments or parameters (`inTemplateArguments`) braces
// after a name or a '>' initialise a value also when a '>' or an operator
// follows them ('S<T{}>', 'is_enum<T>{} && ...'); neither follows a
// class's or a function's body (a '*' or a single '&' may, as a
// declarator's).  Otherwise, or when they hold a ';' and
// `statementsAllowed` is false, the '{' begins a body after a list left
// open, and the position stays.
bool CParser::SkipArgumentBraces(bool statementsAllowed, bool inTemplateArguments)
{
    const Mark start = Here();
    bool closed = true;
    if (statementsAllowed)
        SkipBlock();
    else
        closed = SkipGroup('{', '}', ";", false, true, bracketSet);
    SkipBlanksAndComments();
    const int c = Cur();
    const bool goesOn = c == ',' || c == ')' ||
                        (inTemplateArguments && c > 0 &&
                         (std::strchr(">?.|=!+-/%^<", c) != nullptr || (c == '&' && NextChar() == '&')));
    if (closed && goesOn)
        return true;
    Rewind(start);
    return false;
}

// From the position (a leading '=' passed over) to just past the ';' that
// ends an initialiser; a declarator's also ends just past a ',' or the '}'
// that closes the braces it opened.  A '}' of an enclosing body ends it
// without being taken.
void CParser::SkipInitialiser(Initialiser kind)
{
    const bool declarator = kind == INITIALISER_OF_DECLARATOR;
    if (Cur() == '=')
        ++pos;
    int braces = 0, parens = 0;
    for (;;) {
        int c = Cur();
        if (c == endOfText)
            return;
        if (c == '{') {
            ++braces;
            ++pos;
        } else if (c == '}') {
            if (braces == 0)
                return;
            ++pos;
            if (--braces == 0 && declarator)
                return;
        } else if (c == ';' && braces == 0) {
            ++pos;
            return;
        } else if (c == ',' && declarator && braces == 0 && parens == 0) {
            ++pos;
            return;
        } else if (c == '(') {
            ++parens;
            ++pos;
        } else if (c == ')') {
            if (parens > 0)
                --parens;
            ++pos;
        } else if (!SkipNoise(c, false)) {
            SkipOrdinary(initialiserSet);
        }
    }
}

// From '(' over a parameter list and what follows it: a body is skipped as
// a block; ';' or ',' outside parentheses and '}' end it, and so does an
// access label ("public:") or "signals:", before its word.
void CParser::SkipFunctionRest()
{
    int depth = 0;
    for (;;) {
        int c = Cur();
        if (c == endOfText || c == '}')
            return;
        if (c == '(') {
            ++depth;
            ++pos;
        } else if (c == ')') {
            if (depth > 0)
                --depth;
            ++pos;
        } else if (c == '{') {
            SkipBlock();
            if (depth == 0)
                return;
        } else if (c == ';') {
            if (depth == 0)
                ++pos;
            return;
        } else if (c == ',' && depth == 0) {
            ++pos;
            return;
        } else if (depth == 0 && AtSingleColon()) {
            int end = pos - Str_SpanClassBackNA(rd.text + pos, SCAN_SPACE, pos);
            int start = end - Str_SpanClassBackNA(rd.text + end, SCAN_IDENT, end);
            std::string word(rd.text + start, end - start);
            if (word == "signals" || word == "public" || word == "protected" || word == "private") {
                pos = start;
                return;
            }
            ++pos;
        } else if (!SkipNoise(c, false)) {
            SkipOrdinary(functionRestSet);
        }
    }
}

// --- Statement texts ---------------------------------------------------------

// Appends the normalised text up to the first stop character outside
// literals, comments and directives, and returns that character (the
// position stays on it), or endOfText.  Blanks survive only between two
// identifier characters, comments and directives count as blanks, literals
// are copied with their quotes, and "__declspec(...)" is dropped.  Once the
// text holds `limit` bytes it returns moreText after a whole word, symbol
// or literal, so that a later call goes on where this one stopped.
int CParser::Collect(std::string &out, const char *stops, size_t limit)
{
    bool blank = false;
    auto append = [&](const char *text, int length) {
        if (blank && !out.empty() &&
            ((IsIdent((unsigned char)out.back()) && IsIdent((unsigned char)text[0])) ||
             (out.back() == '>' && IsLoneEquals(text, rd.text + rd.length))))
            out += ' ';
        blank = false;
        lastCollected = text[length - 1];
        if (out.size() < maxStatementText)
            out.append(text, length);
    };
    for (;;) {
        int c = Cur();
        if (c == endOfText)
            return endOfText;
        if (!blank && out.size() >= limit)
            return moreText;
        if (c == '\n') {
            blank = true;
            Step();
        } else if ((CharClassTable[c] & SCAN_BLANK) || Scan_IsPageBreak(c)) {
            blank = true;
            SkipBlanks();
        } else if (c != 0 && std::strchr(stops, c)) {
            return c;
        } else if (AtComment()) {
            SkipComment();
            blank = true;
        } else if (c == '#') {
            SkipDirective();
            blank = true;
        } else if (c == '"' || c == '\'') {
            blank = false;
            lastCollected = (char)c;
            SkipLiteral(&out);
        } else if (IsIdent(c)) {
            int length = Str_SpanClassNA(rd.text + pos, SCAN_IDENT, rd.length - pos);
            if (length == 10 && std::memcmp(rd.text + pos, "__declspec", 10) == 0) {
                pos += length;
                SkipBlanksAndComments();
                if (Cur() == '(')
                    SkipParens();
                blank = true;
            } else {
                append(rd.text + pos, length);
                pos += length;
            }
        } else {
            append(rd.text + pos, 1);
            ++pos;
        }
    }
}

// True when a head names a namespace ('namespace lib', 'inline namespace
// v2', 'export namespace mod'); an anonymous namespace's head is the bare
// keyword.
bool IsNamespaceHead(const std::string &head)
{
    const size_t from = ExportPrefixEnd(head, 0);
    return head.compare(from, 10, "namespace ") == 0 || head.compare(from, 17, "inline namespace ") == 0;
}

// True when a head, after its template parameters, is "class", "struct" or
// "union" and one name: a '(' after it opens a macro's arguments, before
// the type's name.
bool IsClassKeywordAndName(const std::string &head)
{
    const size_t declared = DeclarationStart(head);
    if (declared == std::string::npos)
        return false;
    for (const char *keyword : {"class ", "struct ", "union "}) {
        const size_t name = declared + std::strlen(keyword);
        if (head.compare(declared, name - declared, keyword) == 0)
            return name < head.size() && IdentStart(head, head.size()) == name;
    }
    return false;
}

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

// True when a collected rest ends in a default argument: the parameter
// that it ends in (after the last '(' or ',' of its own level) holds a '='
// that is no comparison.
bool EndsInDefaultArgument(const std::string &rest)
{
    int depth = 0;
    for (size_t i = rest.size(); i > 0; --i) {
        const char c = rest[i - 1];
        if (c == ')' || c == ']') {
            ++depth;
        } else if (c == '(' || c == '[') {
            if (depth-- == 0)
                return false;
        } else if (c == ',' && depth == 0) {
            return false;
        } else if (c == '=' && depth == 0) {
            const char before = i >= 2 ? rest[i - 2] : ' ';
            const char after = i < rest.size() ? rest[i] : ' ';
            if (after != '=' && before != '=' && before != '<' && before != '>' && before != '!')
                return true;
        }
    }
    return false;
}

// Words that a '{' may follow without initialising them: the keywords
// that begin a body ('MACRO(x, struct { int a; })', 'do {').
const char *const bodyKeywords[] = {"struct", "union", "class", "enum", "namespace", "do", "try", "else"};

// Start of the name, with its qualifiers and template arguments, that ends
// a collected rest ('std::vector<int>'), npos when none ends it or it is a
// keyword that begins a body.
size_t QualifiedNameAtEnd(const std::string &rest)
{
    size_t end = rest.size();
    size_t start = NameStart(rest, end);
    if (start == end || IsWordOf(rest.data() + start, (int)(end - start), bodyKeywords))
        return std::string::npos;
    while (start >= 2 && rest.compare(start - 2, 2, "::") == 0) {
        end = start - 2;
        start = NameStart(rest, end);
    }
    return start;
}

// True when a collected rest ends in a type or value name that braces
// after it initialise ('priority_tag<3> {}', 'std::string{}', 'Pair{a, b}'):
// the name, with its qualifiers and template arguments, stands after the
// '(' or ',' that begins its argument or after an operator.  After ')' or
// '->' ('f(int a) const {', '[](int a) -> int {') the braces hold a body or
// a macro's argument instead.
bool EndsInBracedInitialiserName(const std::string &rest)
{
    const size_t start = QualifiedNameAtEnd(rest);
    return start != std::string::npos && start > 0 &&
           std::strchr("(,=!&|?:+-*/%^~<[", rest[start - 1]) != nullptr;
}

// True when a collected rest ends in the name of a member or base that
// begins an item of a constructor's initialiser list, after its ':' or a
// ',' ('T() : v{1, 2}, Base<T>{x}'): braces after it initialise it.
bool EndsInMemberInitialiserName(const std::string &rest)
{
    const size_t start = QualifiedNameAtEnd(rest);
    return start != std::string::npos && start > 0 && (rest[start - 1] == ':' || rest[start - 1] == ',');
}

// Words that may stand between a lambda's parameters and its body.
const char *const lambdaSpecifiers[] = {"mutable", "constexpr", "consteval", "noexcept", "static"};

// End of the lambda declarator that follows an introducer's ']' at `from`:
// template parameters, parameters and specifiers ('noexcept(true)'), each
// perhaps missing; npos when something else stands there.
size_t LambdaSpecifiersEnd(const std::string &rest, size_t from)
{
    size_t i = from;
    const size_t n = rest.size();
    if (i < n && rest[i] == '<')
        i = GroupEnd(rest, i);
    if (i < n && rest[i] == '(')
        i = GroupEnd(rest, i);
    while (i < n) {
        if (rest[i] == ' ') {
            ++i;
            continue;
        }
        const int length = Str_SpanClassNA(rest.data() + i, SCAN_IDENT, (int)(n - i));
        if (length == 0 || !IsWordOf(rest.data() + i, length, lambdaSpecifiers))
            break;
        i += length;
        if (i < n && rest[i] == '(')
            i = GroupEnd(rest, i);
    }
    return i;
}

// True when a collected rest ends in a lambda's introducer and declarator
// ('[&]', '[](int x) mutable', '[]<class T>(T x) -> bool'), so that braces
// after it hold its body.  The introducer is the last '[...]' outside
// parentheses, and it begins an expression: no name, ')' or ']' stands
// before it, as one would before a subscript.
bool EndsInLambdaDeclarator(const std::string &rest)
{
    size_t close = std::string::npos;
    int parens = 0;
    for (size_t i = rest.size(); i > 0 && close == std::string::npos; --i) {
        const char c = rest[i - 1];
        if (c == ')')
            ++parens;
        else if (c == '(' && parens-- == 0)
            return false;
        else if (c == ']' && parens == 0)
            close = i - 1;
    }
    if (close == std::string::npos)
        return false;
    int brackets = 0;
    size_t open = close + 1;
    do {
        --open;
        if (rest[open] == ']')
            ++brackets;
        else if (rest[open] == '[')
            --brackets;
    } while (brackets > 0 && open > 0);
    if (brackets > 0 || (open > 0 && (IsIdent((unsigned char)rest[open - 1]) || rest[open - 1] == ')' ||
                                      rest[open - 1] == ']')))
        return false;
    size_t i = LambdaSpecifiersEnd(rest, close + 1);
    if (i == std::string::npos || i == rest.size())
        return i == rest.size();
    // A trailing return type: names, qualifiers, template arguments,
    // "decltype(...)", '*' and '&'.
    if (rest.compare(i, 2, "->") != 0)
        return false;
    for (i += 2; i < rest.size();) {
        const char c = rest[i];
        if (c == '<' || c == '(')
            i = GroupEnd(rest, i);
        else if (IsIdent((unsigned char)c) || c == ':' || c == '*' || c == '&' || c == ' ')
            ++i;
        else
            return false;
        if (i == std::string::npos)
            return false;
    }
    return true;
}

// The first `length` bytes of a rest whose first group is longer than
// that, with the literal, braces and groups that are open there closed:
// what follows the group then still finds room in the text.
std::string ClosedPrefix(const std::string &rest, size_t length)
{
    std::string prefix = rest.substr(0, length);
    char quote = 0;
    size_t literal = 0;
    int depth = 0;
    for (size_t i = 0; i < prefix.size(); ++i) {
        const char c = prefix[i];
        if (quote != 0) {
            if (c == '\\')
                ++i;
            else if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
            literal = i;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && depth > 0) {
            --depth;
        }
    }
    if (quote != 0)
        prefix.erase(literal);
    if (!prefix.empty() && prefix.back() == '{')
        prefix.pop_back();
    prefix.append(depth, ')');
    return prefix;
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

// --- Statements ------------------------------------------------------------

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

bool CParser::SkipIdentifier()
{
    const int start = pos;
    if (rd.text)
        pos = Scan_SkipClass(rd.text, pos, rd.length, SCAN_IDENT);
    return pos > start;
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
    // 'extern "C" {' and a module's 'export {' hold declarations as the
    // text around them does.
    if (stop == '{' && (head == "extern\"C\"" || head == "export")) {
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

// A macro alone on its line before a declaration, such as
// 'LIB_BEGIN_NAMESPACE_VERSION' above 'class Box {': a name in capitals
// with nothing but blanks or a comment after it on its line, followed by a
// word that begins a declaration, perhaps after more such lines, or by a
// directive or an empty line ('WARNINGS_BEGIN' above '#include <cmath>'),
// which no head spans.  Before a directive or an empty line any other name
// alone on its line ends there too, such as a word being typed ('x' above
// '#include <a>'), except a type name or a word that begins a declaration
// ('int' above '#if A' and 'main(...)') and a return type before a
// conditional whose first line names the function ('iterator' above '#if
// X' and 'insert(...)').  Other names alone on a line
// ('BOOL' above 'WINAPI Start(...)') stay part of the statement.  Reads
// ahead and returns to the position.
bool CParser::AtMacroLine()
{
    const Mark start = Here();
    bool macro = false;
    for (NameAlone name; (name = NameAloneOnLine()) != NAME_NONE;) {
        if (!HeadGoesOn()) {
            macro = name == NAME_MACRO || !FunctionNameAfterConditional();
            break;
        }
        if (name != NAME_MACRO)
            break;
        SkipBlanksAndComments();
        const int wordStart = pos;
        if (!SkipIdentifier())
            break;
        const int wordLength = pos - wordStart;
        if (IsWordOf(rd.text + wordStart, wordLength, macroLineFollowers)) {
            macro = true;
            break;
        }
        pos = wordStart;
    }
    Rewind(start);
    return macro;
}

// Passes over a name that stands alone on the rest of its line (blanks
// and a comment may follow) and tells what it is written as; NAME_NONE,
// with the position anywhere on the line, when none stands there or it is
// a type name.
CParser::NameAlone CParser::NameAloneOnLine()
{
    // Read here rather than through the library's span functions, since
    // every statement begins with this look.
    const int nameStart = pos;
    while (pos < rd.length && IsIdent((unsigned char)rd.text[pos]))
        ++pos;
    const int nameLength = pos - nameStart;
    if (nameLength == 0 || (rd.text[nameStart] >= '0' && rd.text[nameStart] <= '9'))
        return NAME_NONE;
    while (pos < rd.length && (CharClassTable[(unsigned char)rd.text[pos]] & SCAN_BLANK))
        ++pos;
    if ((pos < rd.length && !AtComment()) || IsTypeName(rd.text + nameStart, nameLength))
        return NAME_NONE;
    if (IsMacroName(std::string(rd.text + nameStart, nameLength)))
        return NAME_MACRO;
    return IsWordOf(rd.text + nameStart, nameLength, macroLineFollowers) ? NAME_NONE : NAME_WORD;
}

// True when what follows the position, blanks and comments passed over, is
// a conditional directive ('#if X', '#ifdef X') and the line after it
// begins with a function's name and its '(' ('insert(iterator pos)',
// 'Box::~Box()'): a return type alone on its line before such a
// conditional begins the function.  Reads ahead and returns to the
// position.
bool CParser::FunctionNameAfterConditional()
{
    const Mark start = Here();
    bool found = false;
    SkipBlanksAndCommentsOnly();
    if (Cur() == '#') {
        const int word = pos + 1 + Str_SpanClassNA(rd.text + pos + 1, SCAN_SPACE, rd.length - pos - 1);
        if (rd.length - word >= 2 && std::memcmp(rd.text + word, "if", 2) == 0) {
            SkipDirective();
            SkipBlanksAndCommentsOnly();
            bool named;
            for (;;) {
                if (Cur() == '~')
                    ++pos;
                named = SkipIdentifier();
                if (!named || Cur() != ':' || NextChar() != ':')
                    break;
                pos += 2;
            }
            while (named && (Cur() == ' ' || Cur() == '\t'))
                ++pos;
            found = named && Cur() == '(';
        }
    }
    Rewind(start);
    return found;
}

// True when the head goes on after the position: a name or symbol follows
// on the same line or the next ones, with nothing but blanks and comments
// between, and no directive and no empty line.  Reads ahead and returns to
// the position.
bool CParser::HeadGoesOn()
{
    const Mark start = Here();
    bool goesOn = false;
    for (int32_t line = rd.line;;) {
        const int c = Cur();
        if (c == '\n') {
            Step();
            if (!rd.text || rd.line != line + 1 || IsBlankLine(rd.text, rd.length))
                break;
            line = rd.line;
        } else if (c != endOfText && ((CharClassTable[c] & SCAN_BLANK) || Scan_IsPageBreak(c))) {
            ++pos;
        } else if (AtComment()) {
            SkipComment();
            line = rd.line;
        } else {
            goesOn = c != endOfText && c != '#';
            break;
        }
    }
    Rewind(start);
    return goesOn;
}

// True when a macro's parenthesised group, which opens at `group`, has
// words after it in the rest that an empty line or a directive parts from
// it: the head is a bare name, or the group holds no parameter.  Reads from
// the group and returns to the position.
bool CParser::FollowedByPartedWords(const std::string &head, const std::string &rest, const Mark &group)
{
    size_t word = 0;
    bool noParameter = false;
    if (WordAfterFirstGroup(rest, word, noParameter) == 0 || !(noParameter || IsBareName(head, BodyName())))
        return false;
    const Mark end = Here();
    Rewind(group);
    const bool parted = SkipMacroArguments() && !HeadGoesOn();
    Rewind(end);
    return parted;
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

// From the '{' of a function's try block over it and the handlers after
// it ('catch (...) { }'), which belong to the function.
void CParser::SkipTryBlock()
{
    SkipBlock();
    for (;;) {
        const Mark handler = Here();
        SkipBlanksAndComments();
        if (!rd.text || !Scan_IsKeywordAt(rd.text, pos, rd.length, "catch", false)) {
            Rewind(handler);
            return;
        }
        pos += 5;
        SkipBlanksAndComments();
        if (Cur() == '(')
            SkipGroup('(', ')', ";{}", false, false, functionRestSet);
        SkipBlanksAndComments();
        if (Cur() != '{')
            return;
        SkipBlock();
    }
}

// Start of an entry's own name: after its last "::" outside template
// arguments, or at the word "operator" ('Flag::operator std::string'); 0
// when it has no qualifier.
size_t OwnNameStart(const std::string &entry)
{
    const size_t op = OperatorNameStart(entry);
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
    CParser parser(*reader, accessLevel, entries, declarations, checkpoints);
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
