/*
 * Writes and deletes registry entries below one fixed key of HKEY_LOCAL_MACHINE, so that a test
 * can give the editor a format with its own tool menus. The setters open their key through
 * OpenMachineKey, creating it where needed, write one value and close the key again. OwnFormat
 * builds its entries from these setters and deletes them both before it writes and when it is
 * destroyed. Its menus run ChildProgram with a log file, whose lines LoggedArgs turns back into
 * arguments.
 */
#include "tests/e2e/FormatSetup.h"

#include "tests/Support/TestSupport.h"

namespace qwtest {

namespace {

const char kTextKey[] = "SOFTWARE\\QW\\Editor\\Text";

bool SetValue(const std::string &sub, const char *name, DWORD type, const void *data, DWORD size)
{
    HKEY key = OpenMachineKey(sub, true);
    if (!key)
        return false;
    const bool set = RegSetValueExA(key, name, 0, type, static_cast<const BYTE *>(data), size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return set;
}

// A path of the code page in UTF-16.
std::wstring Widened(const std::string &ansi)
{
    wchar_t wide[MAX_PATH] = L"";
    MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, wide, MAX_PATH);
    return wide;
}

} // namespace

// The caller owns the returned key and must close it with RegCloseKey.
HKEY OpenMachineKey(const std::string &sub, bool create)
{
    HKEY key = nullptr;
    const std::string path = std::string(kTextKey) + (sub.empty() ? "" : "\\" + sub);
    // KEY_WOW64_64KEY selects the 64-bit view even for a 32-bit process; Remove deletes with the
    // same flag, so both must stay alike.
    const REGSAM access = KEY_ALL_ACCESS | KEY_WOW64_64KEY;
    const LONG result =
        create ? RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, access, nullptr, &key, nullptr)
               : RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, access, &key);
    return result == ERROR_SUCCESS ? key : nullptr;
}

bool SetMachineText(const std::string &sub, const char *name, const std::string &value)
{
    // The size of a REG_SZ value includes the terminating null: "_" is stored as 2 bytes.
    return SetValue(sub, name, REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1));
}

bool SetMachineNumber(const std::string &sub, const char *name, DWORD value)
{
    return SetValue(sub, name, REG_DWORD, &value, sizeof value);
}

bool SetMachineWideText(const std::string &sub, const wchar_t *name, const std::wstring &value)
{
    HKEY key = OpenMachineKey(sub, true);
    if (!key)
        return false;
    // The size counts bytes, not characters: three characters and the null take 8.
    const bool set = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    RegCloseKey(key);
    return set;
}

OwnFormat::OwnFormat(const char *name, const char *extension) : m_name(name), m_extension(extension)
{
    Remove();
    m_ready = SetMachineText("", m_extension.c_str(), m_name) && SetMachineText(m_name, "Letters", "_");
}

OwnFormat::~OwnFormat() { Remove(); }

bool OwnFormat::SetLoggingMenu(int number, const char *title, const std::string &log, const std::string &params) const
{
    // Number 1 of a format "X" gives "X\Menu\Menu1".
    const std::string menu = m_name + "\\Menu\\Menu" + std::to_string(number);
    return SetMachineText(menu, "Name", title) &&
           SetMachineText(menu, "Execute1", BinDir() + "\\ChildProgram.exe") &&
           SetMachineText(menu, "Param1", "log \"" + log + "\" " + params) && SetMachineNumber(menu, "NoWait1", 0);
}

bool OwnFormat::SetWideLoggingMenu(int number, const std::wstring &title, const std::string &log,
                                   const std::wstring &params) const
{
    const std::string menu = m_name + "\\Menu\\Menu" + std::to_string(number);
    return SetMachineWideText(menu, L"Name", title) &&
           SetMachineText(menu, "Execute1", BinDir() + "\\ChildProgram.exe") &&
           SetMachineWideText(menu, L"Param1", L"ulog \"" + Widened(log) + L"\" " + params) &&
           SetMachineNumber(menu, "NoWait1", 0);
}

void OwnFormat::Remove() const
{
    // Opened without creating; a missing key leaves nothing to remove.
    if (HKEY text = OpenMachineKey("", false)) {
        RegDeleteTreeA(text, m_name.c_str());
        // RegDeleteKeyExA refuses a key that still has subkeys, so the tree is emptied first.
        RegDeleteKeyExA(text, m_name.c_str(), KEY_WOW64_64KEY, 0);
        RegDeleteValueA(text, m_extension.c_str());
        RegCloseKey(text);
    }
}

std::vector<std::string> LoggedArgs(const std::string &log)
{
    std::string bytes;
    std::vector<std::string> args;
    // A log that cannot be read gives an empty list, just like one without "arg=" lines.
    if (ReadFileBytes(log, bytes))
        for (const std::string &line : TextLines(bytes))
            if (line.compare(0, 4, "arg=") == 0)
                args.push_back(line.substr(4));
    return args;
}

} // namespace qwtest
