// A statement head of the C and C++ scanner read as a declaration.  The
// heads are normalised texts: blanks only between two words, literals
// with their quotes, brace blocks that stay in a head as "{}".
#pragma once

#include <string>

namespace ScanC {

// True when a word (without regard to case) is one of the type names after
// which a parameter list marks a declaration, not a macro call.
bool IsTypeName(const char *word, int length);
// True when the head is a macro that wraps a member's name or type.
bool IsAccessMacro(const std::string &head);
// True when the last identifier of the head, symbols after it passed
// over, is "operator".
bool EndsWithOperator(const std::string &head);

// An access label that may begin a head, with its access level.
struct AccessLabel {
    const char *label;
    int access;
};
const int accessLabelCount = 6;
extern const AccessLabel accessLabels[accessLabelCount];
// Index in accessLabels of the label at `at` in the head, -1 for none.
int AccessLabelAt(const std::string &head, size_t at);

// End of the words at `from` that make a declaration visible: "export",
// and macros' names before a type, a namespace, a template head or
// "inline", each with the blank after it; `from` when none stands there.
size_t ExportPrefixEnd(const std::string &head, size_t from);
// Where the declaration proper begins, npos while its template parameter
// lists or requires-clause are open.
size_t DeclarationStart(const std::string &head);
// True when a head ends inside the requires-clause after its template
// parameters.
bool InRequiresClause(const std::string &head);
// Start of the word "operator" that names the operator function at the
// end of the head, or npos.
size_t OperatorNameStart(const std::string &head);
// True when the word "operator" at `at` names a conversion to a type.
bool IsConversionOperator(const std::string &head, size_t at);
// True when a head ends inside parentheses after its template parameters.
bool DecltypeOpen(const std::string &head);
// The function name at the end of a head, empty when it ends in none.
std::string FunctionName(const std::string &head);
// Position of the first single ':' from `from` outside parentheses, or the
// end of the text.
size_t SingleColon(const std::string &text, size_t from);
// True when a head ends in a word whose argument says how a declaration is
// kept or used ('__attribute__', 'alignas', 'explicit').
bool EndsWithSpecifier(const std::string &head);
// The name of the class, struct or union that a head declares, from
// `nameFrom`; empty when none stands there.
std::string ClassHeadName(const std::string &head, size_t nameFrom);
// True when a head names a namespace.
bool IsNamespaceHead(const std::string &head);
// True when a head, after its template parameters, is "class", "struct" or
// "union" and one name.
bool IsClassKeywordAndName(const std::string &head);

} // namespace ScanC
