// The keys the LCD control reports: Windows virtual-key codes, whatever the
// platform, translated from Qt's keys by one table.
#pragma once

#include <Qt>

// The virtual-key code of a Qt key (keypad keys when keypad is set); 0 for a
// key that has none.
short LcdVirtualKey(int qtKey, bool keypad = false);
