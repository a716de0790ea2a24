// vantrel image: put a picture into a project as an image record, and write an
// image record out as a picture file to look at.
#include "GuiCommands.h"
#include "GuiHost.h"
#include "database/KSDB.h"
#include "records/KSPanelRec.h"
#include "database/image/ImageImport.h"

#include "qtui/QtText.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
// Moves one picture between a file and an image record, which is keyed by its own name and its
// panel's name. RunImage parses the arguments, starts the database library and hands over to
// Import or Export, which each open the project through CProject. Import reads the panel first,
// since the panel's type and display size decide how the picture is taken in. The failure helpers
// print one line and return the exit code, so callers return their result directly.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

struct SImageArgs {
    std::string action, project, name, file, panel;
    EScreenType type = EScreenType::eNone;
    // Tells a type typed by the user from the default above; ReadPanel compares types only when
    // this is set.
    bool typeGiven = false;
};

// A name typed on the terminal as the suite stores it (Windows-1252).
CString StoredText(const std::string& typed)
{
    return FromQString(QString::fromLocal8Bit(typed.c_str()));
}

int Usage(const char* problem)
{
    if (problem)
        std::fprintf(stderr, "vantrel image: %s\n", problem);
    std::fprintf(stderr, "usage: vantrel %s\n", kImageUsage);
    return kExitUsage;
}

// Accepts a whole decimal number within the enum's range. For "7x" strtol stops at the x, so *end
// is not zero and the text is refused; a number too big for long comes back as LONG_MAX and fails
// the upper bound.
bool ParseType(const std::string& text, EScreenType& type)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || value < 0 || value > static_cast<long>(EScreenType::eGraphicCustom))
        return false;
    type = static_cast<EScreenType>(value);
    return true;
}

// The positional arguments and the options; false with the reason in `problem`.
bool ParseArgs(const std::vector<std::string>& args, SImageArgs& parsed, std::string& problem)
{
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg != "--panel" && arg != "--type") {
            positional.push_back(arg);
            continue;
        }
        if (i + 1 >= args.size()) {
            problem = arg + " needs a value";
            return false;
        }
        // Takes the next word as the value whatever it looks like, and steps over it so that it is
        // not counted as positional. A repeated option overwrites the earlier value.
        const std::string& value = args[++i];
        if (arg == "--panel")
            parsed.panel = value;
        else if (!ParseType(value, parsed.type)) {
            problem = "panel type '" + value + "' is not a number from 0 to 10";
            return false;
        } else {
            parsed.typeGiven = true;
        }
    }
    // Exactly action, project, name and file. The empty problem makes RunImage print the usage
    // line alone.
    if (positional.size() != 4 || (positional[0] != "import" && positional[0] != "export")) {
        problem = "";
        return false;
    }
    parsed.action = positional[0];
    parsed.project = positional[1];
    parsed.name = positional[2];
    parsed.file = positional[3];
    // Only the two names go through this check; the project and file paths are used as typed.
    return NamesFromTerminal({&parsed.name, &parsed.panel}, problem);
}

int Fail(const SImageArgs& args, const CString& text)
{
    std::fprintf(stderr, "vantrel image %s: %s\n", args.action.c_str(), text.GetString());
    return kExitFailed;
}

// For codes from the database library. The line reads project, description, then the number, so a
// code without a description can still be told apart.
int FailCode(const SImageArgs& args, UINT code)
{
    CString text;
    if (!KSDBGetErrCodeMessage(text, code))
        text = "no description";
    CString line;
    line.Format("%s: %s (code %u)", args.project.c_str(), text.GetString(), code);
    return Fail(args, line);
}

// The project stays open only as long as the command needs it.
class CProject {
public:
    UINT Open(const std::string& path)
    {
        const UINT code = KSDBConnectToDatabase(m_pDb, path.c_str());
        // A project of an older version is connected and usable, so it counts as success. Callers
        // treat any code other than zero as failure.
        return code == KSDB_OLD_VERSION ? KSDB_OK : code;
    }
    ~CProject()
    {
        // Runs on every return path of Import and Export, so their early returns need no closing
        // of their own.
        if (m_pDb)
            KSDBDisconnectFromDatabase(m_pDb);
    }
    CDaoDatabase* Db() const { return m_pDb; }

private:
    CDaoDatabase* m_pDb = nullptr;
};

// The panel the picture is for, read from the project: it must be there, and its
// own display is the one the picture must fit.
int ReadPanel(const SImageArgs& args, CDaoDatabase* db, CKSPanelRec& panel)
{
    // The tag name is the key; the read fills in the rest of the record, including the type and
    // size that Import uses.
    panel.m_TagName = StoredText(args.panel);
    const UINT code = KSDBReadRecord(db, &panel);
    if (code == KSDB_READ_NOT_FOUND) {
        CString text;
        text.Format("%s: there is no panel '%s'", args.project.c_str(), args.panel.c_str());
        return Fail(args, text);
    }
    if (code)
        return FailCode(args, code);
    // The option only confirms what the user expects. The type stored in the project is the one
    // that counts, and a mismatch stops the import.
    if (args.typeGiven && panel.m_PanelType != static_cast<int>(args.type)) {
        CString text;
        text.Format("the panel '%s' is of type %d, not %d", args.panel.c_str(), panel.m_PanelType,
                    static_cast<int>(args.type));
        return Fail(args, text);
    }
    return kExitOk;
}

int Import(const SImageArgs& args)
{
    if (args.panel.empty())
        return Usage("an image belongs to a panel: name it with --panel");
    CString problem;
    CKSImageRec image;
    image.m_TagName = StoredText(args.name);
    image.m_PanelName = StoredText(args.panel);
    // Checked before the project is opened, so a bad name costs no database work.
    if (!CKSRecord::ValidateName(image.m_TagName, problem, false))
        return Fail(args, problem);
    CProject project;
    if (UINT code = project.Open(args.project))
        return FailCode(args, code);
    CKSPanelRec panel;
    // A result other than zero is an exit code whose message ReadPanel has already printed.
    if (const int result = ReadPanel(args, project.Db(), panel))
        return result;
    image.m_PanelType = panel.m_PanelType;
    DWORD maxCx = 0;
    DWORD maxCy = 0;
    // Turns the panel's type and stored size into the largest width and height the picture may
    // have, which KSImportImage then receives.
    KSPanelDisplaySize(panel.m_PanelType, panel.m_XSize, panel.m_YSize, maxCx, maxCy);
    // Fills the image record in memory. The write comes after it, so a picture that cannot be
    // imported leaves the project unchanged.
    if (!KSImportImage(args.file.c_str(), maxCx, maxCy, image, problem))
        return Fail(args, problem);
    if (UINT code = KSDBWriteRecord(project.Db(), &image))
        return FailCode(args, code);
    std::printf("imported '%s': %u x %u pixels, %u bits per pixel, %d bytes\n", args.name.c_str(),
                static_cast<unsigned>(image.m_dwCx), static_cast<unsigned>(image.m_dwCy), image.m_BitsPerPixel,
                static_cast<int>(image.m_ImageBytes.GetSize()));
    return kExitOk;
}

int Export(const SImageArgs& args)
{
    CKSImageRec image;
    image.m_TagName = StoredText(args.name);
    image.m_PanelName = StoredText(args.panel);
    {
        // The inner block closes the project once the record is in memory, before the picture file
        // is written.
        CProject project;
        if (UINT code = project.Open(args.project))
            return FailCode(args, code);
        const UINT code = KSDBReadRecord(project.Db(), &image);
        if (code == KSDB_READ_NOT_FOUND) {
            CString text;
            text.Format("%s: there is no image '%s' of the panel '%s'", args.project.c_str(), args.name.c_str(),
                        args.panel.c_str());
            return Fail(args, text);
        }
        if (code)
            return FailCode(args, code);
    }
    CString problem;
    if (!KSExportImage(image, args.file.c_str(), problem))
        return Fail(args, problem);
    std::printf("exported '%s' to %s: %u x %u pixels\n", args.name.c_str(), args.file.c_str(),
                static_cast<unsigned>(image.m_dwCx), static_cast<unsigned>(image.m_dwCy));
    return kExitOk;
}

}  // namespace

int RunImage(const std::vector<std::string>& args)
{
    SImageArgs parsed;
    std::string problem;
    if (!ParseArgs(args, parsed, problem))
        return Usage(problem.empty() ? nullptr : problem.c_str());
    if (UINT code = KSDBInit())
        return FailCode(parsed, code);
    // ParseArgs lets only import and export through, so anything else here is an export. Both
    // close their project before they return, and so before KSDBTerminate.
    const int result = parsed.action == "import" ? Import(parsed) : Export(parsed);
    KSDBTerminate();
    return result;
}
