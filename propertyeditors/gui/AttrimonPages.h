// Installs the pages of the property editors in a GUI program: one factory per
// property class. Call once after the QApplication exists; a later call installs
// them again (a page class that replaces a pending one registers here).
#pragma once

void RegisterAttrimonPages();

// For a module that is loaded and unloaded at run time (an editor plug-in): the
// same registration, and this library then stays loaded to the end of the
// process, because the registry keeps the factories (and the point wizard) after
// the module that registered them is gone, and a program may have registered
// them as well.
void RegisterAttrimonPagesResident();
