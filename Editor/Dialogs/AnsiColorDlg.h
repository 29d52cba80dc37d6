// The colour dialog "Farben einstellen": picks text colour, background and
// style of each entry of a colour table from swatches or the system colour
// dialog.  It edits a copy of the entries and writes them back only on OK.
#pragma once

#include "Editor/Syntax/ColorTable.h"

#include "Editor/resource.h"
#include "Framework/Dialog.h"

// The swatch colours; COLOR_SYSTEM stands for the system colour.
const int COLOR_SWATCH_COUNT = 63;
extern const COLORREF g_colorSwatches[COLOR_SWATCH_COUNT];

class CAnsiColorDlg : public CDialog {
public:
    explicit CAnsiColorDlg(CWnd *pParent = nullptr);
    ~CAnsiColorDlg() override;

    // Runs the dialog on the entries of a table (up to 256 of them), showing
    // the preview in the font (the stock ANSI fixed font when null) and the
    // entry of the index first.  A used-entry mask (bit j & 7 of byte j / 8
    // for entry j) offers the choice "only the entries of this format".  On
    // IDOK colours, id and style of the entries are replaced.
    INT_PTR DoModal(ColorEntry *entries, HFONT font, int index, const unsigned char *usedMask);

    // The edge length of a swatch cell for a swatch list of the client height.
    static int SwatchCellSize(int clientHeight);
    // Draws swatch `swatch` of the list `listId` into the cell.
    static void DrawSwatch(HDC hdc, const RECT &cell, int swatch, bool selected, int listId);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange *pDX) override;

    void OnPaint();
    void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    void OnEntryChanged();
    void OnFormatOnly();
    void OnBackgroundSwatch();
    void OnTextSwatch();
    void OnStyleClicked();
    void OnDefineBackground();
    void OnDefineText();
    DECLARE_MESSAGE_MAP()

private:
    void SetupSwatchList(int id);
    void FillEntryList();
    void SelectSwatches();
    void PaintPreview();
    // The system colour dialog started at the colour (a system colour as it
    // is now); false when cancelled.
    bool PickColor(COLORREF &color, int sysColor);

    ColorEntry *m_pEntries;          // the caller's entries
    ColorEntry *m_pWork;             // working copy (plus a placeholder)
    const unsigned char *m_pUsedMask;
    COLORREF m_background;           // of the current entry
    COLORREF m_text;
    HFONT m_font;                    // preview font
    int m_count;                     // entries shown (the placeholder for none)
    int m_current;                   // current entry index
    int m_cellSize;                  // swatch cell edge in pixels
    int m_underline;
    int m_italic;
    int m_bold;
};
