// Pictures into image records and out again: BMP, PNG and JPEG files through Qt's
// image readers, in the image record's byte format (see KSImageRec.h).
#pragma once

#include "database/KSImageRec.h"
#include "include/PanelInfo.h"

// The display of a panel type in pixels; for no panel type (or an unknown one) the
// largest display of any model, so that a picture fits at least one panel.
void KSPanelDisplaySize(EScreenType type, DWORD& cx, DWORD& cy);
// The display of one panel: its type's, and for a custom panel (type 10) the
// record's own X and Y size in pixels once both are at least 32 (a smaller size
// is still a text panel's count of characters).
void KSPanelDisplaySize(int panelType, WORD xSize, WORD ySize, DWORD& cx, DWORD& cy);

// Reads the picture at `path` into the size, depth and bytes of `image` (its name,
// panel and type are left alone). A picture that is empty, wider than `maxCx` or
// higher than `maxCy`, cut short, not a BMP, PNG or JPEG file or unreadable gives
// false with a one-line reason in `error`, and `image` as it was.
bool KSImportImage(const char* path, DWORD maxCx, DWORD maxCy, CKSImageRec& image, CString& error);

// Writes `image` as a picture file in the format its name ends with (.png, .bmp;
// .jpg and .jpeg lose detail). The file is replaced only once it is complete.
bool KSExportImage(const CKSImageRec& image, const char* path, CString& error);
