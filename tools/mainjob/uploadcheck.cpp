// uploadcheck <project sent> <project uploaded into> <panel>...: compares each panel's
// records, file by file, in the form the panel keeps them; one line per file, and an
// exit code of 1 when any file differs.
#include "UploadCompare.h"
#include "database/KSDB.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char kUsage[] = "usage: uploadcheck <project sent> <project uploaded into> <panel>...\n";

// Hands back 1 so that main can end with a single return. A project that cannot be opened
// therefore shares its exit code with a found difference, and the text on stderr tells the two
// apart; wrong usage gives 2.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "uploadcheck: %s\n", message.c_str());
    return 1;
}

// Returns true when the class is the same on both sides. A panel absent from the sent project
// arrives as one result with an empty file name and a difference, so it prints as differing.
bool Print(const char* panel, const upload_compare::SClassResult& result)
{
    if (result.differences.empty()) {
        std::printf("%s/%s (%s): %ld record%s, the same\n", panel, result.file.c_str(), result.kind.c_str(),
                    result.sent, result.sent == 1 ? "" : "s");
        return true;
    }
    std::printf("%s/%s (%s): %ld records sent, %ld back, differs:", panel, result.file.c_str(), result.kind.c_str(),
                result.sent, result.back);
    for (const std::string& difference : result.differences)
        std::printf(" %s;", difference.c_str());
    std::printf("\n");
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("%s", kUsage);
        return 0;
    }
    // argc counts the program name too: two projects and at least one panel make 4.
    if (argc < 4) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    if (KSDBInit() != KSDB_OK)
        return Fail("the database library did not start");
    CDaoDatabase* sent = nullptr;
    CDaoDatabase* back = nullptr;
    if (const UINT code = KSDBConnectToDatabase(sent, argv[1]); code != KSDB_OK && code != KSDB_OLD_VERSION)
        return Fail(std::string(argv[1]) + ": cannot be opened");
    if (const UINT code = KSDBConnectToDatabase(back, argv[2]); code != KSDB_OK && code != KSDB_OLD_VERSION) {
        // The first project is already open here and has to be closed before leaving.
        KSDBDisconnectFromDatabase(sent);
        return Fail(std::string(argv[2]) + ": cannot be opened");
    }
    bool same = true;
    // Print stands left of && so that it runs for every result. With `same` first, the first
    // difference would suppress all later lines.
    for (int i = 3; i < argc; ++i)
        for (const upload_compare::SClassResult& result : upload_compare::ComparePanel(sent, back, argv[i]))
            same = Print(argv[i], result) && same;
    KSDBDisconnectFromDatabase(back);
    KSDBDisconnectFromDatabase(sent);
    return same ? 0 : 1;
}
