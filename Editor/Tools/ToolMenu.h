// The tool menus of a format in the registry (HKEY_LOCAL_MACHINE, the
// application key, "Text", the format's key, "Menu"): one key "Menu<n>" per
// menu with its "Name" ("SEPARATOR" makes a separator line) and the values
// of its steps 1, 2, ...: "Execute<i>" (a program, or "SHELL" for a shell
// action), "Param<i>", "Dir<i>", "Stream<i>", "ShellMode<i>" (the shell
// verb), "NoWait<i>", "Save<i>", "NoSave<i>", "Show<i>", "Reload<i>".
//
// The texts of the menus and steps are read and written through the
// registry's UTF-16 interface and held in UTF-8, so that a name or a
// parameter with characters the ANSI code page lacks stays whole.
#pragma once

#include <string>
#include <vector>

class CRegKeys;

// Menus the "Extras" popup offers (commands 6400 on), and the most the menu
// editor makes.
const int TOOL_MENU_MAX = 15;
// Menus the menu editor reads and renumbers: a configuration import may
// bring more than the popup shows, and the editor must reach them all to
// edit or delete them without leaving any stranded behind a gap.
const int TOOL_MENU_EDIT_MAX = 31;
// Steps of one menu.
const int TOOL_STEP_MAX = 32;
// Longest text of a step the menu editor takes.
const int TOOL_TEXT_MAX = 259;
// Longest menu name the popup shows.
const int TOOL_NAME_MAX = 63;

// The "Execute" text of a shell step (any letter case), and the verb taken
// when "ShellMode" is empty or this text.
extern const char TOOL_SHELL[];
extern const char TOOL_SHELL_VERB_DEFAULT[];

// One step, its texts in UTF-8.  For a shell step `execute` holds the
// shell verb.
struct ToolStep {
    int shell = 0;
    int noWait = 0;
    int save = 0;
    int noSave = 0;
    int reload = 0;
    std::string execute;
    std::string param;
    std::string dir;
    std::string stream;
    int show = 1; // 0 hidden, 1 normal, 2 maximised, 3 minimised, 4 shown without activation
};

// "Menu<number>".
std::string ToolMenu_KeyName(int number);

// A text value of the open key in UTF-8; false when it is missing.
bool ToolMenu_QueryText(CRegKeys &keys, const char *name, std::string &text);

// Opens the format's "Menu" key below HKEY_LOCAL_MACHINE: for reading (a
// format name beginning with '.' is an extension alias whose value names
// the format's key), or for writing, creating what is missing (the name is
// the key name itself).
bool ToolMenu_OpenMenus(CRegKeys &keys, const char *format, bool write);

// Reads step `number` of the open menu key; false when it has no
// "Execute<number>".  Missing values take their defaults (NoWait and Show
// 1, the rest 0 or empty).
bool ToolStep_Read(CRegKeys &menu, int number, ToolStep &step);
// Writes every value of step `number`, defaults included.
bool ToolStep_Write(CRegKeys &menu, int number, const ToolStep &step);

// The program and the folder of a step are names for the file calls, and
// its input text goes to the program as bytes: they take only characters of
// the ANSI code page, where one it lacks would become a look-alike (another
// program, another folder, other input).  False when one of them holds such
// a character (a shell step's verb is not one of them: the shell takes it
// whole); otherwise the texts in the code page, for the pointers given.
bool ToolStep_InCodePage(const ToolStep &step, std::string *program, std::string *dir, std::string *stream);
// The rule in the words of the boxes that refuse such a step.
extern const char TOOL_CODE_PAGE_RULE[];

// One menu as the menu editor keeps it, its name in UTF-8.
struct ToolMenuRecord {
    std::string name;
    std::vector<ToolStep> steps;
};

// The tool menus of one format key as the menu editor reads and writes
// them: menus 1, 2, ... up to the first gap (at most TOOL_MENU_EDIT_MAX),
// steps likewise.  A failed
// write leaves the false result and the registry's error code.
class CToolMenuStore {
public:
    explicit CToolMenuStore(const std::string &formatKey) : m_formatKey(formatKey) {}

    // The names of the menus (with their '&'), in UTF-8.
    std::vector<std::string> ReadNames() const;
    // Menu `index` (0 = "Menu1"); false when its key is missing.
    bool ReadMenu(int index, ToolMenuRecord &menu) const;
    // Stores menu `index` with exactly its name and steps.
    bool WriteMenu(int index, const ToolMenuRecord &menu);
    // Removes menu `index` of `count`: every later menu moves one number
    // down with its name and steps.
    bool DeleteMenu(int index, int count);

    long LastError() const { return m_lastError; }

private:
    std::string m_formatKey;
    long m_lastError = 0;
};
