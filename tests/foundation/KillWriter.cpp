// Helper of the kill test: saves the two contents into the file named by its argument, in turn,
// for ever, printing "saved" after each save. The test kills it at various moments.

#include "KillWriterContent.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const velmora::LineList contents[] = {velmora::test::KillWriterContent('A'), velmora::test::KillWriterContent('B')};
    std::puts("ready");
    std::fflush(stdout);
    for (unsigned round = 0;; ++round) {
        if (!velmora::SaveLineList(path, contents[round % 2]))
            return 1;
        std::puts("saved");
        std::fflush(stdout);
    }
}
