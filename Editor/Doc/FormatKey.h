// The format key a file's name selects: "." and its extension, or "#" and
// the whole name when it has no extension.  Backup names ending in ".keep"
// or ".save" (with an optional number before) select the format of the
// extension before them.
#pragma once

#include <string>

// Longest key taken from before a ".keep" or ".save".
const int FORMAT_KEY_MAX = 31;

std::string FormatKey_FromPath(const char *path);
