// The text that the clipboard owner program's "late" way hands over, which
// the test that starts it expects pasted whole.
#pragma once

#include <cstdio>
#include <string>

namespace qwtest {

inline std::string ClipboardOwnerLateText()
{
    std::string text;
    char line[64];
    for (int number = 0; number < 200; ++number) {
        std::snprintf(line, sizeof line, "Zeile %03d vom späten Besitzer\r\n", number);
        text += line;
    }
    return text;
}

} // namespace qwtest
