// vantrel: the host program's command-line face.
#include <cstdio>
#include <cstring>

namespace {
void PrintHelp()
{
    std::printf(
        "Usage: vantrel <command> [arguments]\n"
        "\n"
        "Commands:\n"
        "  --version          print the program's version\n"
        "  --help             print this help\n");
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        PrintHelp();
        return argc < 2 ? 1 : 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("vantrel %s\n", KS_VERSION);
        return 0;
    }
    std::fprintf(stderr, "vantrel: unknown command '%s'\n", argv[1]);
    PrintHelp();
    return 2;
}
