// JPEG through libjpeg. libjpeg reports fatal errors by calling error_exit, which by default ends
// the process; ours jumps back here instead, so broken files come back as errors.

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "file_bytes.h"
#include "platform/image.h"

namespace platform::image {

using detail::fail;

namespace {

// Pictures larger than this are refused before any pixel memory is taken (512 MB of pixels).
constexpr uint64_t kMaxPixels = uint64_t(1) << 27;
// Progressive files with an absurd number of scans take minutes to decode; no real file has this
// many.
constexpr int kMaxScans = 1000;

// pub must stay the first member: libjpeg hands back a pointer to it, and the handlers cast that
// pointer to the whole ErrorManager.
struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
};

// Formats the message into the manager before jumping, since the code at the setjmp reads it from
// there. Returning is not allowed, as libjpeg does not expect error_exit to come back.
[[noreturn]] void onError(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    info->err->format_message(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// Warnings are ignored like libjpeg does, except running out of data: a cut-off file is an error,
// not a picture padded with grey.
void onMessage(j_common_ptr info, int level) {
    // Negative levels are warnings; zero and above are trace messages, which are dropped.
    if (level < 0) {
        if (info->err->msg_code == JWRN_JPEG_EOF) onError(info);
        info->err->num_warnings++;
    }
}

// libjpeg calls this repeatedly while it works, which makes it a place to stop a long decode. It
// leaves by the same jump as onError, with its own message.
void onProgress(j_common_ptr info) {
    if (!info->is_decompressor) return;
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaxScans) {
        auto* manager = reinterpret_cast<ErrorManager*>(info->err);
        std::snprintf(manager->message, sizeof manager->message, "too many scans");
        std::longjmp(manager->jump, 1);
    }
}

// jpeg_std_error fills in the whole table, so our two handlers must be set after it or they would
// be overwritten.
void installErrorManager(ErrorManager& manager) {
    jpeg_std_error(&manager.pub);
    manager.pub.error_exit = onError;
    manager.pub.emit_message = onMessage;
}

// Unit 1 is already dots per inch. Unit 2 is dots per centimetre, so a density of 118 gives 118 *
// 2.54 = 299.72.
double densityToDpi(int unit, int density) {
    switch (unit) {
        case 1:
            return density;
        case 2:
            return density * 2.54;
        default:
            return 0;  // only an aspect ratio, or nothing
    }
}

// Everything that must survive a jump back from libjpeg lives here, on the heap.
struct Decoder {
    jpeg_decompress_struct info{};
    ErrorManager errors;
    jpeg_progress_mgr progress{};
    // Set only after jpeg_create_decompress returns, so the destructor does not destroy a struct
    // that was never set up.
    bool created = false;
    std::vector<JSAMPLE> row;
    ~Decoder() {
        if (created) jpeg_destroy_decompress(&info);
    }
};

// Shared by the picture and header-only entry points: image and header may each be null, and a
// null image stops the work after the header. Failures inside libjpeg come back through the setjmp
// below.
bool decode(const void* data, size_t size, Image* image, JpegInfo* header, std::string* error) {
    if (size < 4 || static_cast<const unsigned char*>(data)[0] != 0xFF ||
        static_cast<const unsigned char*>(data)[1] != 0xD8)
        return fail(error, "not a JPEG file");
    auto decoder = std::make_unique<Decoder>();
    Image result;
    jpeg_decompress_struct& info = decoder->info;
    info.err = &decoder->errors.pub;
    installErrorManager(decoder->errors);
    // Must be armed before the first libjpeg call that can fail. A later error lands here with a
    // nonzero value, and the return lets unique_ptr release the decoder.
    if (setjmp(decoder->errors.jump)) {
        return fail(error, std::string("broken JPEG file: ") + decoder->errors.message);
    }
    jpeg_create_decompress(&info);
    decoder->created = true;
    decoder->progress.progress_monitor = onProgress;
    info.progress = &decoder->progress;
    // The source reads straight from data without copying, so the caller's bytes must stay in
    // place until decoding ends.
    jpeg_mem_src(&info, static_cast<const unsigned char*>(data), static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (header) {
        header->width = static_cast<int>(info.image_width);
        header->height = static_cast<int>(info.image_height);
        // Without a JFIF marker the density fields hold no stated value, so 0 is reported.
        header->xDpi = info.saw_JFIF_marker ? densityToDpi(info.density_unit, info.X_density) : 0;
        header->yDpi = info.saw_JFIF_marker ? densityToDpi(info.density_unit, info.Y_density) : 0;
    }
    if (!image) return true;
    // Checked from the header, before jpeg_start_decompress and the pixel vector take memory. 2^27
    // is 134,217,728, so 11000 x 11000 passes and 12000 x 12000 is refused.
    if (uint64_t(info.image_width) * info.image_height > kMaxPixels)
        return fail(error, "JPEG picture too large");
    // libjpeg turns YCCK into CMYK but does not turn either into RGB, so these files are taken as
    // CMYK and converted in the loop below.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    // The output colour space must be chosen before this call, and the output sizes read below are
    // valid only after it.
    jpeg_start_decompress(&info);
    const int width = static_cast<int>(info.output_width);
    const int height = static_cast<int>(info.output_height);
    const int components = info.output_components;
    const bool invertedCmyk = cmyk && info.saw_Adobe_marker;
    result.width = width;
    result.height = height;
    result.pixels.assign(static_cast<size_t>(width) * height, 0);
    decoder->row.resize(static_cast<size_t>(width) * components);
    while (info.output_scanline < info.output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        const int y = static_cast<int>(info.output_scanline);
        JSAMPROW rowPointer = decoder->row.data();
        jpeg_read_scanlines(&info, &rowPointer, 1);
        const JSAMPLE* in = decoder->row.data();
        uint32_t* out = &result.pixels[static_cast<size_t>(y) * width];
        for (int x = 0; x < width; ++x, in += components) {
            uint32_t r, g, b;
            if (cmyk) {
                // Adobe writes CMYK inverted (0 = full ink); others store it plainly.
                uint32_t c = in[0], m = in[1], yellow = in[2], k = in[3];
                // Brings both kinds to the inverted form, where 255 means no ink. Plain c = 55, k
                // = 128 become 200 and 127, so r = 200 * 127 / 255 = 99.
                if (!invertedCmyk) c = 255 - c, m = 255 - m, yellow = 255 - yellow, k = 255 - k;
                r = c * k / 255;
                g = m * k / 255;
                b = yellow * k / 255;
            } else {
                r = in[0], g = in[1], b = in[2];
            }
            // JPEG carries no transparency, so each pixel is made opaque.
            out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    // Finishing can still raise an error, so the caller's image is replaced only after it.
    jpeg_finish_decompress(&info);
    *image = std::move(result);
    return true;
}

// Owns the compressor and the output buffer that libjpeg allocates with malloc, which is why the
// destructor uses free.
struct Encoder {
    jpeg_compress_struct info{};
    ErrorManager errors;
    bool created = false;
    // Starting with null and size 0 tells jpeg_mem_dest to allocate the buffer itself and grow it
    // as needed.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<JSAMPLE> row;
    ~Encoder() {
        if (created) jpeg_destroy_compress(&info);
        std::free(buffer);
    }
};

}  // namespace

bool decodeJpeg(const void* data, size_t size, Image& image, std::string* error) {
    return decode(data, size, &image, nullptr, error);
}

// Decodes into a local, so info stays unchanged when the call fails.
bool decodeJpegInfo(const void* data, size_t size, JpegInfo& info, std::string* error) {
    JpegInfo result;
    if (!decode(data, size, nullptr, &result, error)) return false;
    info = result;
    return true;
}

// The reason is gathered separately so that the file name can be put in front of it.
bool readJpeg(const std::filesystem::path& file, Image& image, std::string* error) {
    std::string bytes;
    if (!detail::readFileBytes(file, bytes, error)) return false;
    std::string reason;
    if (!decodeJpeg(bytes.data(), bytes.size(), image, &reason))
        return fail(error, "\"" + file.string() + "\": " + reason);
    return true;
}

bool readJpegInfo(const std::filesystem::path& file, JpegInfo& info, std::string* error) {
    std::string bytes;
    if (!detail::readFileBytes(file, bytes, error)) return false;
    std::string reason;
    if (!decodeJpegInfo(bytes.data(), bytes.size(), info, &reason))
        return fail(error, "\"" + file.string() + "\": " + reason);
    return true;
}

// Encodes the whole picture in memory and touches the disk only at the end, so an encoding error
// leaves an existing file alone.
bool writeJpegWithDpi(const std::filesystem::path& file, const Image& image, int quality,
                      double dpi, std::string* error) {
    if (image.empty() || image.pixels.size() != static_cast<size_t>(image.width) * image.height)
        return fail(error, "no picture to write");
    if (image.width > JPEG_MAX_DIMENSION || image.height > JPEG_MAX_DIMENSION)
        return fail(error, "picture too large for JPEG");
    auto encoder = std::make_unique<Encoder>();
    jpeg_compress_struct& info = encoder->info;
    info.err = &encoder->errors.pub;
    installErrorManager(encoder->errors);
    if (setjmp(encoder->errors.jump)) {
        return fail(error, std::string("cannot encode JPEG: ") + encoder->errors.message);
    }
    jpeg_create_compress(&info);
    encoder->created = true;
    jpeg_mem_dest(&info, &encoder->buffer, &encoder->size);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Needs in_color_space to be set already, and resets the other parameters, so quality and
    // density must follow it.
    jpeg_set_defaults(&info);
    // Clamps to 1..100, so 0 becomes 1 and 150 becomes 100.
    jpeg_set_quality(&info, quality < 1 ? 1 : (quality > 100 ? 100 : quality), TRUE);
    info.write_JFIF_header = TRUE;
    if (dpi > 0) {
        const long rounded = std::lround(dpi);
        info.density_unit = 1;
        // The JFIF field has 16 bits: 299.6 is stored as 300, and 70000 is capped at 65535.
        info.X_density = info.Y_density = static_cast<UINT16>(rounded > 65535 ? 65535 : rounded);
    }
    jpeg_start_compress(&info, TRUE);
    encoder->row.resize(static_cast<size_t>(image.width) * 3);
    while (info.next_scanline < info.image_height) {
        // Only the low three bytes are used, so alpha is dropped: 0x80FF0000 is written as FF 00
        // 00, pure red.
        const uint32_t* in = &image.pixels[static_cast<size_t>(info.next_scanline) * image.width];
        JSAMPLE* out = encoder->row.data();
        for (int x = 0; x < image.width; ++x) {
            *out++ = static_cast<JSAMPLE>(in[x] >> 16);
            *out++ = static_cast<JSAMPLE>(in[x] >> 8);
            *out++ = static_cast<JSAMPLE>(in[x]);
        }
        JSAMPROW rowPointer = encoder->row.data();
        jpeg_write_scanlines(&info, &rowPointer, 1);
    }
    // Writes out the remaining data and sets the final buffer and size, so neither may be read
    // before this.
    jpeg_finish_compress(&info);
    const std::string bytes(reinterpret_cast<const char*>(encoder->buffer), encoder->size);
    return detail::writeFileBytes(file, bytes, error);
}

// A dpi of 0 leaves libjpeg's default unit 0, which readJpegInfo reports as density 0.
bool writeJpeg(const std::filesystem::path& file, const Image& image, int quality,
               std::string* error) {
    return writeJpegWithDpi(file, image, quality, 0, error);
}

}  // namespace platform::image
