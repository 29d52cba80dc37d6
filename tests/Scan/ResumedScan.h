// Checks that a list scanner resumed after an edit gives the list a fresh
// scan of the whole text gives.
#pragma once

#include "tests/Scan/ScanHarness.h"

#include <string>
#include <vector>

namespace scantest {

// Lists the text with the session resuming from changedLine and with a
// fresh session of the same export; fails the test when they differ.
void ExpectResumedEqualsFresh(ScanSession &session, const char *exportName, ScanText &text,
                              int changedLine, const std::string &what);

// Makes `edits` seeded random edits of the text (a line replaced by,
// or inserted as, one of `replacements`, or a line removed), each followed
// by the check above on a session attached once.  Stops at the first
// difference.
void ExpectRandomEditsResumeLikeFresh(const char *exportName, ScanText &text,
                                      const std::vector<std::string> &replacements,
                                      unsigned seed, int edits);

} // namespace scantest
