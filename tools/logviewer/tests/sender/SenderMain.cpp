// A module stand-in for the viewer's tests: logs `count` numbered records through
// KSLogMessage and exits 0 when every one was handed to the viewer.
#include "larkpost/KSLog.h"

#include <cstdlib>

int main(int argc, char* argv[])
{
    if (argc != 3)
        return 2;
    const int id = std::atoi(argv[1]);
    const int count = std::atoi(argv[2]);
    for (int i = 0; i < count; ++i)
        KSLogMessage(1 + i % 5, "sender %d record %d", id, i);
    return KSLogFlush(20000) && KSLogDroppedCount() == 0 ? 0 : 1;
}
