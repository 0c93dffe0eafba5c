// Writes the room's three colour maps into the folder given on the command line (normally
// Content/Textures). The output depends only on the built-in seeds.
#include <cstdio>
#include <string>

#include "color_map.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    for (const auto& map : vellmora::tools::ColorMaps()) {
        const std::string path = folder + "/" + map.fileName;
        std::string error;
        if (!vellmora::tools::WriteJpeg(map.generate(), 90, path, error)) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
        std::printf("wrote %s\n", path.c_str());
    }
    return 0;
}
