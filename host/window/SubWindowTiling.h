// Window > Tile of the host: the editors' windows side by side inside the area
// the host window has, which never grows for them.
#pragma once

class QMdiArea;

// Tiles the area's shown, not minimized sub-windows over its viewport, in rows of
// as many columns as the square root of their count rounds up to. A sub-window
// whose least size is larger than its tile keeps that size and overlaps its
// neighbours; the area's window keeps its size.
void TileWithin(QMdiArea* area);
