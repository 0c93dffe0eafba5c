#include "jpeg_decoder.h"

#include <d3dx9.h>

#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

namespace vellmora::d3dx {
namespace {

// Working memory libjpeg may take (a progressive image keeps all its coefficients).
constexpr long kMaxDecoderMemory = 768l << 20;
// The fewest compressed bits an 8 x 8 block costs in a Huffman scan, and the most pixels one
// block of the least sampled component can stand for (4 x 4 sampling factors).
constexpr unsigned long long kPixelsPerBlock = 64ull * 16;
// Below this many pixels any file size is accepted: decoding them costs little whatever the file.
constexpr unsigned long long kPixelsFreeOfProportion = 1024ull * 1024;

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void OnError(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1); }

// A warning means corrupt or missing data: treated as an error.
void OnMessage(j_common_ptr cinfo, int level) {
    if (level < 0) OnError(cinfo);
}

void Silent(j_common_ptr) {}

// One decompressor over one file's bytes. An error in libjpeg jumps back to the guard that
// called into it; the work below a guard is in functions of their own, so no local variable
// of the guard's frame is live across the jump.
class JpegReader {
public:
    explicit JpegReader(std::span<const unsigned char> data) : data_(data) {
        cinfo_.err = jpeg_std_error(&errors_.base);
        errors_.base.error_exit = OnError;
        errors_.base.emit_message = OnMessage;
        errors_.base.output_message = Silent;
    }
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;
    ~JpegReader() {
        if (created_) jpeg_destroy_decompress(&cinfo_);
    }

    bool ReadHeader() {
        if (data_.empty()) return false;
        if (setjmp(errors_.jump) != 0) return false;
        return ReadHeaderUnguarded();
    }

    JpegInfo Info() const {
        return {cinfo_.image_width, cinfo_.image_height, cinfo_.jpeg_color_space == JCS_GRAYSCALE};
    }

    bool Decode(UINT minWidth, UINT minHeight, Image& image) {
        if (setjmp(errors_.jump) != 0) return false;
        return DecodeUnguarded(minWidth, minHeight, image);
    }

private:
    [[gnu::noinline]] bool ReadHeaderUnguarded() {
        jpeg_create_decompress(&cinfo_);
        created_ = true;
        cinfo_.mem->max_memory_to_use = kMaxDecoderMemory;
        jpeg_mem_src(&cinfo_, data_.data(), static_cast<unsigned long>(data_.size()));
        jpeg_read_header(&cinfo_, TRUE);
        return cinfo_.image_width > 0 && cinfo_.image_height > 0 && Plausible();
    }

    [[gnu::noinline]] bool DecodeUnguarded(UINT minWidth, UINT minHeight, Image& image) {
        ChooseScale(minWidth, minHeight);
        cinfo_.out_color_space = Output(cinfo_.jpeg_color_space);
        cinfo_.dct_method = JDCT_ISLOW;
        jpeg_start_decompress(&cinfo_);
        image.width = cinfo_.output_width;
        image.height = cinfo_.output_height;
        image.texelBytes = cinfo_.out_color_space == JCS_GRAYSCALE ? 1 : 4;
        const std::size_t rowBytes = std::size_t{image.width} * image.texelBytes;
        // Reserved, not filled: a file that turns out truncated has only touched what it decoded.
        image.bytes.clear();
        image.bytes.reserve(rowBytes * image.height);
        row_.resize(std::size_t{image.width} * cinfo_.output_components);
        while (cinfo_.output_scanline < cinfo_.output_height) {
            JSAMPROW rows[] = {row_.data()};
            if (jpeg_read_scanlines(&cinfo_, rows, 1) != 1) return false;
            AppendRow(image);
        }
        jpeg_finish_decompress(&cinfo_);
        return true;
    }

    // The same proportion for every coding: arithmetic coding can spend less than a Huffman
    // scan's bit per block, but an image above a megapixel that does so is a flat one, which
    // no colour map needs at that size, or a file that lies about its size.
    bool Plausible() const {
        const unsigned long long pixels =
            static_cast<unsigned long long>(cinfo_.image_width) * cinfo_.image_height;
        return pixels <= kPixelsFreeOfProportion ||
               pixels <= static_cast<unsigned long long>(data_.size()) * 8 * kPixelsPerBlock;
    }

    void ChooseScale(UINT minWidth, UINT minHeight) {
        cinfo_.scale_num = 8;
        cinfo_.scale_denom = 8;
        for (unsigned n = 1; n < 8; ++n) {
            const unsigned long long w = (static_cast<unsigned long long>(cinfo_.image_width) * n + 7) / 8;
            const unsigned long long h = (static_cast<unsigned long long>(cinfo_.image_height) * n + 7) / 8;
            if (w >= minWidth && h >= minHeight) {
                cinfo_.scale_num = n;
                return;
            }
        }
    }

    static J_COLOR_SPACE Output(J_COLOR_SPACE source) {
        switch (source) {
            case JCS_GRAYSCALE: return JCS_GRAYSCALE;
            case JCS_CMYK:
            case JCS_YCCK: return JCS_CMYK;
            default: return JCS_EXT_BGRX;
        }
    }

    // Kept out of the caller that holds the decoder's setjmp, whose locals must not be clobbered.
    [[gnu::noinline]] void AppendRow(Image& image) {
        if (cinfo_.out_color_space != JCS_CMYK) {
            image.bytes.insert(image.bytes.end(), row_.begin(), row_.begin() + std::ptrdiff_t(image.width) * image.texelBytes);
            return;
        }
        // Adobe writes CMYK inverted (0 is full ink); plain CMYK is not.
        const bool inverted = cinfo_.saw_Adobe_marker;
        for (UINT x = 0; x < image.width; ++x) {
            const unsigned char* cmyk = &row_[std::size_t{x} * 4];
            const auto light = [&](int i) { return inverted ? unsigned{cmyk[i]} : 255u - cmyk[i]; };
            const unsigned k = light(3);
            const unsigned char bgrx[] = {static_cast<unsigned char>((light(2) * k + 127) / 255),
                                          static_cast<unsigned char>((light(1) * k + 127) / 255),
                                          static_cast<unsigned char>((light(0) * k + 127) / 255), 0xFF};
            image.bytes.insert(image.bytes.end(), bgrx, bgrx + 4);
        }
    }

    std::span<const unsigned char> data_;
    jpeg_decompress_struct cinfo_{};
    ErrorManager errors_{};
    bool created_ = false;
    std::vector<unsigned char> row_;
};

}  // namespace

HRESULT ReadJpegInfo(std::span<const unsigned char> data, JpegInfo& info) {
    JpegReader reader(data);
    if (!reader.ReadHeader()) return D3DXERR_INVALIDDATA;
    info = reader.Info();
    return D3D_OK;
}

HRESULT DecodeJpeg(std::span<const unsigned char> data, UINT minWidth, UINT minHeight, Image& image) {
    JpegReader reader(data);
    Image decoded;
    if (!reader.ReadHeader() || !reader.Decode(minWidth, minHeight, decoded)) return D3DXERR_INVALIDDATA;
    image = std::move(decoded);
    return D3D_OK;
}

}  // namespace vellmora::d3dx
