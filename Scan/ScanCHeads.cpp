// A statement head of the C and C++ scanner read as a declaration: what
// it begins with (access labels, "export", template parameters), and the
// name of the class or function that it declares.
#include "Scan/ScanCHeads.h"

#include "Scan/ScanCTemplates.h"
#include "Scan/ScanCTerms.h"

#include "TextLib/CaseMap.h"
#include "TextLib/StrBound.h"

#include <algorithm>

namespace ScanC {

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

} // namespace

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

// Access labels that may begin a head, with their access level.
const AccessLabel accessLabels[accessLabelCount] = {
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

namespace {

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

// End of the identifier that begins at `from`.
size_t WordEnd(const std::string &text, size_t from)
{
    while (from < text.size() && IsIdent((unsigned char)text[from]))
        ++from;
    return from;
}

// True when a word of exportableKeywords stands at `from`, perhaps after
// more macros' names, each with a blank after it ('LIB_API LIB_DEPRECATED
// class Old', '_EXPORT_STD _NODISCARD inline int twice').
bool ExportableAfterMacros(const std::string &head, size_t from)
{
    for (;;) {
        const size_t end = WordEnd(head, from);
        if (IsWordOf(head.data() + from, (int)(end - from), exportableKeywords))
            return true;
        if (end == from || end >= head.size() || head[end] != ' ' || !IsMacroName(head.substr(from, end - from)))
            return false;
        from = end + 1;
    }
}

} // namespace

size_t ExportPrefixEnd(const std::string &head, size_t from)
{
    for (;;) {
        // Most heads begin with a small letter other than the 'e' of
        // "export", which is told at once: every statement asks.
        const char first = from < head.size() ? head[from] : 0;
        if (first != 'e' && first != '_' && !(first >= 'A' && first <= 'Z'))
            return from;
        const size_t wordEnd = WordEnd(head, from);
        if (wordEnd == from || wordEnd >= head.size() || head[wordEnd] != ' ')
            return from;
        const size_t next = wordEnd + 1;
        const bool exportWord = wordEnd - from == 6 && head.compare(from, 6, "export") == 0;
        if (!exportWord && !(IsMacroName(head.substr(from, wordEnd - from)) && ExportableAfterMacros(head, next)))
            return from;
        from = next;
    }
}

namespace {

// End of what a head begins with before its declaration: access labels
// and the words that make it visible.
size_t HeadPrefixEnd(const std::string &head)
{
    return ExportPrefixEnd(head, AccessLabelsEnd(head));
}

} // namespace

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

namespace {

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

} // namespace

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

namespace {

// Words whose argument in parentheses says how a declaration is kept or
// used, not what it is: attributes, alignment and a conditional explicit
// ('explicit(sizeof(T) > 4)').
const char *const specifierKeywords[] = {"__attribute__", "alignas", "explicit"};

} // namespace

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

} // namespace ScanC
