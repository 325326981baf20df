#include "components/pictures/JpegReader.h"

#include "components/pictures/PictureBitmap.h"

#include <csetjmp>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace pictures {

namespace {

// A hostile progressive file can ask for thousands of scans over one image.
constexpr int kMaxScans = 500;

struct JpegErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void onJpegError(j_common_ptr info)
{
    auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// Warnings (a damaged stretch of data that libjpeg fills in) are not shown.
void onJpegMessage(j_common_ptr, int) {}

void onJpegProgress(j_common_ptr info)
{
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->is_decompressor && decompress->input_scan_number > kMaxScans) {
        auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
        std::snprintf(manager->message, sizeof manager->message, "Too many scans");
        std::longjmp(manager->jump, 1);
    }
}

// Adobe's CMYK files store the inks inverted, which is what libjpeg hands out.
void cmykRowToRgb(const JSAMPLE* cmyk, uchar* rgb, int width)
{
    for (int x = 0; x < width; ++x) {
        const int k = cmyk[4 * x + 3];
        rgb[3 * x] = uchar(cmyk[4 * x] * k / 255);
        rgb[3 * x + 1] = uchar(cmyk[4 * x + 1] * k / 255);
        rgb[3 * x + 2] = uchar(cmyk[4 * x + 2] * k / 255);
    }
}

// Everything that must survive a longjmp lives here, outside the frame that
// calls setjmp, and holds no object with a destructor.
struct JpegSession {
    jpeg_decompress_struct info;
    JpegErrorManager errors;
    jpeg_progress_mgr progress;
    bool tooLarge;
};

// Returns false when libjpeg failed (the message is in session.errors) or
// the picture is beyond the size limit.
bool decodeInto(JpegSession& session, const uchar* data, qint64 size, QImage& image)
{
    jpeg_decompress_struct& info = session.info;
    if (setjmp(session.errors.jump))
        return false;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_calc_output_dimensions(&info);
    if (!imageFits(info.output_width, info.output_height, 24)) {
        session.tooLarge = true;
        return false;
    }
    image = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB888);
    if (image.isNull()) {
        session.tooLarge = true;
        return false;
    }
    // libjpeg's own pool frees the CMYK row with the decompressor.
    JSAMPARRAY cmykRow = cmyk ? (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                          info.output_width * 4, 1)
                              : nullptr;
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        uchar* row = image.scanLine(int(info.output_scanline));
        JSAMPROW target = cmyk ? cmykRow[0] : row;
        jpeg_read_scanlines(&info, &target, 1);
        if (cmyk)
            cmykRowToRgb(cmykRow[0], row, int(info.output_width));
    }
    jpeg_finish_decompress(&info);
    return true;
}

} // namespace

QImage readJpeg(const uchar* data, qint64 size)
{
    if (size <= 0 || quint64(size) > quint64(static_cast<unsigned long>(-1)))
        throw EPictureError(QStringLiteral("JPEG error: the file is empty or too large"));

    JpegSession session{};
    session.info.err = jpeg_std_error(&session.errors.base);
    session.errors.base.error_exit = onJpegError;
    session.errors.base.emit_message = onJpegMessage;
    session.progress.progress_monitor = onJpegProgress;
    jpeg_create_decompress(&session.info);
    session.info.progress = &session.progress;

    QImage image;
    const bool done = decodeInto(session, data, size, image);
    jpeg_destroy_decompress(&session.info);
    if (done)
        return image;
    if (session.tooLarge)
        throw EPictureError(QStringLiteral("The JPEG picture is too large"));
    throw EPictureError(QStringLiteral("JPEG error: %1").arg(QString::fromLocal8Bit(session.errors.message)));
}

} // namespace pictures
