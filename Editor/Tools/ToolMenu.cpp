/*
 * Stores a format's tool menus in the registry, one numbered key per menu and one set of numbered
 * values per step. Reading counts up from 1 and ends at the first missing number, so writing and
 * deleting have to keep the numbers closed up. CToolMenuStore opens the format's "Menu" key anew
 * for each operation and keeps only the format key and the last error in between, while the
 * ToolStep functions work on the menu key their caller has opened.
 */
#include "Editor/Tools/ToolMenu.h"

#include "Editor/Formats/FormatList.h"

#include "Framework/AnsiName.h"
#include "SysLib/RegKeys.h"
#include "TextLib/Utf.h"

#include <windows.h>

#include <cstdlib>

const char TOOL_SHELL[] = "SHELL";
const char TOOL_SHELL_VERB_DEFAULT[] = "open";
const char TOOL_CODE_PAGE_RULE[] =
    "Programmname, Verzeichnis und Out-Stream dürfen nur Zeichen des ANSI-Zeichensatzes (Windows-1252) enthalten.";

namespace {

const char kMenuKey[] = "Menu";

std::string Numbered(const char *name, int number) { return name + std::to_string(number); }

// A string value of the top level of any length, in the code page as the
// key names it leads to; false when it is missing.
bool QueryText(CRegKeys &keys, const std::string &name, std::string &text)
{
    void *data = nullptr;
    if (!keys.QueryValueAlloc(&data, name.c_str(), REG_SZ))
        return false;
    // `name` and `text` may be the same string, as in ToolMenu_OpenMenus: the name is used up by
    // the query before it is overwritten here.
    text = static_cast<const char *>(data);
    free(data);
    return true;
}

// A text of a menu or step in UTF-8, read through the registry's UTF-16
// interface: a text written with characters the code page lacks comes back
// with them; false when it is missing.
bool QueryUtf8(CRegKeys &keys, const std::string &name, std::string &text)
{
    void *data = nullptr;
    if (!keys.QueryValueAllocEx(&data, name.c_str(), REG_SZ | REGKEYS_TYPE_WIDE))
        return false;
    // Without a buffer the value counts as present but empty.
    text = data ? Utf8_FromUtf16String(static_cast<const wchar_t *>(data)) : std::string();
    free(data);
    return true;
}

bool SetUtf8(CRegKeys &keys, const std::string &text, const std::string &name)
{
    const std::wstring wide = Utf8_ToUtf16String(text);
    // The size is in bytes and includes the terminating null: "ab" gives (2 + 1) * 2 = 6.
    return keys.SetValueEx(wide.c_str(), static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)), name.c_str(),
                           REG_SZ | REGKEYS_TYPE_WIDE);
}

int QueryNumber(CRegKeys &keys, const std::string &name, int fallback)
{
    int value = fallback;
    return keys.QueryDword(&value, name.c_str()) ? value : fallback;
}

// The names of a step's values, in the order they are written.
const char *const kTextValues[] = {"Execute", "Param", "Dir", "Stream", "ShellMode"};
// The positions matter: ToolStep_Write pairs both tables with its own arrays by index, and
// WriteMenu clears old steps through them with a fixed count of five each. ToolStep_Read spells
// the names out itself, so a new value has to be added there too.
const char *const kNumberValues[] = {"NoWait", "Save", "NoSave", "Show", "Reload"};

} // namespace

std::string ToolMenu_KeyName(int number) { return Numbered(kMenuKey, number); }

bool ToolMenu_QueryText(CRegKeys &keys, const char *name, std::string &text)
{
    return QueryUtf8(keys, name, text);
}

bool ToolMenu_OpenMenus(CRegKeys &keys, const char *format, bool write)
{
    std::string key = format ? format : "";
    if (key.empty())
        return false;
    if (write)
        return keys.Open(HKEY_LOCAL_MACHINE, nullptr, REGKEYS_MODE_CREATE) && keys.OpenSubKey("Text") &&
               keys.OpenSubKey(key.c_str()) && keys.OpenSubKey(kMenuKey);
    if (!FormatList_OpenMachineKey(keys))
        return false;
    // The alias is looked up once: if ".abc" holds ".xyz", then ".xyz" is opened as a key name and
    // not looked up again.
    if (key[0] == '.' && !QueryText(keys, key, key))
        return false;
    return keys.OpenSubKey(key.c_str(), true) && keys.OpenSubKey(kMenuKey, true);
}

bool ToolStep_Read(CRegKeys &menu, int number, ToolStep &step)
{
    // The reset gives missing texts their empty default, since QueryUtf8 leaves its target
    // untouched when a value is missing. It also lets ReadMenu reuse one object for all steps.
    step = ToolStep();
    if (!QueryUtf8(menu, Numbered("Execute", number), step.execute))
        return false;
    QueryUtf8(menu, Numbered("Param", number), step.param);
    QueryUtf8(menu, Numbered("Dir", number), step.dir);
    QueryUtf8(menu, Numbered("Stream", number), step.stream);
    // A missing NoWait reads as 1, although a newly made ToolStep has 0.
    step.noWait = QueryNumber(menu, Numbered("NoWait", number), 1);
    step.save = QueryNumber(menu, Numbered("Save", number), 0);
    step.noSave = QueryNumber(menu, Numbered("NoSave", number), 0);
    step.show = QueryNumber(menu, Numbered("Show", number), 1);
    step.reload = QueryNumber(menu, Numbered("Reload", number), 0);
    // The marker gives way to the verb, which stays empty when "ShellMode" is missing.
    if (_stricmp(step.execute.c_str(), TOOL_SHELL) == 0) {
        step.shell = 1;
        step.execute.clear();
        QueryUtf8(menu, Numbered("ShellMode", number), step.execute);
    }
    return true;
}

bool ToolStep_Write(CRegKeys &menu, int number, const ToolStep &step)
{
    // Indexed like kTextValues; slot 0 is empty because "Execute" depends on the kind of step and
    // is written separately.
    const std::string *texts[] = {nullptr, &step.param, &step.dir, &step.stream};
    bool ok = SetUtf8(menu, step.shell ? TOOL_SHELL : step.execute, Numbered("Execute", number));
    // The write stands left of `&& ok`, so one failed value does not keep the remaining ones from
    // being written.
    for (int i = 1; i < 4; ++i)
        ok = SetUtf8(menu, *texts[i], Numbered(kTextValues[i], number)) && ok;
    // Only a shell step has a verb; one left from an earlier shell step is removed when the number
    // now holds a program.
    const std::string verbName = Numbered("ShellMode", number);
    if (step.shell)
        ok = SetUtf8(menu, step.execute, verbName) && ok;
    else if (menu.QueryValueInfo(verbName.c_str()) >= 0)
        ok = menu.DeleteValue(verbName.c_str()) && ok;
    const int numbers[] = {step.noWait, step.save, step.noSave, step.show, step.reload};
    for (int i = 0; i < 5; ++i)
        ok = menu.SetDword(static_cast<DWORD>(numbers[i]), Numbered(kNumberValues[i], number).c_str()) && ok;
    return ok;
}

bool ToolStep_InCodePage(const ToolStep &step, std::string *program, std::string *dir, std::string *stream)
{
    const std::string *texts[] = {step.shell ? nullptr : &step.execute, &step.dir, &step.stream};
    std::string *out[] = {program, dir, stream};
    for (int i = 0; i < 3; ++i) {
        if (!texts[i])
            continue;
        std::string ansi;
        if (!AfxAnsiFromUtf8(*texts[i], ansi))
            return false;
        // Filled as the loop goes: if the folder fails the check, `program` has already been set,
        // so the outputs count only when the result is true.
        if (out[i])
            *out[i] = ansi;
    }
    return true;
}

std::vector<std::string> CToolMenuStore::ReadNames() const
{
    std::vector<std::string> names;
    CRegKeys keys;
    if (!ToolMenu_OpenMenus(keys, m_formatKey.c_str(), false))
        return names;
    for (int number = 1; number <= TOOL_MENU_EDIT_MAX; ++number) {
        std::string name;
        if (!keys.OpenSubKey(ToolMenu_KeyName(number).c_str(), true))
            break;
        const bool named = QueryUtf8(keys, "Name", name);
        // Closing the menu's key leads back to "Menu", where the next number is opened. A menu
        // without a name ends the list like a missing key, which keeps names[i] matched to "Menu<i
        // + 1>".
        if (!keys.CloseKey() || !named)
            break;
        names.push_back(name);
    }
    return names;
}

bool CToolMenuStore::ReadMenu(int index, ToolMenuRecord &menu) const
{
    menu = ToolMenuRecord();
    CRegKeys keys;
    if (!ToolMenu_OpenMenus(keys, m_formatKey.c_str(), false) ||
        !keys.OpenSubKey(ToolMenu_KeyName(index + 1).c_str(), true))
        return false;
    // A missing name is no failure here; the menu comes back with an empty one.
    QueryUtf8(keys, "Name", menu.name);
    ToolStep step;
    for (int number = 1; number <= TOOL_STEP_MAX && ToolStep_Read(keys, number, step); ++number)
        menu.steps.push_back(step);
    return true;
}

bool CToolMenuStore::WriteMenu(int index, const ToolMenuRecord &menu)
{
    CRegKeys keys;
    // The key is written over, not deleted first: when writing fails, what
    // was stored before is still there.
    bool ok = ToolMenu_OpenMenus(keys, m_formatKey.c_str(), true) &&
              keys.OpenSubKey(ToolMenu_KeyName(index + 1).c_str()) && SetUtf8(keys, menu.name, "Name");
    // Stops at the first step that fails, and the clearing below is then skipped as well.
    for (size_t i = 0; ok && i < menu.steps.size(); ++i)
        ok = ToolStep_Write(keys, static_cast<int>(i) + 1, menu.steps[i]);
    // The values of steps that no longer exist.
    for (int number = static_cast<int>(menu.steps.size()) + 1; ok && number <= TOOL_STEP_MAX; ++number)
        for (const char *const *names : {kTextValues, kNumberValues})
            for (int i = 0; i < 5; ++i) {
                // A menu cut from four steps to two has numbers 3 to 32 checked here; an
                // "Execute3" left behind would come back as a third step at the next read.
                const std::string name = Numbered(names[i], number);
                if (keys.QueryValueInfo(name.c_str()) >= 0)
                    ok = keys.DeleteValue(name.c_str()) && ok;
            }
    m_lastError = ok ? 0 : keys.GetLastError();
    return ok;
}

bool CToolMenuStore::DeleteMenu(int index, int count)
{
    CRegKeys keys;
    if (!ToolMenu_OpenMenus(keys, m_formatKey.c_str(), true)) {
        m_lastError = keys.GetLastError();
        return false;
    }
    // With index 1 and count 4, "Menu2" takes the contents of "Menu3", "Menu3" those of "Menu4",
    // and "Menu4" is only deleted. A count below the real number would leave the last menus behind
    // a gap.
    for (int i = index; i < count; ++i) {
        ToolMenuRecord next;
        // Read before anything is deleted in this round; the source key itself goes in the next
        // one. ReadMenu and WriteMenu open keys of their own, so `keys` stays at "Menu".
        const bool moves = i + 1 < count && ReadMenu(i + 1, next);
        // A key that is already gone is as good as deleted.
        if (!keys.DeleteKey(ToolMenu_KeyName(i + 1).c_str()) && keys.GetLastError() != ERROR_FILE_NOT_FOUND) {
            m_lastError = keys.GetLastError();
            return false;
        }
        // WriteMenu has already set m_lastError.
        if (moves && !WriteMenu(i, next))
            return false;
    }
    m_lastError = 0;
    return true;
}
