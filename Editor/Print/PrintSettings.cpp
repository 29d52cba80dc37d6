/*
 * Holds the program's one PrintSettings object and copies six of its integers to and from a byte
 * record. Both directions go through SettingsFields, whose order is therefore the record's layout.
 */
#include "Editor/Print/PrintSettings.h"

#include <cstdlib>
#include <cstring>

namespace {
const int kSettingsCount = 6;

int *SettingsFields(PrintSettings &settings, int index)
{
    int *fields[kSettingsCount] = {&settings.linesPerPage, &settings.topMargin, &settings.bottomMargin,
                                   &settings.leftMargin, &settings.rightMargin, &settings.flags};
    return fields[index];
}
} // namespace

PrintSettings &PrintSettings_Get()
{
    static PrintSettings s_settings;
    return s_settings;
}

void PrintSettings_ToRecord(const PrintSettings &settings, unsigned char *record)
{
    memset(record, 0, PRINT_RECORD_SIZE);
    for (int i = 0; i < kSettingsCount; ++i) {
        int value = *SettingsFields(const_cast<PrintSettings &>(settings), i);
        memcpy(record + 4 * i, &value, 4);
    }
}

void PrintSettings_FromRecord(PrintSettings &settings, const unsigned char *record, int size)
{
    // Only whole fields are read: a record of 10 bytes sets the first two and leaves the other
    // four as they were.
    for (int i = 0; i < kSettingsCount && 4 * (i + 1) <= size; ++i)
        memcpy(SettingsFields(settings, i), record + 4 * i, 4);
}

void PrintSettings_SetText(char *&field, const char *text)
{
    // The field owns its copy. The old text is freed first, so `text` must not point into it.
    free(field);
    field = (text && *text) ? strdup(text) : nullptr;
}
