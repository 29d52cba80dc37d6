// State of the list scanners and the protocol steps that all scanners share.
//
// The line scanners keep nothing between calls: each call of mode 1 or 2
// reads one line through the request's callback.  The list scanners build
// their entries into a ScanState at mode 1 and hand them out one per call.
#pragma once

#include "Scan/ScanApi.h"
#include "TextLib/StringChain.h"

// Line cursor of the parsers.  The callback and its context are taken from
// the request at attach and used for every later read.
struct ScanLineReader {
    const char *text;   // bytes of the current line, null before the first and after the last
    void *context;
    ScanGetLineProc getLine;
    int32_t line;       // -1 before the first line
    int32_t length;     // bytes of the current line

    void Reset();
    // Moves to the next line; false (and text null) past the last one.
    bool NextLine();
    // Moves to the next line that is not empty.
    bool NextNonEmptyLine();
    // Moves to the given line; false when it lies outside the text.
    bool ReadLine(int32_t index);
    // True when the callback serves a line with this index.
    bool HasLine(int32_t index) const;
};

struct ScanState {
    CStringChain checkpointList; // checkpoints of the C and C++ parser
    CStringChain entryList;      // entries in text order, user data = line (C: index in auxList)
    CStringChain auxList;        // C: declarations; 8051: called names
    int32_t nextEntry;           // entry handed out by the next mode 1/2 call
    ScanLineReader reader;
    int32_t parsedLines;         // line count of the text at the last whole parse
};

// What a list scanner that keeps its lists from one scan to the next
// answers to SCAN_MODE_QUERY (C and C++ resume at a checkpoint; Python,
// batch files and 8051 keep the whole list while the text has not grown).
// Such a scanner learns from `line` at SCAN_MODE_FIRST where the text
// changed, and an editor passes the lowest changed line there only for a
// scanner that sets a bit of SCAN_CAPS_TRACK; for any other it passes the
// line count of the last scan, so that a scan after edits above that line
// would hand out the old list.  SCAN_CAP_TRACK_CHANGES is the bit of that
// mask that asks for nothing else (the others also bring SCAN_MODE_INVALIDATE
// calls, the margin annotations or the status pane).  The C# and line
// scanners read the whole text at every scan and need none.
const int32_t SCAN_CAPS_KEPT_LIST = SCAN_CAP_LIST | SCAN_CAP_TRACK_CHANGES;

// The state of a request, null when none was attached.
inline ScanState *Scan_StateOf(const ScanRequest *request)
{
    return static_cast<ScanState *>(request->state);
}

// The modes a list scanner answers alike: mode 7 creates a state bound to
// the request's callback, mode 8 frees the request's state, if any; both
// return 0.  Every other mode returns 0 and changes nothing.
int32_t Scan_StateModes(ScanRequest *request);

// Copies an entry into the request's buffer (cut at bufferSize - 1 bytes,
// always terminated), sets foundLine and returns SCAN_RESULT_ENTRY.
int32_t Scan_PutEntry(ScanRequest *request, const char *text, int length, int32_t line);

// Mode 2 of the list scanners: the entry at nextEntry with its line (the
// first user integer of the item with the same index in `lines`: the entry
// list itself, or the C and C++ declarations), or SCAN_RESULT_END past the
// last one.
int32_t Scan_NextEntry(ScanRequest *request, ScanState *state, const CStringChain &lines);

// Mode 1 of a list scanner whose whole-text parse may be kept while the
// text is unchanged (Python, batch files, 8051): the lists are kept when the
// first changed line lies at or past the end of the text parsed last and
// the text still has exactly as many lines as then.  Otherwise this
// empties the entry and auxiliary lists, resets the reader and calls
// parseText, which reads the lines through the state's reader until it
// gives null.  Then the next entry is the first.
void Scan_ParseUnlessKept(ScanState *state, int32_t firstChangedLine,
                          void (*parseText)(ScanState *));

// Modes 1 and 2 of such a list scanner.
int32_t Scan_ListModes(ScanRequest *request, void (*parseText)(ScanState *));

// Tests one line for an entry: writes the entry's text into the buffer
// (bounded by size) and returns true, or returns false.
typedef bool (*ScanLineTest)(const char *text, int length, char *buffer, int size);

// A line scanner: mode 0 gives SCAN_CAP_LIST, modes 1 and 2 read one line
// each and test it, every other mode gives 0.
int32_t Scan_LineScanner(ScanRequest *request, ScanLineTest test);
