// mwclient [--workdir DIR] [--script FILE]
#include <cstdio>
#include <cstring>

#include "app/MWClientApp.h"
#include "platform/Codec.h"
#include "platform/Files.h"

// Enters the folder named after --workdir before constructing the application, so relative file
// names resolve there from the start; a folder that cannot be entered ends the program with code
// 2.
int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--workdir") != 0) continue;
        if (!platform::SetWorkingFolder(platform::Utf8ToGbk(argv[i + 1]))) {
            std::fprintf(stderr, "mwclient: cannot enter %s\n", argv[i + 1]);
            return 2;
        }
    }
    CMWClientApp app;
    return app.Main(argc, argv);
}
