// How a text screen reaches the LCD layout control: every item rebuilt from the
// screen record in list order, images read from the project, and the picture of
// the panel in black and white for the printout.
#pragma once

#include "LcdItems.h"
#include "include/PanelInfo.h"

#include <QImage>

#include <memory>

class CDaoDatabase;
class CGDIObjData;
class CKSScreenRec;
class CLcdCtrl;
class QPainter;

// The control's bitmap record of a static or dynamic image item. A missing
// image record, or a dynamic image without images, gives an empty picture and
// a log line; the record is valid whatever happened.
std::unique_ptr<SLcdBitmapItem> MakeLcdBitmap(CDaoDatabase* database, const CString& panel, CGDIObjData& object);

// What a fixed text shows on the control: its characters of code page 1252, and
// where its display text holds the placeholder of a panel symbol (a single
// symbol, or a symbol of an uploaded text), the symbol its panel code stands
// for, as the fixed string page's symbol list shows it.
QString ShownText(EScreenType type, const CString& display, const CString& panel);

// Clear, the eight legends, then one item per shown object of the screen.
// Objects are taken from a copy of the list first: the control may report a
// clamped place while it is being filled.
void FillLcd(CLcdCtrl& lcd, CDaoDatabase* database, const CKSScreenRec* screen, const CString (&legends)[8]);

// Frames the keys the screen assigns: every key of the panel model cleared,
// then each bound key set; keys beyond the model's are skipped.
void SetKeyFrames(CLcdCtrl& lcd, const SPanelInfo& info, const CKSScreenRec* screen);

// The display rectangle of a face picture in black and white as the printout
// shows it: the display's colours white, bar fills and outlines hatched, the rest black.
void MakeBlackAndWhite(QImage& face, const CRect& display);

// Draws the printed page: the header lines, the panel picture (when a control is
// given) and the sections; h is the line height. On a printer (a paged device) the
// lines that do not fit go on further pages, as many as they need.
void PrintPage(QPainter& painter, int h, const CKSScreenRec& screen, const SPanelInfo& info, CLcdCtrl* lcd);

// Prints the page to a PDF file; false with the reason when it cannot be written.
bool PrintPageToPdf(const CString& path, const CKSScreenRec& screen, const SPanelInfo& info, CLcdCtrl* lcd,
                    CString& error);

// The printout of a stored screen without an editor window: a control of the
// panel type filled from the screen, then the page to PDF.
bool PrintScreenToPdf(CDaoDatabase* database, const CKSScreenRec& screen, EScreenType type, const CString& path,
                      CString& error);
