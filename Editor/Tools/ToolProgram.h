// Where a tool's program is looked for.  The current directory is never
// searched: the file dialogs move it into the folder of the file opened
// last, where a program of the tool's name could have been planted.
#pragma once

#include "SysLib/StartProg.h"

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

// Whether the system may run a shell step's file (`dir` the step's folder)
// as a batch file: its name ends in ".bat" or ".cmd" once the dots and
// blanks that end it are dropped, or it has no extension and a batch file
// of that name lies where the system may look for it.
bool ToolProgram_ShellRunsBatch(const std::string &file, const std::string &dir);

// Why the batch file `program` cannot get the arguments exactly as they
// are, in the words of the run's error box ("Parameter 2 enthält ein
// Prozentzeichen (%), ..."), or empty when it can.  The arguments are
// checked first, then the program's path.
std::string ToolProgram_BatchRefusal(const std::string &program, const std::vector<std::string> &args,
                                     StartProgInterpreter interpreter);

// A shell step's parameters for ShellExecute: the arguments quoted so that
// each reaches the program whole, and for a batch file (`batch`) each in
// double quotes as %~1 gives it back (ToolProgram_BatchRefusal must have
// none).
std::string ToolProgram_ShellParameters(bool batch, const std::string *args, int count);
