// The property editors' pages (the points' pages and the point wizard, the screen
// objects' pages) as the window needs them: their library is not loaded with the window
// but the first time the point wizard or an editor opens. The program's GUI session
// says how (it loads the pages module); a process that registers the pages itself
// (the tests, the benchmarks) installs nothing and nothing is done.
#pragma once

using PropertyPagesInstaller = void (*)();

void SetPropertyPagesInstaller(PropertyPagesInstaller installer);
// Runs the installer the first time after it was set; later calls do nothing.
void EnsurePropertyPages();
