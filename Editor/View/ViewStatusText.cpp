/*
 * Formats the caret position, the size of the selection and the typing mode as German status
 * texts, from the arguments alone and without any state.
 */
#include "Editor/View/ViewStatusText.h"

#include <cstdio>
#include <cstdlib>

int ViewStatus_FormatPosition(char *buffer, int capacity, int caretColumn, int caretLine, bool selection,
                              int anchorColumn, int anchorLine)
{
    if (!buffer || capacity <= 0)
        return 0;
    int length = snprintf(buffer, (size_t)capacity, " Zeile: %i  Spalte: %i", caretLine + 1, caretColumn + 1);
    // snprintf returns the length the whole text would need, so a cut text reports capacity - 1,
    // which is what the buffer holds.
    if (length < 0 || length >= capacity)
        return length < 0 ? 0 : capacity - 1;
    if (!selection)
        return length;
    const char *axis = "X:";
    int size = abs(caretColumn - anchorColumn);
    if (caretLine != anchorLine) {
        axis = "Y:";
        size = abs(caretLine - anchorLine);
        const int laterColumn = caretLine > anchorLine ? caretColumn : anchorColumn;
        if (laterColumn > 0)
            ++size;
    }
    const int suffix = snprintf(buffer + length, (size_t)(capacity - length), " (%s%i)", axis, size);
    if (suffix < 0)
        return length;
    return length + suffix < capacity ? length + suffix : capacity - 1;
}

const char *ViewStatus_ModeText(bool insert)
{
    return insert ? "Einf." : "Über.";
}
