// The C and C++ scanner's parser.  Its parts stand in files of their own:
// ScanC.cpp runs it and keeps its checkpoints and open bodies,
// ScanCReading.cpp passes over characters, literals and groups and
// collects statement texts, ScanCDirectives.cpp reads the preprocessor's
// lines, and ScanCStatements.cpp the statements, with the texts of heads
// (ScanCHeads), of functions' rests (ScanCRests) and of template
// arguments (ScanCTemplates).
#pragma once

#include "Scan/ScanCRests.h"
#include "Scan/ScanCTerms.h"
#include "Scan/ScanCursor.h"

#include <string>
#include <vector>

namespace ScanC {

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
    // The places AtMacroLine's last read ahead passed over after its start:
    // each line's name, from which a look finds what that one found.  A run
    // of such lines is thus read once, not again from each of its lines.
    std::vector<Mark> macroRunMarks;
    size_t macroRunNext = 0;
    bool macroRunFound = false;
    // What a name alone on its line is written as.
    enum NameAlone { NAME_NONE, NAME_MACRO, NAME_WORD };
    NameAlone NameAloneOnLine();
    bool FunctionNameAfterConditional();
    void SkipOperatorSymbols();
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

} // namespace ScanC
