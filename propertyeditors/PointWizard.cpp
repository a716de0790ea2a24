// The installed point wizard.
#include "PointWizard.h"

#include <atomic>

namespace {
std::atomic<PointWizardFunction> g_wizard{nullptr};
}

unsigned KSDBStartPointWizard(CDaoDatabase* database, CKSPointRec* point, const char* panel, CStringList* devices,
                              ProtocolInfoCreator creator, void* context, EScreenType panelType)
{
    // The pointer is loaded once, so the null test and the call use the same wizard even if
    // SetPointWizardFunction swaps it in between.
    PointWizardFunction wizard = g_wizard.load();
    if (!wizard)
        return 2;
    return wizard(database, point, panel, devices, creator, context, panelType);
}

void SetPointWizardFunction(PointWizardFunction wizard) { g_wizard.store(wizard); }
