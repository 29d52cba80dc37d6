// What all path bars of the process share: fonts, icons, row heights and the
// type-ahead text of the drop-downs.  Set up once by PathBar_InitMetrics.
#pragma once

#include <windows.h>
#include <commctrl.h>

struct PathBarMetrics {
    HFONT barFont;
    HFONT glyphFont;        // Marlett: "4" a closed arrow, "6" an open one
    HIMAGELIST images;      // the system small-icon list
    int folderIcon;         // the closed-folder icon
    int iconWidth;
    int iconHeight;
    int comboRowHeight;
    int listRowHeight;
    int listTextMargin;
    char typeAhead[17];
    int typeAheadLength;
    DWORD typeAheadTick;
};

extern PathBarMetrics PathBar_Metrics;

// Binds the optional visual-style entry points (PathBar_InitMetrics does).
void PathBar_LoadThemeApi();

// Width of a text in the bar font; safe on any thread.
int PathBar_TextWidth(const char *text, int length);
