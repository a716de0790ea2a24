// vantrel screen print (the screen command hands it its "print"): the printed page
// of one screen as a PDF file, by the panel's screen type: the text panels' page
// comes from the simple screen editor, the graphic panels' page from the graphic
// screen editor.
#include "GuiCommands.h"
#include "GuiHost.h"
#include "PlainvaleLcd.h"
#ifdef KS_HAVE_VISTREL
#include "VistrelPrint.h"
#endif

#include "database/KSDB.h"
#include "records/KSPanelRec.h"
#include "records/KSScreenRec.h"

#include "OffscreenApplication.h"

#include <QApplication>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

int Fail(const std::string& message)
{
    std::fprintf(stderr, "vantrel screen: %s\n", message.c_str());
    return kExitFailed;
}

int Usage(const std::string& problem)
{
    if (!problem.empty())
        std::fprintf(stderr, "vantrel screen: %s\n", problem.c_str());
    std::fprintf(stderr, "usage: vantrel %s\n", kScreenPrintUsage);
    return kExitUsage;
}

std::string CodeText(UINT code)
{
    CString text;
    if (!KSDBGetErrCodeMessage(text, code))
        text = "no description";
    return std::string(text.GetString()) + " (code " + std::to_string(code) + ")";
}

bool IsTextType(int type) { return (type >= 0 && type <= 5) || type == 9; }
bool IsGraphicType(int type) { return type == 6 || type == 7 || type == 8 || type == 10; }

struct SProject {
    CDaoDatabase* db = nullptr;
    ~SProject()
    {
        if (db)
            KSDBDisconnectFromDatabase(db);
    }
};

void Printed(const std::string& out, const CKSScreenRec& screen, int type)
{
    std::printf("%s: screen '%s' of panel '%s' (type %d)\n", out.c_str(), screen.m_TagName.GetString(),
                screen.m_PanelName.GetString(), type);
}

// The text panels' page, through the simple screen editor's printing.
int PrintTextScreen(CDaoDatabase* db, CKSScreenRec& screen, int type, const std::string& out)
{
    const std::unique_ptr<QApplication> app = StartOffscreenApplication<QApplication>();
    CString error;
    if (!PrintScreenToPdf(db, screen, static_cast<EScreenType>(type), out.c_str(), error))
        return Fail(error.GetString());
    Printed(out, screen, type);
    return kExitOk;
}

// The graphic panels' page, through the graphic screen editor's printing; a
// custom panel's display size is the panel's.
int PrintGraphicScreen(CDaoDatabase* db, CKSScreenRec& screen, int type, const std::string& out)
{
#ifdef KS_HAVE_VISTREL
    int width = 0, height = 0;
    if (type == static_cast<int>(EScreenType::eGraphicCustom)) {
        CKSPanelRec panel;
        panel.m_TagName = screen.m_PanelName;
        if (const UINT code = KSDBReadRecord(db, &panel))
            return Fail(CodeText(code));
        width = panel.m_XSize;
        height = panel.m_YSize;
    }
    const std::unique_ptr<QApplication> app = StartOffscreenApplication<QApplication>();
    CString error;
    if (!PrintGraphicScreenToPdf(db, screen, static_cast<EScreenType>(type), width, height, out.c_str(), error))
        return Fail(error.GetString());
    Printed(out, screen, type);
    return kExitOk;
#else
    (void)db;
    (void)out;
    return Fail("the page of a graphic panel's screen (panel '" + std::string(screen.m_PanelName.GetString()) +
                "', type " + std::to_string(type) + ") needs the graphic screen editor, which is not built");
#endif
}

// Who prints a screen of a panel type; null for a panel without a screen type.
// The screen is drawn, and drawing notes each object's place in it.
using PagePrinter = int (*)(CDaoDatabase* db, CKSScreenRec& screen, int type, const std::string& out);
PagePrinter PrinterFor(int type)
{
    if (IsTextType(type))
        return &PrintTextScreen;
    if (IsGraphicType(type))
        return &PrintGraphicScreen;
    return nullptr;
}

int RunPrint(const std::vector<std::string>& args)
{
    if (args.size() != 4)
        return Usage(args.empty() ? "" : "print needs a project, a panel, a screen and a PDF file");
    const std::string &project = args[0], &out = args[3];
    std::string panelName = args[1], screenName = args[2], problem;
    if (!NamesFromTerminal({&panelName, &screenName}, problem))
        return Fail(problem);
    if (const UINT code = KSDBInit())
        return Fail("the project database cannot start: " + CodeText(code));
    SProject open;
    UINT code = KSDBConnectToDatabase(open.db, project.c_str());
    if (code != KSDB_OK && code != KSDB_OLD_VERSION)
        return Fail(project + ": " + CodeText(code));
    CKSPanelRec panel;
    panel.m_TagName = panelName.c_str();
    code = KSDBReadRecord(open.db, &panel);
    if (code != KSDB_OK)
        return Fail(code == KSDB_READ_NOT_FOUND ? project + ": there is no panel '" + panelName + "'" : CodeText(code));
    const int type = static_cast<int>(panel.m_PanelType);
    const PagePrinter print = PrinterFor(type);
    if (!print)
        return Fail("the panel '" + panelName + "' has no screen type (" + std::to_string(type) + ")");
    CKSScreenRec screen;
    screen.m_TagName = screenName.c_str();
    screen.m_PanelName = panelName.c_str();
    screen.m_PanelType = type;
    code = KSDBReadRecord(open.db, &screen);
    if (code != KSDB_OK)
        return Fail(code == KSDB_READ_NOT_FOUND
                        ? project + ": the panel '" + panelName + "' has no screen '" + screenName + "'"
                        : CodeText(code));
    return print(open.db, screen, type, out);
}

}  // namespace

int RunScreenPrintPage(const std::vector<std::string>& args) { return RunPrint(args); }
