// Where a tool's program is looked for.  The current directory is never
// searched: the file dialogs move it into the folder of the file opened
// last, where a program of the tool's name could have been planted.
#pragma once

#include "SysLib/StartProg.h"

#include <windows.h>

#include <string>
#include <vector>

// The full path of a step's program text: '#' and a path relative to the
// editor's folder; '*' and a name searched along PATH; an absolute path
// (optionally after '?') as it stands; any other name in the editor's
// folder, then along PATH.  A name without extension is also tried with
// ".exe", ".bat" and ".com".  Empty when no such file exists.
std::string ToolProgram_Resolve(const char *text);

// Whether the file is a batch file, which the command interpreter runs.
bool ToolProgram_IsBatchFile(const char *file);

// What the system runs when a shell step opens a file.
enum ToolShellRuns {
    TOOL_SHELL_RUNS_PROGRAM, // a program or a document, which gets its parameters as a program does
    TOOL_SHELL_RUNS_BATCH,   // a batch file, through the command interpreter
    TOOL_SHELL_RUNS_UNKNOWN  // perhaps the command interpreter, with the parameters outside quotes
};

struct ToolShellTarget {
    ToolShellRuns runs = TOOL_SHELL_RUNS_PROGRAM;
    std::string batch; // TOOL_SHELL_RUNS_BATCH: the batch file's path
    const char *why = nullptr; // TOOL_SHELL_RUNS_UNKNOWN: why, in the words of the run's error box
};

// What the system runs for a shell step's file (`dir` the step's folder).
// A batch file: a name that ends in ".bat" or ".cmd" once the dots and
// blanks that end it are dropped, a name without extension with a batch
// file of that name where the system may look for it, a shortcut (".lnk",
// also found for a name without extension) whose target is one, or a
// "file:" URL that names one once decoded.  Unknown: a shortcut or URL that
// cannot be read, a shortcut to the command interpreter or to another
// shortcut, and a shortcut to a batch file whose own arguments leave a
// double quote open, which would take the parameters' quotes apart, and a
// name (UTF-8) with a character outside the code page, which cannot be
// looked for here.
ToolShellTarget ToolProgram_ShellTarget(const std::string &file, const std::string &dir);

// Why the batch file `program` cannot get the arguments exactly as they
// are, in the words of the run's error box ("Parameter 2 enthält ein
// Prozentzeichen (%), ..."), or empty when it can.  The arguments are
// checked first, then the program's path.
std::string ToolProgram_BatchRefusal(const std::string &program, const std::vector<std::string> &args,
                                     StartProgInterpreter interpreter);
// Why parameters that may reach the command interpreter outside quotes
// (those of a shell step whose file is TOOL_SHELL_RUNS_UNKNOWN, `why` the
// reason) cannot go: the first that holds a character the interpreter acts
// on, numbered from `firstNumber`; empty when none does.
std::string ToolProgram_UnquotedRefusal(const std::string *args, int count, int firstNumber, const char *why);

// Why a program step's program did not start (`error` the system's code),
// and why the shell did not open a shell step's file (`result` what
// ShellExecute gave), in the words of the run's error box; the names in
// the code page.
std::string ToolProgram_StartFailure(unsigned long error, const std::string &program);
std::string ToolProgram_ShellFailure(INT_PTR result, const std::string &file);

// A shell step's parameters for ShellExecute: the arguments quoted so that
// each reaches the program whole, and for a batch file (`batch`) each in
// double quotes as %~1 gives it back (ToolProgram_BatchRefusal must have
// none).
std::string ToolProgram_ShellParameters(bool batch, const std::string *args, int count);
