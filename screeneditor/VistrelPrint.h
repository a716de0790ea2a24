// The printed page of a graphic screen: two title lines naming the panel and the
// screen, then the display picture enlarged by a whole factor; shared by the
// editor's Print and Print Preview and by `vantrel screen print`.
#pragma once

#include "include/PanelInfo.h"

#include <QImage>

class CDaoDatabase;
class CKSScreenRec;
class QPainter;
class QPrinter;

// The string cut to n characters, or padded with spaces to n.
CString PadText(const CString& text, int n);

// The print file's name for a screen: the characters that cannot stand in a file
// name ('/', '\\', ':', '*', '?', '"', '<', '>', '|' and control characters) become
// '_', so the name is one file in the folder; "screen" for an empty name, "." or "..".
QString PrintFileName(const CString& screenName);

// The largest whole factor that fits a picture of w x h into the width and the
// height that are left below `top`; at least 1.
int VistrelPrintFactor(QSize page, int top, QSize picture);

// Draws the page with the painter's font and line height h: "Panel:" and "Screen:"
// lines, one blank line, then the display rectangle of `face` (the renderer's
// picture of the whole face) at the factor. Returns the factor.
int PrintVistrelPage(QPainter& painter, int h, const CKSScreenRec& screen, const SPanelInfo& info, const QImage& face);

// Prints the page on an open printer (a PDF file, a real printer or a preview's
// page); false with the reason when the printer cannot be painted on.
bool PrintVistrelPage(QPrinter& printer, const CKSScreenRec& screen, const SPanelInfo& info, const QImage& face,
                      CString& error);

// Without a window: the editor's geometry of the panel type (a custom panel's
// display of width x height), the renderer's picture of the screen from the
// project, then the page into a PDF file at path.
bool PrintGraphicScreenToPdf(CDaoDatabase* database, CKSScreenRec& screen, EScreenType type, int width, int height,
                             const CString& path, CString& error);
