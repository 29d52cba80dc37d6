// Resource and command ids of the editor program.  Included by Editor.rc,
// so it holds plain #define lines only.
#pragma once

#define IDR_MAINFRAME 128        // menu, accelerators, icon and document string
#define IDD_ABOUTBOX 100
#define IDS_APP_NAME 57344         // the application's name, also its registry key name
#define IDC_ABOUT_VERSION 1000

// Commands of the frame.
#define ID_WINDOW_TOPMOST 32852  // "Fenster fixieren"
#define ID_WINDOW_SPLIT 32864    // "Fenster teilen"
// Commands of the document.
#define ID_FILE_LAST_OTHER 32790 // F2: the last other file
#define ID_FILE_SAVE_KEY 32846   // Ctrl+S
