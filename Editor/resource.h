// Resource and command ids of the editor program.  Included by Editor.rc,
// so it holds plain #define lines only.
#pragma once

#define IDR_MAINFRAME 128        // menu, accelerators, icon and document string
#define IDD_ABOUTBOX 100
#define IDS_APP_NAME 57344         // the application's name, also its registry key name
#define IDC_ABOUT_VERSION 1000

// Bitmaps.
#define IDB_EDIT_MENU_IMAGES 181   // images of the text view's context menu: cut, paste, copy, delete, find
#define IDB_VIEW_MENU_IMAGES 182   // images of the view's context menu
// The frame's toolbar (bitmap and toolbar resource) is IDR_MAINFRAME.

// Edit commands of the text view (cut, copy, paste, delete and undo are the
// class library's: ID_EDIT_* in Framework/AfxRes.h).
#define ID_EDIT_REDO 32800       // "Wi&ederherstellen\tStrg+Y"
#define ID_EDIT_FIND_NEXT 32802  // "&Weitersuchen\tF3"
#define ID_EDIT_FIND_WORD 32772  // "Suche Wor&t\tStrg+F3"
#define ID_VIEW_OPTIONS 32785    // "&Einstellungen"
#define ID_EDIT_SELECT_ALL 32845 // "Alles markieren"
#define ID_EDIT_CARET_WORD 32863
#define ID_SPELL_ENABLE 32833
#define ID_EDIT_SELECT_WORD 34891
#define ID_EDIT_COPY_WORD 34892  // context menu "&Kopiere Wort"

// Text memories 0 to 9: ranges of ten commands, memory n at FIRST + n.
// Ctrl+F10 copies into memory 0 and Ctrl+F1 to F9 into memories 1 to 9,
// except Ctrl+F3, which finds the word ("Suche Wor&t\tStrg+F3"); the menu's
// "In Speic&her kopieren" copies into every memory, 3 included.
// Ctrl+Shift+F10 and Ctrl+Shift+F1 to F9 paste them.
#define ID_MEMORY_COPY_ACCEL_FIRST 32804
#define ID_MEMORY_COPY_ACCEL_1 32805
#define ID_MEMORY_COPY_ACCEL_2 32806
#define ID_MEMORY_COPY_ACCEL_3 32807
#define ID_MEMORY_COPY_ACCEL_4 32808
#define ID_MEMORY_COPY_ACCEL_5 32809
#define ID_MEMORY_COPY_ACCEL_6 32810
#define ID_MEMORY_COPY_ACCEL_7 32811
#define ID_MEMORY_COPY_ACCEL_8 32812
#define ID_MEMORY_COPY_ACCEL_LAST 32813
#define ID_MEMORY_PASTE_ACCEL_FIRST 32814
#define ID_MEMORY_PASTE_ACCEL_1 32815
#define ID_MEMORY_PASTE_ACCEL_2 32816
#define ID_MEMORY_PASTE_ACCEL_3 32817
#define ID_MEMORY_PASTE_ACCEL_4 32818
#define ID_MEMORY_PASTE_ACCEL_5 32819
#define ID_MEMORY_PASTE_ACCEL_6 32820
#define ID_MEMORY_PASTE_ACCEL_7 32821
#define ID_MEMORY_PASTE_ACCEL_8 32822
#define ID_MEMORY_PASTE_ACCEL_LAST 32823
#define ID_MEMORY_COPY_FIRST 34880 // "Speicher &0\tStrg+F10"
#define ID_MEMORY_COPY_1 34881
#define ID_MEMORY_COPY_2 34882
#define ID_MEMORY_COPY_3 34883
#define ID_MEMORY_COPY_4 34884
#define ID_MEMORY_COPY_5 34885
#define ID_MEMORY_COPY_6 34886
#define ID_MEMORY_COPY_7 34887
#define ID_MEMORY_COPY_8 34888
#define ID_MEMORY_COPY_LAST 34889

// View settings commands of the character-cell view.
#define ID_VIEW_FONT 32782       // "Schri&ften einstellen"
#define ID_VIEW_COLORS 32784     // "&Farben einstellen"

// The character-cell view's scroll bars: horizontal and vertical of the
// first column/row, then of the second.
#define IDC_VIEW_HSCROLL1 912
#define IDC_VIEW_VSCROLL1 913
#define IDC_VIEW_HSCROLL2 914
#define IDC_VIEW_VSCROLL2 915

// Controls of the colour dialog "Farben einstellen" (built in memory).
#define IDC_COLOR_PREVIEW 1025
#define IDC_COLOR_BG_GROUP 1026
#define IDC_COLOR_TX_GROUP 1027
#define IDC_COLOR_ENTRIES 1028
#define IDC_COLOR_BOLD 1030
#define IDC_COLOR_ITALIC 1031
#define IDC_COLOR_UNDERLINE 1032
#define IDC_COLOR_FORMAT_ONLY 1033
#define IDC_COLOR_BG_DEFINE 1037
#define IDC_COLOR_TX_DEFINE 1049
#define IDC_COLOR_BG_SWATCHES 1052
#define IDC_COLOR_TX_SWATCHES 1053

// The format choice "Format auswählen" (built in memory).
#define IDD_FORMAT_SELECT 150
#define IDC_FORMAT_LIST 1052

// Commands of the frame.
#define ID_VIEW_FLAT_TOOLBAR 32794 // "Flache Symbolleiste"
#define ID_VIEW_MENU_MODE 32855  // "Menümodus"
#define ID_WINDOW_TOPMOST 32852  // "Fenster fixieren"
#define ID_WINDOW_SPLIT 32864    // "Fenster teilen"
// Commands of the document.
#define ID_FILE_LAST_OTHER 32790 // F2: the last other file
#define ID_FILE_SAVE_KEY 32846   // Ctrl+S
#define ID_FORMAT_CHOOSE 32826   // "For&mat einstellen"
#define ID_CONFIG_IMPORT 32839   // "&Konfigurationen laden"
#define ID_FILE_EXPORT 32835        // "E&xportieren"
#define ID_EDIT_COPY_RTF 32836      // "Kopieren mit Farbe"
#define ID_EDIT_COPY_HTML 32837     // "Kopieren als HTML"
#define ID_EDIT_COPY_CLITERAL 32859 // "Kopieren als C++"
#define ID_EDIT_COPY_PATH 32860     // "Pfad kopieren"

// Controls of the page setup dialog "Seite einrichten" (built in memory).
#define IDC_PAGE_WRAP 1030
#define IDC_PAGE_SAME_FONT 1031
#define IDC_PAGE_FILL_FRAME 1032
#define IDC_PAGE_FRAME 1033
#define IDC_PAGE_BLACK_WHITE 1034
#define IDC_PAGE_GREY 1035
#define IDC_PAGE_HEADER_FIELDS 1037
#define IDC_PAGE_HEADER 1040
#define IDC_PAGE_TOP 1043
#define IDC_PAGE_BOTTOM 1044
#define IDC_PAGE_LEFT 1045
#define IDC_PAGE_RIGHT 1046
#define IDC_PAGE_COLOR 1047
#define IDC_PAGE_FOOTER 1048
#define IDC_PAGE_FOOTER_FIELDS 1049
#define IDC_PAGE_LINES 1050
// Its field menu: file name, path, user, page number, page count, date,
// time, new line, left, right, centred.
#define ID_PAGE_FIELD_FIRST 2000
#define ID_PAGE_FIELD_LAST 2010

// "Dateiformat": how the document is written.
#define ID_FORMAT_CR_LF 32844     // "Text mit Carriage-Return"
#define ID_FORMAT_BOM 32865       // "Text mit BOM am Beginn"
#define ID_FORMAT_ANSI 32866      // "ASCII-Fromat"
#define ID_FORMAT_UTF8 32867      // "UTF8-Fromat"
#define ID_FORMAT_UTF16LE 32868   // "UTF16-Fromat (Little Endian)"
#define ID_FORMAT_UTF16BE 32869   // "UTF16-Fromat (Big Endian)"
// "Text konvertieren": conversions of the whole text.
#define ID_TEXT_ANSI_TO_OEM 32786    // "ANSI zu ASCII"
#define ID_TEXT_OEM_TO_ANSI 32787    // "ASCII zu ANSI"
#define ID_TEXT_TABS_TO_BLANKS 32788 // "Tabs zu Leerzeichen"
#define ID_TEXT_BLANKS_TO_TABS 32789 // "Leerzeichen zu Tabs"
#define ID_TEXT_CONVERT_TABS 32801   // "Tabulatoren konvertieren"
#define ID_TEXT_UTF8_TO_ANSI 32850   // "UTF8 zu ANSI"
#define ID_TEXT_ANSI_TO_UTF8 32851   // "ANSI zu UTF8"
// Text commands of the document.
#define ID_TEXT_UPPER 32847        // "Großbuchstaben\tStrg+Shift+U"
#define ID_TEXT_LOWER 32848        // "Kleinbuchstaben\tStrg+Shift+L"
#define ID_TEXT_MULTIPLY 32857     // "Vervielfacher\tStrg+D"
#define ID_TEXT_SUFFIX 32858       // "Suffixe anhängen\tStrg+Shift+D"
#define ID_TEXT_PACK_BLANK 32861   // "Leerzeilen packen"
#define ID_TEXT_SORT 32862         // "Zeilen sortieren"
#define ID_TEXT_CALC_LENGTH 32870  // "Textlängen berechnen"
#define ID_TEXT_SPLIT_WORDS 32871  // "Wörter auf Zeilen aufteilen"

// "Tabs konvertieren" (built in memory).
#define IDD_TAB_CONVERT 149
#define IDC_TABS_BLANKS_TO_TABS 1030
#define IDC_TABS_BLANKS_ONLY 1031
#define IDC_TABS_OLD_WIDTH 1040
#define IDC_TABS_NEW_WIDTH 1048
// "Zeilen sortieren" (built in memory).
#define IDD_SORT 183
#define IDC_SORT_CASE 1030
#define IDC_SORT_INVERT 1031
#define IDC_SORT_NATURAL 1032
#define IDC_SORT_NO_COLUMNS 1034  // first of the five column modes
#define IDC_SORT_WORD 1035
#define IDC_SORT_COMMA 1047
#define IDC_SORT_SEMICOLON 1054
#define IDC_SORT_TAB 1064
#define IDC_SORT_COLUMNS 1040
// "Suffixe anhängen" (built in memory).
#define IDD_SUFFIX 184
#define IDC_SUFFIX_TEXT 1029
#define IDC_SUFFIX_CLEAR 1030
#define IDC_SUFFIX_AT_END 1034    // first of the two modes
#define IDC_SUFFIX_AT_COLUMN 1035
#define IDC_SUFFIX_COLUMN 1040
// "Textlängen berechnen" (built in memory).
#define IDD_CALC_LENGTH 185
#define IDC_LENGTH_COLUMN 1029
#define IDC_LENGTH_RIGHT_ALIGN 1030
#define IDC_LENGTH_WORD 1034      // first of the four column modes
#define IDC_LENGTH_COMMA 1035
#define IDC_LENGTH_TEXT_COLUMN 1036
#define IDC_LENGTH_SEMICOLON 1047
#define IDC_LENGTH_TAB 1054
// Spell check: the commands, the suggestion dialog and the options dialog.
#define ID_SPELL_OPTIONS 32832          // "&Rechstschreibprüfung"
#define ID_SPELL_CHECK 32834            // "Rechtschreibprüfung"
#define ID_SPELL_SUGGESTION_FIRST 27536 // the context menu's suggestions, to +7
#define ID_SPELL_SUGGESTION_LAST 27543
#define IDD_SPELL 153
#define IDC_SPELL_WORD 1040
#define IDC_SPELL_REPLACEMENT 1041
#define IDC_SPELL_SUGGESTIONS 1052
#define IDC_SPELL_IGNORE 5              // "Ignoriren"
#define IDC_SPELL_NEVER 1069            // "Nie ändern"
#define IDC_SPELL_ALWAYS 1067           // "Immer ändern"
#define IDC_SPELL_ADD 1056              // "Übernehmen"
#define IDD_SPELL_OPTIONS 151
#define IDC_SPELL_ON 1030
#define IDC_SPELL_DIGITS 1031
#define IDC_SPELL_CAPITALS 1032
#define IDC_SPELL_UMLAUTS 1033
#define IDC_SPELL_COMPOUNDS 1051
#define IDC_SPELL_CONTEXT 1059
#define IDC_SPELL_MAIN 1029
#define IDC_SPELL_PERSONAL 1036
#define IDC_SPELL_NO_DICTIONARY 1037 // the note shown instead of the lists when no dictionary is set up
#define IDC_SPELL_MAIN_LABEL 1038
#define IDC_SPELL_PERSONAL_LABEL 1039
// The find and replace dialogs "Text suchen" and "Ändern" (built in memory).
#define IDC_FIND_TEXT 1029
#define IDC_FIND_IGNORE_CASE 1030
#define IDC_FIND_WHOLE_TEXT 1031
#define IDC_FIND_WHOLE_WORDS 1032
#define IDC_FIND_PATTERNS 1033
#define IDC_FIND_BACKWARDS 1034
#define IDC_FIND_FORWARDS 1035
#define IDC_REPLACE_TEXT 1036
#define IDC_FIND_NEXT 1037         // "Weiter&suchen"; in the replace dialog "&Alles ändern"
#define IDC_REPLACE_WHOLE_FILE 1047
#define IDC_FIND_PATTERN_MENU 1049
#define IDC_FIND_MARK_WORD 1051
#define IDC_REPLACE_SELECTION 1054
#define IDC_REPLACE_SCOPE 1055
// The tokens of the pattern menu: "Beliebiges &Zeichen" first, "&Wort",
// and "Zeichen Aus&wahl", the first of those that enclose what is typed
// into them.
#define ID_PATTERN_TOKEN_FIRST 5777
#define ID_PATTERN_TOKEN_WORD 5779
#define ID_PATTERN_TOKEN_CHAR_SET 5790
#define ID_PATTERN_TOKEN_LAST 5797

// The view options dialog "Konfiguration" (built in memory).
#define IDC_OPTIONS_VIRTUAL_SPACE 1030
#define IDC_OPTIONS_LINEWISE 1031
#define IDC_OPTIONS_PASTE_BEFORE 1032
#define IDC_OPTIONS_BRACKETS 1033
#define IDC_OPTIONS_CARET_WORD_NONE 1034
#define IDC_OPTIONS_CARET_WORD_CARET 1035
#define IDC_OPTIONS_TAB_WIDTH 1040
#define IDC_OPTIONS_CARET_WORD_SELECTED 1047
#define IDC_OPTIONS_MARKS_TO_END 1051
#define IDC_OPTIONS_LINE_NUMBERS 1053
#define IDC_OPTIONS_BRACKET_RANGES 1059
#define IDC_OPTIONS_STOP_PUNCTUATION 1060
#define IDC_OPTIONS_STOP_RANGE_STARTS 1061
#define IDC_OPTIONS_STOP_CASE_CHANGES 1062
#define IDC_OPTIONS_UNDERSCORE_SEPARATES 1063
// Section commands of the scanner binding.
#define ID_SCAN_SECTIONS 32840         // "Abschnitte" (toolbar, menu)
#define ID_SCAN_PREVIOUS_SECTION 32841 // Ctrl+numeric-pad minus
#define ID_SCAN_NEXT_SECTION 32842     // Ctrl+numeric-pad plus

// The section list (built in memory).
#define IDD_SECTION_LIST 174
#define IDC_SECTION_FILTER 1040
#define IDC_SECTION_LIST 1052

// Tool menus: the commands of the "Extras" popup (menu n is
// ID_TOOL_MENU_FIRST + n - 1), the popup's id in the menu bar, and "Menüs
// bearbeiten".
#define ID_TOOL_MENU_FIRST 6400
#define ID_TOOL_MENU_LAST 6415
#define ID_EXTRAS_POPUP 1234
#define ID_MENU_EDIT 32838       // "Menüs bearbeiten"
// The caller link: the word at the cell of the context menu, the word at
// the caret (F4 with a caller window); go to a line.
#define ID_LOOKUP_WORD 26384     // "Quellor Suche"
#define ID_LOOKUP_AT_CARET 26385
#define ID_GOTO_LINE 32843       // "Springe zu Zeile\tF10"

// The tool menu editor "Menüberabeitung" (built in memory).
#define IDD_MENU_EDIT 166
#define IDC_MENU_COMBO 1029
#define IDC_MENU_SHELL 1030
#define IDC_MENU_NOWAIT 1031
#define IDC_MENU_SAVE 1032
#define IDC_MENU_NOSAVE 1033
#define IDC_MENU_SHOW_HIDDEN 1034
#define IDC_MENU_SHOW_NORMAL 1035
#define IDC_MENU_PROGRAM_BROWSE 1037
#define IDC_MENU_DIR_BROWSE 1038
#define IDC_MENU_STREAM_CODES 1039
#define IDC_MENU_PROGRAM 1040
#define IDC_MENU_STREAM 1041
#define IDC_MENU_SHOW_MAXIMIZED 1047
#define IDC_MENU_PARAM 1048
#define IDC_MENU_PARAM_CODES 1049
#define IDC_MENU_DIR 1050
#define IDC_MENU_RELOAD 1051
#define IDC_MENU_STEPS 1052
#define IDC_MENU_SHOW_MINIMIZED 1054
#define IDC_MENU_SHOW_NOACTIVATE 1064
#define IDC_MENU_NEW 1065
#define IDC_MENU_NEW_STEP 1066
#define IDC_MENU_DELETE_STEP 1068
#define IDC_MENU_STEP_UP 1070
#define IDC_MENU_STEP_DOWN 1071
#define IDC_MENU_DELETE 1072
// Its placeholder menu: %p, %f, %d, %D, %b, %e, %().
#define ID_MENU_CODE_FIRST 4352
#define ID_MENU_CODE_LAST 4359
