// Installs the Qt form of the property-sheet library in a GUI program: the pages
// of the settings objects and the modal runner of CKSSheet. Call once after the
// QApplication exists; nothing of it runs in a program without a display.
#pragma once

void RegisterSheetworkPages();
