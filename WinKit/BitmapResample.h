// Copying a rectangle of one bitmap into a 32-bit bitmap: scaled with an
// area-averaging resampler that respects alpha, or composited over the
// target by its per-pixel alpha.
//
// Both take DibObjects or packed bitmaps; null bits are taken from the
// DibObject.  Rectangles count rows from the top and are cut to their
// images; sources of another depth are converted to 32 bits first.  Refused
// input gives 0 and changes nothing.
#pragma once

#include <windows.h>

int Dib_StretchRect(BITMAPINFO *target, void *targetBits, const BITMAPINFO *source, const void *sourceBits,
                    int sourceX, int sourceY, int sourceWidth, int sourceHeight, int targetX, int targetY,
                    int targetWidth, int targetHeight);
int Dib_AlphaBlendRect(BITMAPINFO *target, void *targetBits, int targetX, int targetY, const BITMAPINFO *source,
                       const void *sourceBits, int sourceX, int sourceY, int width, int height);
