// A batch file that logs the arguments it got, a shortcut to it, random
// texts of the characters a command interpreter acts on, and the tool
// run's words for those no batch file gets.
#pragma once

#include <random>
#include <string>

namespace qwtest {

// Writes a batch file that logs the arguments it got: ChildProgram's
// "elog" record of its %~1, %~2, ... (up to 32), each set into a variable
// between double quotes, where none of its characters acts.
bool WriteArgumentLogger(const std::string &batch, const std::string &log);
// Makes a shortcut at `path` (".lnk") to `target` with `arguments` through
// the system's shell link object, as the desktop makes one; false when it
// could not.
bool MakeShortcut(const std::string &path, const std::string &target, const std::string &arguments);
// A random text (UTF-8) of 1 to 12 pieces mixing letters, characters
// outside windows-1252 and the characters a command interpreter acts on:
// '&', '|', '<', '>', '^', '!', parentheses, blanks, and unless `passable`
// also those no batch file gets whole (double quotes, '%', line ends and
// other control characters).
std::string RandomShellText(std::mt19937 &random, bool passable);

// What the tool run's error box names for a character that no batch file
// gets, in the code page.
extern const char kBatchQuote[], kBatchPercent[], kBatchExclamation[], kBatchLineEnd[];
// What the box names for a text given whole as a batch step's parameter:
// its first character that no batch file gets (RandomShellText's line ends
// and control characters; for a shell step '!' too), or null.
const char *BatchRefusedAs(const std::string &text, bool shell);
// The box's line for a step refused for its parameter: "Schritt 1 wurde
// nicht ausgeführt: Parameter 2 enthält ...".
std::string BatchRefusal(int step, int parameter, const char *what);

} // namespace qwtest
