// The GUI session of vantrel's window commands, and the driver's property sheet.
#include "GuiSession.h"

#include "GuiCommands.h"
#include "GuiHost.h"

#include "protocolinfo/ProtocolInfo.h"

#include <cstdio>
#include <cstdlib>

#include "database/gui/Browse.h"
#include "protocolinfo/gui/ExternalFormatPage.h"
#include "qtui/QtProgram.h"
#include "sheetwork/gui/SheetworkPages.h"

#include "ModuleLoader.h"
#include "PropertyPages.h"

#include <QApplication>

struct CGuiSession::Impl {
    int argc = 1;
    char name[8] = "vantrel";
    char* argv[2] = {name, nullptr};
    QApplication app{argc, argv};
    CQtProgramScope program;
};

namespace {
#ifdef KS_HAVE_ATTRIMON_GUI
// The property editors' pages from the pages module beside the program; what is
// missing or foreign is said in one line, and the wizard or editor then runs without
// them (the wizard says it did not run).
void InstallPropertyPages()
{
    std::string error;
    const auto entry = reinterpret_cast<PagesModuleEntryFn>(
        LoadModuleEntryBesideProgram(kPagesModuleFile, kPagesModuleEntry, error));
    const SVantrelPages* pages = entry ? entry() : nullptr;
    if (entry && (!pages || pages->size != sizeof(SVantrelPages)))
        error = std::string("vantrel's GUI module ") + kPagesModuleFile + " beside the program belongs to another build of vantrel";
    if (!pages || !error.empty()) {
        std::fprintf(stderr, "vantrel: %s\n", error.c_str());
        return;
    }
    pages->registerPages();
}
#endif

// Qt aborts the process when it finds no display; say so plainly instead.
bool HaveDisplay()
{
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return true;
    }
    return false;
}
}  // namespace

CGuiSession::CGuiSession()
{
    if (!HaveDisplay()) {
        m_strError = "this command shows a window and needs a display (set DISPLAY, or QT_QPA_PLATFORM=offscreen)";
        return;
    }
    if (QCoreApplication::instance()) {
        m_strError = "a window session is already open";
        return;
    }
    m_pImpl = std::make_unique<Impl>();
    QApplication::setApplicationName("Vantrel");
    RegisterSheetworkPages();
    RegisterDalmirePages();
#ifdef KS_HAVE_ATTRIMON_GUI
    // Also installs the point wizard; loaded when first needed (PropertyPages.h).
    SetPropertyPagesInstaller(&InstallPropertyPages);
#endif
    InstallRecordBrowser();
}

CGuiSession::~CGuiSession() = default;

int ShowDriverSheet(CProtocolInfo& driver)
{
    CGuiSession session;
    if (!session.IsReady()) {
        std::fprintf(stderr, "vantrel driver sheet: %s\n", session.Error().GetString());
        return 1;
    }
    // The driver was made before the pages existed: a fresh one gets them.
    CString name;
    driver.GetDLLName(name);
    std::unique_ptr<CProtocolInfo, void (*)(CProtocolInfo*)> shown(CProtocolInfo::CreateProtocolInfo(&name), DeleteProtocolInfo);
    if (!shown) {
        std::fprintf(stderr, "vantrel driver sheet: cannot load %s\n", name.GetString());
        return 1;
    }
    shown->SetPLCModelIndex(driver.GetPLCModelIndex());
    if (const DWORD code = shown->DisplayModalPropertySheet(0)) {
        std::fprintf(stderr, "vantrel driver sheet: the sheet could not be shown (%lu)\n", static_cast<unsigned long>(code));
        return 1;
    }
    std::printf("model %d: %s\n", shown->GetPLCModelIndex(), TextForTerminal(shown->GetModelName()).c_str());
    return 0;
}
