// KSDBStartPointWizard: creates or edits one point step by step and writes it.
// The wizard needs a display, so its sheet comes with the GUI library, which
// installs it here; tests install scripted stand-ins.
#pragma once

#include "PropertyContext.h"

class CKSPointRec;

// 0: Finish pressed and the point written; 1: closed without Finish; 2: the
// wizard did not run (no device list or panel name, no display) or the write
// failed. The record is edited in place whatever the result.
unsigned KSDBStartPointWizard(CDaoDatabase* database, CKSPointRec* point, const char* panel, CStringList* devices,
                              ProtocolInfoCreator creator, void* context, EScreenType panelType);

using PointWizardFunction = unsigned (*)(CDaoDatabase* database, CKSPointRec* point, const char* panel,
                                         CStringList* devices, ProtocolInfoCreator creator, void* context,
                                         EScreenType panelType);
// Installs the wizard behind KSDBStartPointWizard; null removes it (the call then
// answers 2).
void SetPointWizardFunction(PointWizardFunction wizard);
