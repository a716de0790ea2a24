// The property editors' pages, installed when the window first needs them.
#include "PropertyPages.h"

#include <atomic>

namespace {
std::atomic<PropertyPagesInstaller> g_installer{nullptr};
}  // namespace

void SetPropertyPagesInstaller(PropertyPagesInstaller installer) { g_installer = installer; }

void EnsurePropertyPages()
{
    // Taken once: a page registered twice would only be registered again, but the
    // module's loading is not repeated.
    if (const PropertyPagesInstaller installer = g_installer.exchange(nullptr))
        installer();
}
