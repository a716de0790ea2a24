// The anchor of vantrel's start-up figure: a plain C++ program, built with the same
// compiler and options, that prints one line and ends.
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    const std::string name = argc > 0 ? argv[0] : "plain";
    std::printf("%s: nothing to do\n", name.c_str());
    return 0;
}
