// The image record's bytes as a QImage and back, for the programs that draw
// pictures (QtGui only).
#pragma once

#include "database/KSImageRec.h"

#include <QImage>

// The picture of `image` (ARGB32 for 32 bits per pixel, RGB32 otherwise); a null
// QImage when the record's bytes do not match its size and depth.
QImage KSImageToQImage(const CKSImageRec& image);
// Fills size, depth and bytes of `image` from `picture` in the narrowest depth of
// the format that keeps every pixel.
void KSImageFromQImage(const QImage& picture, CKSImageRec& image);
