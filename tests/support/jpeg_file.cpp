/*
 * Compresses a picture into a string with libjpeg, asking the caller for one scanline at a time.
 */
#include "jpeg_file.h"

#include <cstdlib>
#include <vector>

namespace vellmora::test {

std::string EncodeJpeg(unsigned width, unsigned height, int components, J_COLOR_SPACE input,
                       const std::function<void(jpeg_compress_struct&)>& configure,
                       const std::function<void(unsigned y, unsigned char* row)>& fillRow) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With out null, libjpeg allocates the buffer itself and enlarges it as needed; freeing it is
    // left to this function.
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = input;
    // The defaults depend on in_color_space, so that is set first, and configure comes after so
    // its choices are not overwritten.
    jpeg_set_defaults(&cinfo);
    configure(cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(std::size_t{width} * static_cast<std::size_t>(components));
    while (cinfo.next_scanline < cinfo.image_height) {
        fillRow(cinfo.next_scanline, row.data());
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    // Both out and size are final only after jpeg_finish_compress.
    std::string bytes(reinterpret_cast<const char*>(out), size);
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return bytes;
}

}  // namespace vellmora::test
