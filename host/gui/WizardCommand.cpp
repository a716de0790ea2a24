// vantrel wizard <project> <panel> [<tag>]: the point wizard on a project's panel,
// for a new point or to edit the named one.
#include "GuiCommands.h"
#include "GuiHost.h"
#include "GuiSession.h"
#include "HostProject.h"
#include "PropertyPages.h"
#include "database/KSDB.h"
#include "records/KSPointRec.h"
#include "propertyeditors/PointWizard.h"
#include "registry/KSRegAccess.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

int Fail(const CString& message)
{
    std::fprintf(stderr, "vantrel wizard: %s\n", message.GetString());
    return 1;
}

}  // namespace

// Exit codes: 0 when the point was written, 1 on a failure, 2 for a wrong argument count, 3 when
// the wizard was closed without Finish.
int RunWizard(const std::vector<std::string>& args)
{
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "usage: vantrel %s\n", kWizardUsage);
        return 2;
    }
    if (KSDBInit() != KSDB_OK)
        return Fail("the database library did not start");
    CHostProject project;
    if (const UINT code = project.Open(args[0].c_str()); code != KSDB_OK)
        return Fail(CString(args[0].c_str()) + ": " + CHostProject::ErrorText(code));
    // A copy, since the names are converted in place and args is const. The project path is left
    // out, so names[0] is the panel and names[1], if given, the tag.
    std::vector<std::string> names(args.begin() + 1, args.end());
    std::string problem;
    // The size test comes first because names[1] does not exist when a new point is asked for.
    if (!NamesFromTerminal({&names[0]}, problem) || (names.size() == 2 && !NamesFromTerminal({&names[1]}, problem)))
        return Fail(problem.c_str());
    const CString panel = names[0].c_str();
    const int panelType = project.ScreenType(panel);
    if (panelType < 0)
        return Fail("no panel '" + panel + "' in " + args[0].c_str());
    CKSPointRec point;
    if (args.size() == 3) {
        // Tag and panel together select the record to read; without a tag the point goes to the
        // wizard as constructed.
        point.m_TagName = names[1].c_str();
        point.m_PanelName = panel;
        if (const UINT code = KSDBReadRecord(project.Database(), &point); code != KSDB_OK)
            return Fail("no point '" + point.m_TagName + "' on panel '" + panel + "': " + CHostProject::ErrorText(code));
    }
    CStringList devices;
    for (const CString& device : project.DeviceNames(panel))
        devices.AddTail(device);

    // Started only after the arguments and records are checked, so a wrong panel or tag is
    // reported without a GUI session.
    CGuiSession session;
    if (!session.IsReady())
        return Fail(session.Error());
    EnsurePropertyPages();
    const unsigned result = KSDBStartPointWizard(project.Database(), &point, panel, &devices, &CHostProject::DriverForEditors, &project,
                                                 static_cast<EScreenType>(panelType));
    switch (result) {
    case 0:
        // The tag is taken from the record, since a new point has none on the command line.
        std::printf("point '%s' written to panel '%s'\n", TextForTerminal(point.m_TagName).c_str(),
                    TextForTerminal(panel).c_str());
        return 0;
    case 1:
        std::printf("the wizard was closed without Finish: nothing written\n");
        return 3;
    default:
        return Fail("the point wizard did not run, or the point could not be written");
    }
}

