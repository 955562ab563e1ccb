#include <cstdio>
#include <cstring>

#include "bio/lib.hpp"
#include "identity.hpp"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-V") == 0) {
            std::printf("%.*s %.*s (model %.*s)\n", int(talvio::app_title().size()), talvio::app_title().data(),
                        int(talvio::app_version().size()), talvio::app_version().data(),
                        int(bio::model_id().size()), bio::model_id().data());
            return 0;
        }
    }
    std::fprintf(stderr, "TALVIO could not open its window: the window is not built yet\n");
    return 1;
}
