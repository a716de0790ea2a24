// The editor window's Print and Print Preview commands over the page of
// VistrelPrint.h; the host hears "PRINTPREVIEW" when a preview starts and when
// a print run or a preview ends.
#pragma once

class CVistrelFrame;

// The print dialog, then the page of the window's screen as the renderer shows
// it; cancelling prints nothing and tells the host nothing.
void VistrelFilePrint(CVistrelFrame& frame);
// A preview window of the page, left open; "PRINTPREVIEW" 1 once it is up, 0 when
// it closes.
void VistrelFilePrintPreview(CVistrelFrame& frame);
