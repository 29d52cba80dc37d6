/*
 * Keeps one settings object for the process and converts its six integers to and from a byte
 * record. Both directions go through SettingsFields, so the order of its table is the record
 * layout: reordering it would misread records already stored.
 */
#include "Editor/View/PrintSettings.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {
const int kSettingsCount = 6;

int *SettingsFields(PrintSettings &settings, int index)
{
    int *fields[kSettingsCount] = {&settings.linesPerPage, &settings.topMargin, &settings.bottomMargin,
                                   &settings.leftMargin, &settings.rightMargin, &settings.flags};
    return fields[index];
}
int Clamp(int value, int low, int high)
{
    return value < low ? low : value > high ? high : value;
}
} // namespace

PrintSettings &PrintSettings_Get()
{
    static PrintSettings s_settings;
    return s_settings;
}

void PrintSettings_ToRecord(const PrintSettings &settings, unsigned char *record)
{
    // The six fields fill bytes 0 to 23; this keeps the rest zero.
    memset(record, 0, PRINT_RECORD_SIZE);
    for (int i = 0; i < kSettingsCount; ++i) {
        int value = *SettingsFields(const_cast<PrintSettings &>(settings), i);
        memcpy(record + 4 * i, &value, 4);
    }
}

void PrintSettings_FromRecord(PrintSettings &settings, const unsigned char *record, int size)
{
    // Takes whole fields only: size 10 yields two (8 fits, 12 does not), size 0 none. The clamping
    // below runs either way.
    for (int i = 0; i < kSettingsCount && 4 * (i + 1) <= size; ++i)
        memcpy(SettingsFields(settings, i), record + 4 * i, 4);
    // A value edited by hand must not leave a layout without lines (the
    // line height is divided by the lines per page); the page setup keeps
    // the same limits.
    settings.linesPerPage = Clamp(settings.linesPerPage, PRINT_LINES_MIN, PRINT_LINES_MAX);
    for (int *margin : {&settings.topMargin, &settings.bottomMargin, &settings.leftMargin, &settings.rightMargin})
        *margin = Clamp(*margin, 0, PRINT_MARGIN_MAX);
}

void PrintSettings_SetText(char *&field, const char *text)
{
    // The field must be null or a malloc block, since it is freed here.
    free(field);
    field = (text && *text) ? strdup(text) : nullptr;
}
