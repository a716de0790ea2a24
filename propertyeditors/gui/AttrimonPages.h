// Installs the pages of the property editors in a GUI program: one factory per
// property class. Call once after the QApplication exists; a later call installs
// them again (a page class that replaces a pending one registers here).
#pragma once

void RegisterAttrimonPages();
