// Names that reach the editor in UTF-16 (the command line as the system
// keeps it, other programs' requests) and the ANSI code page that its file
// calls take.  The system's own conversion puts a look-alike in place of a
// letter the code page lacks ('O' for the Greek Omega, 'a' for alpha, 'L'
// for the Polish L with stroke), which names another file: here a name
// either comes through letter for letter or is known not to.
#pragma once

#include "Framework/AnsiName.h"

#include <windows.h>

#include <string>
#include <vector>

// The program's 8-bit command line beside the wide one the system keeps.
class StartArguments {
public:
    // argv[0] to argv[argc - 1] are the arguments the runtime split from
    // ansiLine; wideLine is split the same way, and each argument compared
    // with the one of the same place.  Where the wide command line splits
    // into another number of arguments (a look-alike became a quote or a
    // blank), no argument counts as exact.
    StartArguments(int argc, char *const *argv, const char *ansiLine, const wchar_t *wideLine);

    // Whether the arguments first to last hold the wide ones' letters.
    bool Exact(int first, int last) const;
    // The wide arguments first to last, each after one blank, with '?' for
    // each letter the code page lacks; where the two command lines split
    // differently, all the wide arguments after the program.
    std::string Shown(int first, int last) const;

private:
    bool m_aligned;                  // both lines split into the same number of arguments
    std::vector<bool> m_exact;       // per argument of argv
    std::vector<std::string> m_wide; // the wide arguments, '?' for letters the code page lacks
};
