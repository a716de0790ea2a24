// vantrel sample: writes the sample project (or a large one-panel project) into a
// new project database and says what it made.
#include "HostCommand.h"

#include "database/KSDB.h"
#include "sample/SampleProject.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr UINT kDatabaseExists = 3204;

const char kUsage[] =
    "sample <project> [--force] [--large <points> <screens> <scripts>]\n"
    "      writes the sample project into a new project database: a text, a graphic and a\n"
    "      language panel with ports and devices on the ZEL drivers, points, screens,\n"
    "      scripts, recipes and images, and its language files into <project>.languages;\n"
    "      with --large one graphic panel of that many points, screens and scripts instead.\n"
    "      An existing <project> (or language folder) is refused unless --force is given,\n"
    "      which replaces the project and writes over the sample's language files";

struct SOptions {
    std::string project;
    bool force = false;
    bool large = false;
    unsigned points = 0;
    unsigned screens = 0;
    unsigned scripts = 0;
};

int Usage()
{
    std::fprintf(stderr, "usage: vantrel %s\n", kUsage);
    return kExitUsage;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "vantrel sample: %s\n", message.c_str());
    return kExitFailed;
}

std::optional<unsigned> Count(const std::string& text)
{
    if (text.empty() || text.size() > 7 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return static_cast<unsigned>(std::stoul(text));
}

std::optional<SOptions> ParseOptions(const std::vector<std::string>& args)
{
    SOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--force") {
            options.force = true;
        } else if (arg == "--large") {
            if (i + 3 >= args.size())
                return std::nullopt;
            const auto points = Count(args[i + 1]), screens = Count(args[i + 2]), scripts = Count(args[i + 3]);
            if (!points || !screens || !scripts)
                return std::nullopt;
            options = {options.project, options.force, true, *points, *screens, *scripts};
            i += 3;
        } else if (!arg.empty() && arg[0] == '-') {
            return std::nullopt;
        } else if (options.project.empty()) {
            options.project = arg;
        } else {
            return std::nullopt;
        }
    }
    if (options.project.empty())
        return std::nullopt;
    return options;
}

CString ErrorText(UINT code)
{
    CString text;
    if (!KSDBGetErrCodeMessage(text, code))
        text = "no description";
    return text;
}

// With --force an existing file makes way, with the log and index files SQLite
// keeps beside it (a stale log would be read into the new file); a folder never
// does.
bool RemoveOld(const std::string& file, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code code;
    const fs::file_status status = fs::symlink_status(file, code);
    if (!fs::exists(status))
        return true;
    if (fs::is_directory(status)) {
        error = file + " is a folder";
        return false;
    }
    if (!fs::remove(file, code)) {
        error = "cannot remove " + file + ": " + code.message();
        return false;
    }
    return true;
}

// A project that another program has open (the window, another command) is that
// program's until it lets go: --force refuses it, as every writer does, and holds
// any other project file while it removes it, so that nobody opens it meanwhile.
// A file that is no database at all has no holder to ask.
bool HoldOld(const std::string& file, CDaoDatabase& held, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code code;
    if (!fs::is_regular_file(fs::symlink_status(file, code)) || fs::file_size(file, code) == 0)
        return true;
    try {
        held.Open(file.c_str(), TRUE, FALSE);
    } catch (CException* e) {
        const auto* dao = dynamic_cast<CDaoException*>(e);
        const bool inUse = dao && dao->m_pErrorInfo && dao->m_pErrorInfo->m_lErrorCode == DAOERR_OPENED_EXCLUSIVELY;
        if (inUse)
            error = file + ": " + dao->m_pErrorInfo->m_strDescription.GetString() + " (nothing was replaced)";
        e->Delete();
        return !inUse;
    }
    return true;
}

bool ClearTheWay(const SOptions& options, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code code;
    std::vector<std::string> made = {options.project};
    if (!options.large) {
        // The language files go into a folder: anything else of that name is in
        // the way, and --force does not replace it.
        const std::string folder = SampleLanguageFolder(options.project.c_str());
        const fs::file_status status = fs::status(folder, code);
        if (fs::exists(status) && !fs::is_directory(status)) {
            error = folder + " is not a folder: the language files cannot be written there";
            return false;
        }
        made.push_back(folder);
    }
    for (const std::string& file : made) {
        if (!options.force && fs::exists(fs::symlink_status(file, code))) {
            error = file + " exists (use --force to replace it)";
            return false;
        }
    }
    if (!options.force)
        return true;
    CDaoDatabase held;
    if (!HoldOld(options.project, held, error))
        return false;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        if (!RemoveOld(options.project + suffix, error))
            return false;
    }
    return true;
}

void PrintReport(const SOptions& options, const SSampleReport& report)
{
    std::printf("wrote %s\n", options.project.c_str());
    for (const SSampleCount& count : report.counts)
        std::printf("  %-20s %u\n", count.recordClass.c_str(), count.count);
    std::printf("  %-20s %u\n", "records", report.Total());
    if (!report.languageFolder.empty())
        std::printf("language files: %s\n", report.languageFolder.c_str());
}

int RunSample(const std::vector<std::string>& args)
{
    const std::optional<SOptions> options = ParseOptions(args);
    if (!options)
        return Usage();
    std::string error;
    if (!ClearTheWay(*options, error))
        return Fail(error);
    if (KSDBInit() != KSDB_OK)
        return Fail("the database library did not start");
    SSampleReport report;
    const char* path = options->project.c_str();
    const UINT code = options->large
                          ? CreateLargeProject(path, options->points, options->screens, options->scripts, &report)
                          : CreateSampleProject(path, &report);
    if (code != KSDB_OK) {
        // What a failed run left is no project anyone asked for; a file that was
        // there first (someone else's, made meanwhile) stays.
        if (code != kDatabaseExists) {
            std::error_code ignored;
            std::filesystem::remove(options->project, ignored);
        }
        // The language files are written after the records: a failure of theirs
        // names their folder, not the project.
        const std::string where = code == KSDB_PATH_CREATE_FAILED && !options->large
                                      ? SampleLanguageFolder(options->project.c_str())
                                      : options->project;
        return Fail(where + ": " + ErrorText(code).GetString() + " (code " + std::to_string(code) + ")");
    }
    PrintReport(*options, report);
    return kExitOk;
}

}  // namespace

KS_HOST_COMMAND("sample", kUsage, RunSample);
