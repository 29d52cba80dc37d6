// Image strips of the toolbar control: adding, replacing and deleting them,
// finding an image by its index, and the scan of variable-width strips,
// whose images are delimited by pixels of a marker colour.
#pragma once

#include "Controls/Toolbar/ToolbarEx.h"

// Where an image lies: its strip and its rectangle in the strip's pixels
// (rows from the top).
struct TbxImage {
    ToolbarExBitmap *strip;
    int x, y, width, height;
};

// TB_ADDBITMAP: the strip's first image index, -1 on failure.
int Tbx_AddBitmap(ToolbarExState *state, WPARAM wParam, LPARAM lParam);
// TB_REPLACEBITMAP: 1, or 0 on failure.
int Tbx_ReplaceBitmap(ToolbarExState *state, WPARAM scale, const TBREPLACEBITMAP *replace);
// Deletes every strip, the last first: the number deleted.
int Tbx_DeleteStrips(ToolbarExState *state);
// Finds an image by its index over all strips; false when there is none.
bool Tbx_FindImage(ToolbarExState *state, int image, TbxImage *found);
// TBXM_COUNTIMAGES: the images of a bitmap read as a variable-width strip.
int Tbx_CountImages(WPARAM wParam, LPARAM lParam);
// TBXM_GETBITMAPINFO: the number of records filled.
int Tbx_GetBitmapInfo(ToolbarExState *state, int first, int count, TBX_BITMAPINFO *out);
// TBXM_SETIMAGESCALE: the old scale, -1 for a bad strip.
int Tbx_SetImageScale(ToolbarExState *state, INT_PTR which, int scale);
// The images of a bitmap read as a variable-width strip.
int Tbx_CountVariableImages(const BITMAPINFO *info, const void *bits);
// Steps a variable-width scan to the next image; false at the end.
bool Tbx_ScanNext(const BITMAPINFO *info, const void *bits, ToolbarExScan *scan, bool *frameColumn);
