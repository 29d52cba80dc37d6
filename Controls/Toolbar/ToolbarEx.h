// The "ToolbarExWindow32" window class: a self-drawing toolbar that answers
// the standard TB_ messages the class library's toolbar code sends, plus its
// own TBXM_ messages for masked state and style changes, extended button
// styles (hosted child windows, colour swatches, check boxes and radio
// buttons, custom text widths), variable-width and scaled images, text
// labels over the bar, layout queries and colours.
//
// Every button is rendered once into a cached bitmap that holds its six
// looks; painting copies rectangles out of those caches.  Changes only mark
// dirty bits and invalidate; layout and rendering happen at the next paint
// or layout query.
#pragma once

#include <windows.h>
#include <commctrl.h>

constexpr char TOOLBAREX_CLASS[] = "ToolbarExWindow32";
constexpr wchar_t TOOLBAREX_CLASSW[] = L"ToolbarExWindow32";

// The control's own messages.
enum : UINT {
    TBXM_REFRESHHOT = 1130,
    TBXM_REMOVELABEL = 1131,
    TBXM_ADDLABELW = 1132,
    TBXM_ADDLABELA = 1133,
    TBXM_RELAYOUT = 1134,
    TBXM_SETCUSTOMWIDTH = 1135,
    TBXM_FINDCHILDBUTTON = 1136,
    TBXM_SETBUTTONTEXTW = 1137,
    TBXM_SETBUTTONTEXTA = 1138,
    TBXM_SETSTATESTYLE = 1139,
    TBXM_GETSTATESTYLE = 1140,
    TBXM_SETCOMMAND = 1141,
    TBXM_GETCOMMAND = 1142,
    TBXM_SETIMAGE = 1143,
    TBXM_GETIMAGE = 1144,
    TBXM_SETSTRINGINDEX = 1145,
    TBXM_GETSTRINGINDEX = 1146,
    TBXM_DELETESTRINGS = 1147,
    TBXM_FINDSTRINGW = 1148,
    TBXM_FINDSTRINGA = 1149,
    TBXM_GETSTRINGCOUNT = 1150,
    TBXM_COUNTBUTTONS = 1151,
    TBXM_SETSTYLEMASKED = 1152,
    TBXM_SETSTATEMASKED = 1153,
    TBXM_SETEXSTYLEMASKED = 1154,
    TBXM_COUNTIMAGES = 1155,
    TBXM_GETBITMAPINFO = 1156,
    TBXM_GETBUTTONWORDS = 1157,
    TBXM_DELETEBITMAPS = 1158,
    TBXM_DELETEBUTTONS = 1159,
    TBXM_QUERYTARGET = 1160,
    TBXM_GETBITMAPSIZE = 1161,
    TBXM_GETBUTTONWORD = 1162,
    TBXM_GETEXSTYLE = 1163,
    TBXM_SETEXSTYLE = 1164,
    TBXM_GETDATA = 1165,
    TBXM_SETDATA = 1166,
    TBXM_SETIMAGESCALE = 1167,
    TBXM_GETIDEALSIZE = 1168,
    TBXM_CALCLAYOUT = 1169,
    TBXM_INSERTBUTTONEX = 1170,
    TBXM_ADDBUTTONSAT = 1171,
    TBXM_PLACEHOLDERCOLORS = 1172,
    TBXM_SETCOLOR = 1173,
};

// Button reference forms (high word of the argument).
constexpr DWORD TBX_BYINDEX = 0x1234;    // low word: the index
constexpr DWORD TBX_BYCOMMAND = 0x1248;  // low word: the first button with that command id
constexpr DWORD TBX_NTHBUTTON = 0x1280;  // 0x1280..0x12FF: bits 16-22 count matches
constexpr WORD TBX_NTH_EXSTYLE = 0xE7E;  // low 12 bits of an n-th reference that matches extended styles
// High word of TB_SETPARENT's lParam that chooses an owner slot.
constexpr DWORD TBX_OWNERSLOT = 0x1234;
// High word of TB_ADDBITMAP's wParam that makes lParam a TBX_ADDBITMAPDESC.
constexpr DWORD TBX_ADDBITMAPDESC_MARK = 0x1234;
// High word of TBXM_REMOVELABEL's wParam that removes by group byte.
constexpr DWORD TBX_LABELGROUP = 0x1222;
// High word of TBXM_SETSTATESTYLE's lParam that carries only the state.
constexpr DWORD TBX_STATEONLY = 0x73C3;
// High word of TB_SETLISTGAP's lParam that carries the vertical spacing.
constexpr DWORD TBX_LISTGAP_VERTICAL = 0x1248;
// wParam of TB_HITTEST that asks for the arrow part of drop-down buttons.
constexpr WPARAM TBX_HITTEST_ARROW = 0x12345678;
// Bit of a hit-test answer: the point lies on a drop-down button's arrow part.
constexpr LRESULT TBX_HIT_ARROW = 0x40000000;
// High word of the ADDBUTTONS wParam whose low 10 bits give the position.
constexpr DWORD TBX_ADDAT = 0x5000;
constexpr UINT TBX_TIMER = 6527;
constexpr int TBX_MAXSTRING = 256;
// Cell width that makes an image strip variable-width.
constexpr int TBX_VARIABLE_WIDTH = 4094;

// Extended style bits of a button (TBBUTTON's first two reserved bytes).
enum : WORD {
    TBXS_TEXTRIGHT = 0x1,
    TBXS_TEXTBELOW = 0x2,
    TBXS_TEXTOVER = 0x4,
    TBXS_NOFRAME = 0x8,
    TBXS_FRAME = 0x10,
    TBXS_NOPRESSED = 0x20,
    TBXS_NODISABLED = 0x40,
    TBXS_NOHOT = 0x80,
    TBXS_SEPARATORLIKE = 0x100,
    TBXS_CUSTOMWIDTH = 0x200,  // also: a separator that carries its group's caption
    TBXS_MENU = 0x400,
    TBXS_TWOCOLORS = 0x800,
    TBXS_SWATCH = 0x1000,
    TBXS_CHILD = 0x2000,
    TBXS_RADIO = 0x4000,
    TBXS_CHECKBOX = 0x8000,
};

// Draw word bits of a button.
enum : WORD {
    TBXD_LOOK = 0x7,
    TBXD_SEPARATORLIKE = 0x10,
    TBXD_MEASURED = 0x20,
    TBXD_IMAGE = 0x40,
    TBXD_TEXTBELOW = 0x80,
    TBXD_CAPTION = 0x100,
    TBXD_TEXTRIGHT = 0x200,
    TBXD_TEXTLINE = 0x400,
    TBXD_RENDER = 0x800,
    TBXD_STACKED = 0x1000,
    TBXD_STACKFIRST = 0x2000,
    TBXD_STACKLAST = 0x4000,
    TBXD_TEXTONLY = 0x8000,
};

// Dirty bits of the state.
enum : BYTE {
    TBX_DIRTY_LAYOUT = 1,
    TBX_DIRTY_MEASURE = 2,
    TBX_DIRTY_RENDER = 4,
    TBX_DIRTY_FORGET = 8,
};

// Style bit of a button that starts a new check group.
constexpr BYTE BTNS_GROUPSTART = 0x80;

// Window style bit that lets buttons of a group stack in a row.
constexpr DWORD TBXSTYLE_STACK = 0x20;

// Layout flags.
enum : int {
    TBX_LAYOUT_MEASURE = 1,
    TBX_LAYOUT_ROWS = 2,
    TBX_LAYOUT_COLUMN = 4,
};

// TBXM_CALCLAYOUT flags.
constexpr LPARAM TBX_CALC_APPLY = 1;
constexpr LPARAM TBX_CALC_HEIGHT = 2;

// Colour indexes of TBXM_SETCOLOR.
enum : int {
    TBX_COLOR_FACE,
    TBX_COLOR_CAPTION,
    TBX_COLOR_TEXT,
    TBX_COLOR_CHECKED,
    TBX_COLOR_HOTTINT,
    TBX_COLOR_INSERTMARK,
    TBX_COLOR_LABELBACK,
    TBX_COLOR_LABELTEXT,
    TBX_COLOR_LABELFRAME,
    TBX_COLOR_COUNT
};
// A label colour that means "none" (transparent background, no frame).
constexpr COLORREF TBX_COLOR_NONE = static_cast<COLORREF>(-2);

// Image strip flags.
enum : WORD {
    TBXB_FRAMECOLUMN = 0x1,
    TBXB_FIXED = 0x2,
    TBXB_VARIABLE = 0x4,
    TBXB_SCANNED = 0x8,
    TBXB_OWNED = 0x10,
};

// Flags of TBX_ADDBITMAPDESC.
enum : WORD {
    TBXA_VARIABLEIFUNEVEN = 0x1,
    TBXA_COUNTFROMWIDTH = 0x2,
    TBXA_TAKEHANDLE = 0x4,
    TBXA_SCANNOW = 0x8,
    TBXA_WRITEWIDTH = 0x10,
    TBXA_WRITEHEIGHT = 0x20,
};

// Label flags.
enum : BYTE {
    TBXL_HMASK = 0x3,
    TBXL_VSHIFT = 2,
    TBXL_ANCHOR_ABSOLUTE = 3,
    TBXL_REPLACE = 0x20,
    TBXL_BYINDEX = 0x40,
    TBXL_PLACE = 0x80,
};

// The descriptor of TB_ADDBITMAP with wParam 0x1234nnnn.
struct TBX_ADDBITMAPDESC {
    HINSTANCE instance;  // module, or null: source is a bitmap handle
    UINT_PTR source;     // resource id or bitmap handle
    WORD flags;          // TBXA_
    WORD countOut;
    WORD cellWidth;
    WORD scale;          // 1/256; 0 = 256; with TBXA_WRITEHEIGHT receives the image height
};

// One strip as TBXM_GETBITMAPINFO reports it.
struct TBX_BITMAPINFO {
    HINSTANCE instance;
    UINT_PTR source;
    WORD imageCount;
    WORD scale;
    WORD cellWidth;  // 0 for a variable-width strip
    WORD height;
};

// The record of TBXM_ADDLABELW/A (wParam); the text is lParam.
struct TBX_LABELDESC {
    DWORD key;
    short x, y;
    DWORD flags;  // low byte: TBXL_ flags; second byte: group
};

// The TBBUTTON image of a button, laid out as TBBUTTON with the extended
// style in its first two reserved bytes.
struct ToolbarExButtonData {
    int iBitmap;
    int idCommand;
    BYTE fsState;
    BYTE fsStyle;
    WORD exStyle;
#ifdef _WIN64
    BYTE reserved[4];
#endif
    DWORD_PTR dwData;
    INT_PTR iString;
};
static_assert(sizeof(ToolbarExButtonData) == sizeof(TBBUTTON), "a button begins with a TBBUTTON image");

struct ToolbarExButton {
    ToolbarExButtonData tb;
    WORD draw;           // TBXD_ bits, low 3 bits the look to show
    WORD stripIndex;     // where the last image lookup found the image
    WORD imageInStrip;
    WORD width, height;  // after layout
    WORD idealWidth, idealHeight;
    WORD split;          // low 10 bits end of the active area, high 6 bits arrow width
    RECT rect;
    BITMAPINFO *cache;   // the six looks, one under the other
    void *cacheBits;
    HBITMAP cacheBitmap;
    BYTE looksDrawn;     // bit n: look n is drawn in the cache
};

// Scan position of a variable-width strip (for a fixed strip the cell size).
struct ToolbarExScan {
    int image;  // index of the current image, -1 before the first
    int x;      // left of the current column (its frame column included)
    int row;    // top of the current image
    int width, height;
};

struct ToolbarExBitmap {
    HINSTANCE instance;  // null: source is a bitmap handle
    UINT_PTR source;
    BITMAPINFO *dib;
    void *bits;
    WORD flags;          // TBXB_
    int firstImage;
    int rowBytes;
    int imageCount;
    int scale;           // 1/256
    ToolbarExScan scan;
};

struct ToolbarExLabel {
    ToolbarExLabel *next;
    short x, y;          // computed position
    DWORD key;
    short offsetX, offsetY;
    BYTE flags;          // TBXL_
    BYTE group;
    wchar_t text[1];     // terminated
};

// A stored string: one heap block of its length and UTF-16 text.
struct ToolbarExString {
    WORD length;
    wchar_t text[1];     // length units and a terminating 0
};

struct ToolbarExState {
    HWND hwnd;
    CRITICAL_SECTION lock;
    DWORD lockOwner;     // thread that holds the lock, 0 when free
    int lockDepth;
    HFONT font;          // 0: the default font
    HFONT measuredFont;
    int hHeight;         // height of "H" in the measured font
    HWND owner[3];       // 0: WM_COMMAND target; 1, 2: targets of hosted children's messages
    COLORREF placeholder[2];
    COLORREF colors[TBX_COLOR_COUNT];
    BYTE colorSet[TBX_COLOR_COUNT];
    int textHeight;
    int indent;
    int measuredWidth;
    int minWidth, maxWidth;
    SIZE buttonSize;
    SIZE bitmapSize;
    SIZE padding;
    int spacingX, spacingY;
    ToolbarExBitmap *strips;
    int stripCapacity, stripCount;
    ToolbarExButton **buttons;
    int buttonCapacity, buttonCount;
    ToolbarExString **strings;
    int stringCapacity, stringCount;
    ToolbarExLabel *labels;
    int rows;
    int buttonStructSize;
    int imageScale;
    BYTE dropPressed;
    int idealWidth, idealHeight;
    int rowExtent;
    int hot;             // hot button index, -1 when none
    int insertMark;      // button index, -1 when none
    DWORD insertFlags;
    RECT insertRect;
    int clientWidth, clientHeight;
    DWORD style;
    int depth;
    BYTE trueColor;
    BYTE enabled;
    BYTE mouseBits;
    BYTE hotArrow;
    BYTE focus;
    BYTE dirty;
    BYTE rowsMode;
};

// Registers the class once per process: 1, or 0 when registration fails.
int ToolbarEx_RegisterClass(HINSTANCE instance);
LRESULT CALLBACK ToolbarEx_WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The index of the button a reference names (see TBX_BYINDEX ...), or -1.
int ToolbarEx_ResolveButton(const ToolbarExState *state, UINT_PTR reference);
// A plain index, or a reference when the value lies in 0x12000000..0x12FFFFFF.
int ToolbarEx_IndexArg(const ToolbarExState *state, UINT_PTR value);
