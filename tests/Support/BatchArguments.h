// A batch file that logs the arguments it got, and random texts of the
// characters a command interpreter acts on.
#pragma once

#include <random>
#include <string>

namespace qwtest {

// Writes a batch file that logs the arguments it got: ChildProgram's
// "elog" record of its %~1, %~2, ... (up to 32), each set into a variable
// between double quotes, where none of its characters acts.
bool WriteArgumentLogger(const std::string &batch, const std::string &log);
// A random text (UTF-8) of 1 to 12 pieces mixing letters, characters
// outside windows-1252 and the characters a command interpreter acts on:
// '&', '|', '<', '>', '^', '!', parentheses, blanks, and unless `passable`
// also those no batch file gets whole (double quotes, '%', line ends and
// other control characters).
std::string RandomShellText(std::mt19937 &random, bool passable);

} // namespace qwtest
