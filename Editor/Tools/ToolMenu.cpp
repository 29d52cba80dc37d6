#include "Editor/Tools/ToolMenu.h"

#include "Editor/Formats/FormatList.h"

#include "SysLib/RegKeys.h"

#include <windows.h>

#include <cstdlib>

const char TOOL_SHELL[] = "SHELL";
const char TOOL_SHELL_VERB_DEFAULT[] = "open";

namespace {

const char kMenuKey[] = "Menu";

std::string Numbered(const char *name, int number) { return name + std::to_string(number); }

// A string value of the top level of any length; false when it is missing.
bool QueryText(CRegKeys &keys, const std::string &name, std::string &text)
{
    void *data = nullptr;
    if (!keys.QueryValueAlloc(&data, name.c_str(), REG_SZ))
        return false;
    text = static_cast<const char *>(data);
    free(data);
    return true;
}

int QueryNumber(CRegKeys &keys, const std::string &name, int fallback)
{
    int value = fallback;
    return keys.QueryDword(&value, name.c_str()) ? value : fallback;
}

// The names of a step's values, in the order they are written.
const char *const kTextValues[] = {"Execute", "Param", "Dir", "Stream", "ShellMode"};
const char *const kNumberValues[] = {"NoWait", "Save", "NoSave", "Show", "Reload"};

} // namespace

std::string ToolMenu_KeyName(int number) { return Numbered(kMenuKey, number); }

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
    if (key[0] == '.' && !QueryText(keys, key, key))
        return false;
    return keys.OpenSubKey(key.c_str(), true) && keys.OpenSubKey(kMenuKey, true);
}

bool ToolStep_Read(CRegKeys &menu, int number, ToolStep &step)
{
    step = ToolStep();
    if (!QueryText(menu, Numbered("Execute", number), step.execute))
        return false;
    QueryText(menu, Numbered("Param", number), step.param);
    QueryText(menu, Numbered("Dir", number), step.dir);
    QueryText(menu, Numbered("Stream", number), step.stream);
    step.noWait = QueryNumber(menu, Numbered("NoWait", number), 1);
    step.save = QueryNumber(menu, Numbered("Save", number), 0);
    step.noSave = QueryNumber(menu, Numbered("NoSave", number), 0);
    step.show = QueryNumber(menu, Numbered("Show", number), 1);
    step.reload = QueryNumber(menu, Numbered("Reload", number), 0);
    if (_stricmp(step.execute.c_str(), TOOL_SHELL) == 0) {
        step.shell = 1;
        step.execute.clear();
        QueryText(menu, Numbered("ShellMode", number), step.execute);
    }
    return true;
}

bool ToolStep_Write(CRegKeys &menu, int number, const ToolStep &step)
{
    const std::string *texts[] = {nullptr, &step.param, &step.dir, &step.stream};
    bool ok = menu.SetString(step.shell ? TOOL_SHELL : step.execute.c_str(), Numbered("Execute", number).c_str());
    for (int i = 1; i < 4; ++i)
        ok = menu.SetString(texts[i]->c_str(), Numbered(kTextValues[i], number).c_str()) && ok;
    const std::string verbName = Numbered("ShellMode", number);
    if (step.shell)
        ok = menu.SetString(step.execute.c_str(), verbName.c_str()) && ok;
    else if (menu.QueryValueInfo(verbName.c_str()) >= 0)
        ok = menu.DeleteValue(verbName.c_str()) && ok;
    const int numbers[] = {step.noWait, step.save, step.noSave, step.show, step.reload};
    for (int i = 0; i < 5; ++i)
        ok = menu.SetDword(static_cast<DWORD>(numbers[i]), Numbered(kNumberValues[i], number).c_str()) && ok;
    return ok;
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
        const bool named = QueryText(keys, "Name", name);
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
    QueryText(keys, "Name", menu.name);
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
              keys.OpenSubKey(ToolMenu_KeyName(index + 1).c_str()) && keys.SetString(menu.name.c_str(), "Name");
    for (size_t i = 0; ok && i < menu.steps.size(); ++i)
        ok = ToolStep_Write(keys, static_cast<int>(i) + 1, menu.steps[i]);
    // The values of steps that no longer exist.
    for (int number = static_cast<int>(menu.steps.size()) + 1; ok && number <= TOOL_STEP_MAX; ++number)
        for (const char *const *names : {kTextValues, kNumberValues})
            for (int i = 0; i < 5; ++i) {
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
    for (int i = index; i < count; ++i) {
        ToolMenuRecord next;
        const bool moves = i + 1 < count && ReadMenu(i + 1, next);
        if (!keys.DeleteKey(ToolMenu_KeyName(i + 1).c_str()) && keys.GetLastError() != ERROR_FILE_NOT_FOUND) {
            m_lastError = keys.GetLastError();
            return false;
        }
        if (moves && !WriteMenu(i, next))
            return false;
    }
    m_lastError = 0;
    return true;
}
