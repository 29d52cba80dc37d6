// Where a tool's program is looked for.  The current directory is never
// searched: the file dialogs move it into the folder of the file opened
// last, where a program of the tool's name could have been planted.
#pragma once

#include <string>

// The full path of a step's program text: '#' and a path relative to the
// editor's folder; '*' and a name searched along PATH; an absolute path
// (optionally after '?') as it stands; any other name in the editor's
// folder, then along PATH.  A name without extension is also tried with
// ".exe", ".bat" and ".com".  Empty when no such file exists.
std::string ToolProgram_Resolve(const char *text);

// A shell step's parameters for ShellExecute: the arguments quoted so that
// each reaches the program whole, and for a batch file so that the command
// interpreter runs none of their characters.
std::string ToolProgram_ShellParameters(const char *file, const std::string *args, int count);
