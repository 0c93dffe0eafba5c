// Makes the files the read-back run puts in the demo's way: effect cache entries damaged and
// sealed again with a valid checksum (so that what lies behind the checksum is what is met),
// and tiny JPEGs of any coding that claim any size.
// Usage: vellmora_read_back_files damage <entry> offset|size|strides|link|bit
//        vellmora_read_back_files jpeg <out> <width> <height> huffman|arithmetic|progressive-arithmetic
#include "effect_cache.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "jpeg_file.h"

namespace {

using namespace vellmora::d3dx::effect;

std::string ReadAll(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

bool WriteAll(const char* path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    return static_cast<bool>(file.write(bytes.data(), static_cast<std::streamsize>(bytes.size())));
}

bool Damage(CacheEntry& entry, const std::string& how) {
    for (CompiledStage& stage : entry.result.stages) {
        ReflectedBlock& block = stage.glsl.block;
        if (how == "offset" && !block.members.empty()) {
            block.members.back().offset = block.size + 4096;
            return true;
        }
        if (how == "size" && stage.glsl.hasBlock) {
            block.size = 0xFFFFFFF0u;
            return true;
        }
        if (how == "strides") {
            for (BlockMember& m : block.members) {
                if (m.type[0].rows * m.type[0].columns < 2) continue;
                m.type[0].rowStride = m.type[0].columnStride = 0;
                return true;
            }
        }
        if (how == "link") {
            const std::size_t at = stage.glsl.glsl.find("void main()");
            if (at == std::string::npos) continue;
            stage.glsl.glsl[at + 6] ^= 0x02;
            return true;
        }
    }
    return false;
}

int DamageEntry(const char* path, const std::string& how) {
    std::string bytes = ReadAll(path);
    if (how == "bit") {
        if (bytes.empty()) return 1;
        bytes[bytes.size() / 2] ^= 0x10;
        return WriteAll(path, bytes) ? 0 : 1;
    }
    CacheEntry entry;
    if (!DecodeCacheEntry(bytes, entry)) {
        std::fprintf(stderr, "%s: not a cache entry\n", path);
        return 1;
    }
    if (!Damage(entry, how)) return 0;  // nothing of that kind in this entry
    return WriteAll(path, EncodeCacheEntry(entry)) ? 0 : 1;
}

// A 16 x 16 grey image, coded as asked, whose frame header then claims width x height.
int TinyJpeg(const char* path, unsigned width, unsigned height, const std::string& coding) {
    std::string bytes = vellmora::test::EncodeJpeg(
        16, 16, 3, JCS_RGB,
        [&](jpeg_compress_struct& cinfo) {
            cinfo.optimize_coding = FALSE;
            cinfo.arith_code = coding != "huffman" ? TRUE : FALSE;
            if (coding == "progressive-arithmetic") jpeg_simple_progression(&cinfo);
        },
        [](unsigned, unsigned char* row) { std::fill_n(row, 16 * 3, 128); });
    for (std::size_t i = 0; i + 8 < bytes.size(); ++i) {
        const auto m = static_cast<unsigned char>(bytes[i + 1]);
        if (static_cast<unsigned char>(bytes[i]) == 0xFF && (m == 0xC0 || m == 0xC2 || m == 0xC9 || m == 0xCA)) {
            bytes[i + 5] = static_cast<char>(height >> 8);
            bytes[i + 6] = static_cast<char>(height);
            bytes[i + 7] = static_cast<char>(width >> 8);
            bytes[i + 8] = static_cast<char>(width);
            break;
        }
    }
    return WriteAll(path, bytes) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "damage") == 0) return DamageEntry(argv[2], argv[3]);
    if (argc == 6 && std::strcmp(argv[1], "jpeg") == 0) {
        return TinyJpeg(argv[2], static_cast<unsigned>(std::atoi(argv[3])), static_cast<unsigned>(std::atoi(argv[4])),
                        argv[5]);
    }
    std::fprintf(stderr, "usage: %s damage <entry> offset|size|strides|link|bit\n"
                         "       %s jpeg <out> <width> <height> huffman|arithmetic|progressive-arithmetic\n",
                 argv[0], argv[0]);
    return 2;
}
