/*
 * Looks up a dialog's control by id and hands it to the themed-button calls; a missing control
 * yields 0.
 */
#include "WinKit/DlgButtonImage.h"

#include "WinKit/ButtonImages.h"

int Dlg_SetButtonImage(HWND dialog, int id, const void *image)
{
    HWND button = GetDlgItem(dialog, id);
    return button ? ThemeButton_SetImage(button, image) : 0;
}

int Dlg_ReleaseButtonImage(HWND dialog, int id)
{
    HWND button = GetDlgItem(dialog, id);
    return button ? ThemeButton_ClearImage(button) : 0;
}
