// Writes the Telvorin icon as PNG files, one per size, for the icon theme:
//   telvorin-render-icon FOLDER SIZE...   gives FOLDER/telvorin-SIZE.png
#include "app_icon.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("Usage: telvorin-render-icon FOLDER SIZE...\n", stderr);
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const std::string path = std::string(argv[1]) + "/telvorin-" + argv[i] + ".png";
        if (size <= 0 || !telvorin::telvorinIconImage(size).save(QString::fromStdString(path))) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
