// An image record as the image pages show it: the record's picture in the image
// converter's form, and drawn scaled into a rectangle of a pixel canvas. Both
// answer false for a record that holds no picture.
#pragma once

#include "picwell/ImageConverter.h"

class CKSImageRec;

bool WinBmpFromImage(CKSImageRec* image, CWinBmp& bitmap);
bool DrawScaledImage(CKSImageRec* image, CPixelCanvas& canvas, const CRect* rect);
