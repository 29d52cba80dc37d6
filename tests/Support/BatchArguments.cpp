/*
 * Helpers for tests that feed awkward texts to batch files and shortcuts. RandomShellText draws
 * such a text, WriteArgumentLogger and MakeShortcut put on disk the things that receive it, and
 * BatchRefusedAs with BatchRefusal produce the German message expected when a text cannot be
 * passed on. The functions share no state; the random generator comes from the caller, so a fixed
 * seed repeats a sequence.
 */
#include "tests/Support/BatchArguments.h"

#include "tests/Support/TestSupport.h"

#include <windows.h>
#include <objidl.h>
#include <shlobj.h>

namespace qwtest {

bool WriteArgumentLogger(const std::string &batch, const std::string &log)
{
    // Each round stores %~1 under the next number and shifts, so the loop also reaches arguments
    // beyond %9. With n at 32 the jump is not taken, and the logger program then reads the
    // variables by their common prefix.
    return WriteFileBytes(batch, "@echo off\r\n"
                                 "setlocal\r\n"
                                 "set n=0\r\n"
                                 ":next\r\n"
                                 "set /a n+=1\r\n"
                                 "set \"QW_ARG%n%=%~1\"\r\n"
                                 "shift\r\n"
                                 "if %n% lss 32 goto next\r\n"
                                 "\"" + BinDir() + "\\ChildProgram.exe\" elog \"" + log + "\" QW_ARG\r\n");
}

bool MakeShortcut(const std::string &path, const std::string &target, const std::string &arguments)
{
    // S_FALSE (already initialized) counts as success and needs its own CoUninitialize; a failure
    // must not be balanced.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    bool made = false;
    IShellLinkA *link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void **>(&link)))) {
        IPersistFile *file = nullptr;
        if (SUCCEEDED(link->SetPath(target.c_str())) && SUCCEEDED(link->SetArguments(arguments.c_str())) &&
            SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file)))) {
            wchar_t wide[MAX_PATH];
            // A path that does not fit into MAX_PATH converts to 0 characters, so nothing is saved
            // and the result is false.
            made = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH) > 0 &&
                   SUCCEEDED(file->Save(wide, TRUE));
            file->Release();
        }
        link->Release();
    }
    if (SUCCEEDED(com))
        CoUninitialize();
    return made;
}

std::string RandomShellText(std::mt19937 &random, bool passable)
{
    static const char *const kPieces[] = {
        "a", "Z", "0", " ", "\t", "&", "|", "<", ">", "^", "!", "(", ")", "\\", "=", ",", ";", "@", ":", "/", "*",
        "?", "~", u8"\u00E4", u8"\u03C9", u8"\u0141", u8"\u20AC", u8"\U0001F600", "&echo x>F", "!PATH!",
        // No batch file gets these whole.
        "\"", "%", "\r", "\n", "\x01", "%PATH%", "\"&echo x>G&\""};
    // Counts the pieces after the comment in the table, which must stay last: of 37 pieces a
    // passable text draws from the first 30.
    const size_t kRefused = 7;
    const size_t count = sizeof kPieces / sizeof kPieces[0] - (passable ? kRefused : 0);
    std::uniform_int_distribution<size_t> length(1, 12), piece(0, count - 1);
    std::string text;
    for (size_t n = length(random); n > 0; --n)
        text += kPieces[piece(random)];
    return text;
}

const char kBatchQuote[] = "ein doppeltes Anführungszeichen (\")";
const char kBatchPercent[] = "ein Prozentzeichen (%)";
const char kBatchExclamation[] = "ein Ausrufezeichen (!)";
const char kBatchLineEnd[] = "ein Zeilenende oder Steuerzeichen";

// The first match in text order decides: "a%b!" gives the percent sign even for a shell step.
const char *BatchRefusedAs(const std::string &text, bool shell)
{
    for (char c : text) {
        if (c == '"')
            return kBatchQuote;
        if (c == '%')
            return kBatchPercent;
        if (c == '\r' || c == '\n' || c == '\x01')
            return kBatchLineEnd;
        if (c == '!' && shell)
            return kBatchExclamation;
    }
    return nullptr;
}

std::string BatchRefusal(int step, int parameter, const char *what)
{
    return "Schritt " + std::to_string(step) + " wurde nicht ausgeführt: Parameter " + std::to_string(parameter) +
           " enthält " + what + ", das eine Batchdatei nicht unverändert erhält.";
}

} // namespace qwtest
