// The floor a statement reader is measured against: read a file and split
// it into lines with std::getline, nothing else.
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: getline_floor FILE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    std::string line;
    unsigned long long lines = 0, bytes = 0;
    while (std::getline(in, line)) {
        ++lines;
        bytes += line.size();
    }
    std::printf("%llu %llu\n", lines, bytes);
    return 0;
}
