// A format of a test's own in the prefix's registry, as a user's
// configuration holds it: the extension that leads to it, a scheme value
// and tool menus whose steps run the test helper ChildProgram.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace qwtest {

// Opens the key below the machine's format key ("" for that key itself),
// creating it when asked; null when that failed.
HKEY OpenMachineKey(const std::string &sub, bool create);
// Writes a value into the key below the machine's format key, creating the
// key; false when that failed.
bool SetMachineText(const std::string &sub, const char *name, const std::string &value);
bool SetMachineNumber(const std::string &sub, const char *name, DWORD value);
// The same for a text in UTF-16, as a configuration file in UTF-16 brings it.
bool SetMachineWideText(const std::string &sub, const wchar_t *name, const std::wstring &value);

// The format while the object lives: files with the extension have it.  Its
// scheme value makes it the file's own format, not the standard one, whose
// tool menus the file would get otherwise.  What a run that failed left of
// it goes at the start; all of it goes at the end.
class OwnFormat {
public:
    OwnFormat(const char *name, const char *extension);
    ~OwnFormat();
    OwnFormat(const OwnFormat &) = delete;
    OwnFormat &operator=(const OwnFormat &) = delete;

    // True when the registry took the format.
    bool Ready() const { return m_ready; }
    // Makes the menu `number` one step that ChildProgram runs with "log
    // <log> <params>", waited for: it appends the arguments to the log,
    // which LoggedArgs reads.  False when the registry did not take it.
    bool SetLoggingMenu(int number, const char *title, const std::string &log, const std::string &params) const;
    // The same with a title and parameters in UTF-16, run with "ulog",
    // which logs the arguments as the program's UTF-16 command line holds
    // them, in UTF-8.
    bool SetWideLoggingMenu(int number, const std::wstring &title, const std::string &log,
                            const std::wstring &params) const;

private:
    void Remove() const;

    const std::string m_name, m_extension;
    bool m_ready = false;
};

// The arguments after the log's name of each run that ChildProgram logged,
// in order.
std::vector<std::string> LoggedArgs(const std::string &log);

} // namespace qwtest
