// The face pictures of the text panels. The pictures are drawn by our own code
// (body, display window and keys at the places the panel model table gives);
// a file of the face's name in the current folder takes their place.
#pragma once

#include "PanelInfo.h"

#include <QImage>

// The face of a panel model: the file by its bare name from the current folder
// when it loads, else our picture of that model; a null image when the name is
// none of ours and no file loads. The colour of the first pixel becomes the
// window colour, as a transparent face shows its window behind it.
QImage LoadLcdFace(const SPanelInfo& info);
// The built-in face, shown for panel type -1 and when no face loads.
QImage BuiltInLcdFace();
// Our picture of a panel model's face (no file involved).
QImage DrawLcdFace(const SPanelInfo& info);
