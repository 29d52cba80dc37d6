// The C and C++ scanner: classes (structs and unions among them) and
// function heads of a C or C++ text.
#pragma once

#include "Scan/ScanState.h"

// Where a later parse may resume, kept as the user data of the checkpoint
// list; the item's text holds the bodies that are open at that point.
struct ScanCCheckpoint {
    int32_t statementLine;    // line of the last statement, comment or directive before this point
    int32_t currentLine;      // where parsing resumes
    int32_t position;         // byte offset in currentLine
    int16_t classDepth;       // open class bodies
    int16_t access;           // 0 outside classes, 1 public, 2 protected, 3 private
    uint16_t entryCount;      // length of the entry list at this point
    uint16_t declarationCount;// length of the declaration list at this point
};
static_assert(sizeof(ScanCCheckpoint) == 20, "checkpoints are 20 bytes of user data");

// Parses the text behind the reader into entries (text = the entry's name,
// user data = index of its declaration) and declarations (text = the
// normalised declaration, user data = the line where its statement begins).
// The low byte of accessLevel is the most private class member level that
// is listed: 0 none, 1 public, 2 protected too, 3 all.  With a checkpoint
// list the parse resumes at the last checkpoint before firstChangedLine and
// keeps what was found before it.  Returns the number of entries.
int ScanCParse(ScanLineReader *reader, int accessLevel, CStringChain *entries,
               CStringChain *declarations, CStringChain *checkpoints, int32_t firstChangedLine);
