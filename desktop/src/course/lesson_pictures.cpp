/*
 * Makes a lesson's thumbnail and contact sheet from its video. For each moment ffmpeg writes one
 * frame as a PNG, which is decoded into RGBA pixels in memory. Text is laid out as SVG, drawn by
 * the record module into a see-through layer and blended over the pixels, and the result is
 * encoded with libpng and moved into place. The layout functions only compute, so positions and
 * labels can be worked out without a video. The makers stop at the first failure and return its
 * error, and a stop signal is looked at before each grab.
 */
#include "course/lesson_pictures.hpp"

#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "base/stop.hpp"
#include "base/safe_file.hpp"
#include "record/ffmpeg.hpp"
#include "record/svg_text.hpp"
#include "tal/figures/document.hpp"
#include "tal/text.hpp"

namespace talvio::course {

namespace msg {
constexpr std::string_view could_not_read = "could not read {}: {}";
constexpr std::string_view could_not_write = "could not write {}: {}";
constexpr std::string_view empty_picture = "empty picture";
constexpr std::string_view picture = "picture";
constexpr std::string_view picture_size = "picture size";
constexpr std::string_view ffmpeg_failed = "ffmpeg failed: {}";
constexpr std::string_view thumbnail_not_drawn = "the thumbnail could not be drawn";
constexpr std::string_view labels_not_drawn = "the labels could not be drawn";
constexpr std::string_view stopped = "stopped";
// The places are numbered because width and height are each used twice: once to scale until the
// frame covers the box, once to cut off what hangs over.
constexpr std::string_view cover_filter = "scale={0}:{1}:force_original_aspect_ratio=increase,crop={0}:{1}";
constexpr std::string_view inside_filter = "scale={}:{}:force_original_aspect_ratio=decrease";
}  // namespace msg

namespace {

namespace fs = std::filesystem;

// A picture file is refused before decoding when it declares more than this many bytes of pixels.
constexpr uint64_t largest_picture_bytes = uint64_t{1} << 31;
// Limit on the file itself, which is read into memory whole; the limit above is on its decoded
// pixels.
constexpr size_t largest_picture_file = size_t{1} << 30;
// A contact sheet's cell.
constexpr uint32_t cell_width = 384, cell_height = 216;

// PNG stores its numbers with the highest byte first: 00 00 05 00 is 1280. The casts to uint8_t
// matter because a plain char may be signed, and a byte of 0x80 or more would then spread ones
// into the higher bits. The caller makes sure that four bytes are there.
uint32_t big_endian_32(const std::string& bytes, size_t at) {
    return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
           (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
}

// Lives in the caller of encode_png, so the message is still there after the jump and after
// libpng's own structures are freed.
struct PngWriteState {
    std::jmp_buf jump;
    char message[200] = {};
};

// libpng requires that its error handler does not return, so this one jumps back to the setjmp in
// encode_png. The text is copied first, cut to the buffer's size.
void png_write_failed(png_structp png, png_const_charp text) {
    auto* state = static_cast<PngWriteState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", text ? text : "PNG error");
    std::longjmp(state->jump, 1);
}

// Warnings do not stop the encoding; having a handler keeps libpng from printing them to stderr.
void png_warning_ignored(png_structp, png_const_charp) {}

// The libpng calls live apart from everything with a destructor: a longjmp out of them skips none.
bool encode_png(FILE* file, const RgbaPicture& picture, PngWriteState& state) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, png_write_failed, png_warning_ignored);
    if (!png) {
        std::snprintf(state.message, sizeof state.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // Errors raised by the libpng calls below come back here as a second return from setjmp, with
    // the reason in state.message. This must therefore stand before the first call that can write.
    // A missing info struct takes the same way out, since the write struct has to be freed in both
    // cases.
    if (!info || setjmp(state.jump)) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, file);
    // Pictures are written once and read by people: speed matters more than the last bytes.
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are packed, four bytes a pixel with no padding. write_picture has checked that the
    // pixels hold all the rows, which this loop relies on.
    const size_t row = size_t(picture.width) * 4;
    for (uint32_t y = 0; y < picture.height; ++y)
        png_write_row(png, const_cast<png_bytep>(picture.pixels.data() + row * y));
    // Writes the closing chunk; without it the file would be an incomplete PNG.
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// ffmpeg writes the frame under a fresh name beside `frame_file`, read only while it still holds the
// file begun for it and removed after: nothing planted in the folder is written through or read.
tal::Result<RgbaPicture> grab_frame(const std::string& ffmpeg, double seconds, const std::string& video, uint32_t width,
                                    uint32_t height, FrameFit fit, const std::string& frame_file) {
    // A stopped course makes no more pictures: the next grab is not begun.
    if (stop_signal()) return tal::other_error(std::string(msg::stopped));
    // Creates the file before ffmpeg runs, so ffmpeg overwrites a file that already exists. It is
    // declared before `listed` and so outlives it.
    PendingFile grabbed(fs::path(frame_file), FileAccess::Private);
    if (!grabbed.error().empty())
        return tal::other_error(fmt::format(msg::could_not_write, frame_file, grabbed.error()));
    const std::string grabbed_file = grabbed.path().string();
    // Listed while ffmpeg writes it, so that a course ended at once by a stop leaves no part of it.
    record::UnfinishedVideo listed(grabbed_file);
    if (auto ran = run_ffmpeg_quiet(ffmpeg, grab_arguments(seconds, record::ffmpeg_file_argument(video), width, height,
                                                           fit, record::ffmpeg_file_argument(grabbed_file)));
        !ran)
        return ran.error();
    if (std::string problem = grabbed.check(); !problem.empty())
        return tal::other_error(fmt::format(msg::could_not_read, grabbed_file, problem));
    // The pixels are in memory when this returns, so the frame's file can go with `grabbed`.
    return read_picture(grabbed_file);
}

// SVG positions are rounded to whole units: 284.4 is written as 284.
std::string y_text(float y) { return fmt::format("{:.0f}", double(y)); }

}  // namespace

// ---- pictures ----

tal::Result<RgbaPicture> read_picture(const std::string& path) {
    FileRead file = read_regular_file(path, largest_picture_file);
    if (!file.text) return tal::other_error(fmt::format(msg::could_not_read, path, file.error));
    const std::string& bytes = *file.text;
    // The size a PNG declares is looked at before libpng allocates anything for it.
    static constexpr unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 24 bytes reach to the end of the height: 8 of signature, 4 of length, 4 of type, 4 of width
    // and 4 of height. Anything that does not look like this goes on to libpng, which gives the
    // reason it cannot be read.
    if (bytes.size() >= 24 && std::memcmp(bytes.data(), signature, 8) == 0 && bytes.compare(12, 4, "IHDR") == 0) {
        uint64_t width = big_endian_32(bytes, 16), height = big_endian_32(bytes, 20);
        if (width == 0 || height == 0) return tal::other_error(std::string(msg::empty_picture));
        // The first test keeps the second from overflowing: with width * 4 below 2^31 and height
        // below 2^32 the product stays below 2^63. A 1280x720 picture needs 3,686,400 bytes;
        // exactly 2^31 is still let through.
        if (width * 4 >= largest_picture_bytes || width * height * 4 > largest_picture_bytes)
            return tal::other_error(std::string(msg::picture));
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        // Copied before the image is freed, as the error text is built afterwards.
        std::string reason = image.message;
        png_image_free(&image);
        return tal::other_error(fmt::format(msg::could_not_read, path, reason));
    }
    if (image.width == 0 || image.height == 0) {
        png_image_free(&image);
        return tal::other_error(std::string(msg::empty_picture));
    }
    // Asks libpng to convert whatever the file holds to 8-bit RGBA, so the rest of the code knows
    // one pixel layout with straight alpha.
    image.format = PNG_FORMAT_RGBA;
    RgbaPicture picture;
    picture.width = image.width;
    picture.height = image.height;
    picture.pixels.resize(size_t(image.width) * image.height * 4);
    // A row stride of 0 means tightly packed rows, which matches the size given to the buffer
    // above.
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
        std::string reason = image.message;
        png_image_free(&image);
        return tal::other_error(fmt::format(msg::could_not_read, path, reason));
    }
    return picture;
}

// Encodes into a pending file and puts it in place only after encoding, flushing and closing have
// all succeeded. A failure on the way is returned before place() is called.
tal::Result<void> write_picture(const RgbaPicture& picture, const std::string& path) {
    if (picture.pixels.empty() || picture.width == 0 || picture.height == 0 ||
        picture.pixels.size() / 4 / picture.width < picture.height)
        return tal::other_error(std::string(msg::picture_size));
    // Written beside the picture and moved over it when complete: an older picture stays until then,
    // and a link in its place is replaced, never written through.
    PendingFile pending(fs::path(path), FileAccess::Shared);
    if (!pending.error().empty()) return tal::other_error(fmt::format(msg::could_not_write, path, pending.error()));
    // The stream gets its own copy of the descriptor: fclose closes that copy, while `pending`
    // keeps the one it needs for place().
    const int fd = ::dup(pending.fd());
    FILE* file = fd < 0 ? nullptr : ::fdopen(fd, "wb");
    if (!file) {
        // Saved before close, which may change errno.
        const int code = errno;
        if (fd >= 0) ::close(fd);
        return tal::other_error(fmt::format(msg::could_not_write, path, std::strerror(code)));
    }
    PngWriteState state;
    bool encoded = encode_png(file, picture, state);
    // Written data can wait in the stream's buffer, so a full disk may show only here or at
    // fclose. Both are checked before the picture is placed.
    bool flushed = std::fflush(file) == 0;
    int flush_error = errno;
    bool closed = std::fclose(file) == 0;
    if (!encoded) return tal::other_error(fmt::format(msg::could_not_write, path, state.message));
    if (!flushed || !closed)
        return tal::other_error(fmt::format(msg::could_not_write, path, std::strerror(flush_error)));
    if (std::string problem = pending.place(); !problem.empty())
        return tal::other_error(fmt::format(msg::could_not_write, path, problem));
    return {};
}

// Blends the layer over the picture with its top left corner at x, y, which may be negative. Parts
// outside the picture are cut off, and a layer wholly outside changes nothing. The caller must
// give a picture whose pixels match its size; only the layer's are checked here.
void draw_over(RgbaPicture& picture, const RgbaPicture& layer, int64_t x, int64_t y, LayerAlpha alpha) {
    const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(x + int64_t(layer.width), picture.width);
    const int64_t y1 = std::min<int64_t>(y + int64_t(layer.height), picture.height);
    if (layer.pixels.size() / 4 < uint64_t(layer.width) * layer.height) return;
    for (int64_t py = y0; py < y1; ++py) {
        uint8_t* dst = picture.pixels.data() + (size_t(py) * picture.width + size_t(x0)) * 4;
        // Where the layer starts left of or above the picture, its hidden columns and rows are
        // skipped: with x = -10, reading starts at its column 10.
        const uint8_t* src = layer.pixels.data() + (size_t(py - y) * layer.width + size_t(x0 - x)) * 4;
        for (int64_t px = x0; px < x1; ++px, dst += 4, src += 4) {
            const uint32_t a = src[3];
            if (a == 255) {
                std::memcpy(dst, src, 4);
                continue;
            }
            // A premultiplied pixel with alpha 0 but some colour still adds light, so it is
            // skipped only when its colour is zero too.
            if (a == 0 && (alpha == LayerAlpha::Straight || (src[0] | src[1] | src[2]) == 0)) continue;
            const uint32_t keep = 255 - a;
            for (int c = 0; c < 3; ++c) {
                // Both kinds are brought to the same scale, colour times 255, before mixing.
                // Straight 200 at alpha 128 over 100 gives (25600 + 12700 + 127) / 255 = 150.
                // Adding 127 rounds to the nearest value.
                uint32_t source = alpha == LayerAlpha::Premultiplied ? src[c] * 255u : src[c] * a;
                uint32_t value = (source + dst[c] * keep + 127) / 255;
                // The limit matters for premultiplied pixels whose colour exceeds their alpha: 200
                // at alpha 0 over 100 comes to 300, which would wrap in a byte.
                dst[c] = uint8_t(std::min<uint32_t>(value, 255));
            }
            dst[3] = uint8_t((a * 255 + dst[3] * keep + 127) / 255);
        }
    }
}

// ---- ffmpeg ----

tal::Result<void> run_ffmpeg_quiet(const std::string& program, const std::vector<std::string>& arguments,
                                   std::chrono::milliseconds limit) {
    // An error from the pass itself goes straight to the caller. After that the checks run from
    // the most telling cause down: time limit, failed status, then a write failure under a good
    // status.
    const record::FfmpegRun run = TRY(record::run_ffmpeg_pass(program, arguments, limit));
    if (run.timed_out) return tal::other_error(fmt::format(msg::ffmpeg_failed, record::timed_out_text(limit)));
    // A limit it ran into (threads it could not start) is the cause, not its last words about it.
    if (!run.status.success())
        return tal::other_error(
            fmt::format(msg::ffmpeg_failed, record::encoder_limit_cause(run.err, -1).value_or(run.last_line())));
    // A frame ffmpeg could not write whole (a full disk) fails, though ffmpeg ends with status 0.
    if (auto cause = record::ffmpeg_write_failure(run.err))
        return tal::other_error(fmt::format(msg::ffmpeg_failed, *cause));
    return {};
}

std::vector<std::string> grab_arguments(double seconds, const std::string& video, uint32_t width, uint32_t height,
                                        FrameFit fit, const std::string& frame_file) {
    // ffmpeg keeps the frame's shape itself, so a lesson recorded at 800x600 is not widened to 16:9.
    const std::string filter = fit == FrameFit::Cover ? fmt::format(msg::cover_filter, width, height)
                                                      : fmt::format(msg::inside_filter, width, height);
    // -y is needed because grab_frame has already created the output file. -ss stands before -i,
    // so ffmpeg seeks in the input and does not decode everything up to that moment. Three
    // decimals match the milliseconds of last_frame_ms.
    return {"-y",      "-hide_banner", "-loglevel", "error", "-ss", fmt::format("{:.3f}", seconds),
            "-i",      video,          "-frames:v", "1",     "-vf", filter,
            frame_file};
}

// ---- layout ----

TitleLayout fit_title(std::string_view title) {
    // Leaves the right part of the 1280 wide picture free of title text, where the dark gradient
    // fades out and the frame shows.
    constexpr float max_width = 700;
    TitleLayout layout;
    int size = 84;
    for (;;) {
        const float s = float(size);
        std::vector<std::string> lines = record::wrap_text(title, true, s, max_width);
        bool fits = lines.size() <= 3;
        // Wrapping alone is not enough: a single long word may still be wider than a line, so each
        // line is measured as well.
        for (const std::string& line : lines)
            if (record::text_width(line, true, s) > max_width) fits = false;
        // Sizes go 84, 80 and so on down to 44. The last is taken even if the title still does not
        // fit, so the loop ends for every title, perhaps with more than three lines.
        if (fits || size <= 44) {
            layout.font_size = size;
            layout.lines = std::move(lines);
            break;
        }
        size -= 4;
    }
    const float s = float(layout.font_size);
    layout.line_height = 1.1f * s;
    layout.block_height = float(layout.lines.size()) * layout.line_height;
    // Centres the block in the 720 high picture, then moves it down by a fifth of the font size.
    // Two lines at 84 are 184.8 high, so top = 16.8 + 267.6 = 284.4.
    layout.top = s * 0.2f + (720.0f - layout.block_height) * 0.5f;
    return layout;
}

std::string thumbnail_svg(std::string_view title, std::string_view kicker) {
    const TitleLayout layout = fit_title(title);
    const float s = float(layout.font_size);
    // The kicker is put in capitals before it is escaped; the other way round "&amp;" would become
    // "&AMP;", which is no valid entity.
    std::string body = fmt::format(
        "<text x=\"64\" y=\"{}\" font-family=\"{}\" font-size=\"32\" font-weight=\"700\" fill=\"#f0347a\" "
        "letter-spacing=\"1\">{}</text>",
        y_text(layout.top - 34.0f), record::card_family, tal::escape_markup(tal::text::to_upper(kicker)));
    // y is the baseline of a text line, hence the 0.9 of the font size below the line's top. With
    // the two lines at 84 the baselines are 360 and 452.
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        body += fmt::format(
            "<text x=\"64\" y=\"{}\" font-family=\"{}\" font-size=\"{}\" font-weight=\"700\" fill=\"#ffffff\">{}</text>",
            y_text(float(i) * layout.line_height + s * 0.9f + layout.top), record::card_family, layout.font_size,
            tal::escape_markup(layout.lines[i]));
    }
    // The bar follows the height of the title: for two lines at 84 it starts at 495.
    body += fmt::format("<rect x=\"64\" y=\"{}\" width=\"120\" height=\"8\" rx=\"4\" fill=\"#f0347a\"/>",
                        y_text(layout.block_height + layout.top + 26.0f));
    body += fmt::format(
        "<text x=\"64\" y=\"664\" font-family=\"{}\" font-size=\"34\" font-weight=\"700\" fill=\"#eeedf3\">TALVIO</text>",
        record::card_family);
    // The gradient goes first so that the text lies over it. It is nearly solid at the left,
    // behind the text, and clear at the right edge.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1280\" height=\"720\"><defs>"
           "<linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\">"
           "<stop offset=\"0\" stop-color=\"#0b0b10\" stop-opacity=\"0.96\"/>"
           "<stop offset=\"0.55\" stop-color=\"#0b0b10\" stop-opacity=\"0.88\"/>"
           "<stop offset=\"0.8\" stop-color=\"#0b0b10\" stop-opacity=\"0.25\"/>"
           "<stop offset=\"1\" stop-color=\"#0b0b10\" stop-opacity=\"0\"/>"
           "</linearGradient></defs><rect width=\"1280\" height=\"720\" fill=\"url(#g)\"/>" +
           body + "</svg>";
}

// Takes the middle of 24 equal parts, which avoids the very start and end: 48 seconds give 1, 3, 5
// and so on to 47. Times are rounded to whole milliseconds.
std::array<double, 24> sheet_times(double seconds) {
    std::array<double, 24> times{};
    const double step = seconds / 24;
    for (size_t k = 0; k < times.size(); ++k) times[k] = std::round((double(k) + 0.5) * step * 1000) / 1000;
    return times;
}

std::string sheet_label(double seconds) {
    const double scaled = std::round(seconds * 1000);
    uint64_t ms = 0;
    // Casting a double outside the range of uint64_t is undefined, so too large values are held at
    // the maximum; negative ones and NaN fail both tests and stay 0.
    if (scaled >= 18446744073709551615.0) ms = UINT64_MAX;
    else if (scaled > 0) ms = uint64_t(scaled);
    // Minutes are not split into hours, and the tenth is cut, not rounded: 83.46 gives 1:23.4 and
    // 3725.5 gives 62:05.5.
    return fmt::format("{}:{:02}.{}", ms / 60000, (ms / 1000) % 60, (ms / 100) % 10);
}

// Six columns, four rows, with 8 pixels around and between the columns. Tile 7 is at 400, 262;
// tile 23 starts at 1968 and ends at 2352, which leaves 8 of the sheet's 2360. The step down of
// 254 leaves room for a label under each tile.
TilePlace sheet_tile(uint32_t k) { return {8 + (k % 6) * 392, 8 + (k / 6) * 254}; }
// The label's baseline, 22 pixels below the tile's lower edge and 4 in from its left.
TilePlace sheet_label_place(uint32_t k) { return {(k % 6) * 392 + 12, (k / 6) * 254 + 246}; }

// A frame smaller than the cell is centred and the background shows around it: 800x600 arrives as
// 288x216 and gets 48 pixels on each side. A larger one keeps only its middle, so it cannot spill
// into the next cell.
void draw_in_cell(RgbaPicture& sheet, const RgbaPicture& frame, uint32_t k) {
    if (frame.pixels.size() / 4 < uint64_t(frame.width) * frame.height) return;
    const uint32_t width = std::min(frame.width, cell_width), height = std::min(frame.height, cell_height);
    const uint32_t left = (frame.width - width) / 2, top = (frame.height - height) / 2;
    RgbaPicture cut{width, height, {}};
    cut.pixels.reserve(size_t(width) * height * 4);
    for (uint32_t y = top; y < top + height; ++y) {
        const auto row = frame.pixels.begin() + std::ptrdiff_t((size_t(y) * frame.width + left) * 4);
        cut.pixels.insert(cut.pixels.end(), row, row + std::ptrdiff_t(size_t(width) * 4));
    }
    const TilePlace tile = sheet_tile(k);
    draw_over(sheet, cut, tile.x + (cell_width - width) / 2, tile.y + (cell_height - height) / 2, LayerAlpha::Straight);
}

// Start of the last frame, rounded down so that it never lies after it: 300 frames at 30 a second
// give 299000 / 30 = 9966. Nothing when a count is zero or the multiplication would overflow.
std::optional<uint64_t> last_frame_ms(uint64_t frames, uint64_t fps) {
    if (frames == 0 || fps == 0 || frames - 1 > UINT64_MAX / 1000) return std::nullopt;
    return (frames - 1) * 1000 / fps;
}

// With no known last frame the time passes unchanged.
double clamp_to_last_frame(double seconds, std::optional<uint64_t> last_ms) {
    if (!last_ms) return seconds;
    const double latest = double(*last_ms) / 1000;
    return seconds > latest ? latest : seconds;
}

// ---- makers ----

tal::Result<void> make_thumbnail(const std::string& ffmpeg, const std::string& video, std::string_view title,
                                 double time, std::string_view kicker, const std::string& folder,
                                 const std::string& output) {
    const std::string frame_file = (fs::path(folder) / "thumb-frame.png").string();
    auto frame = grab_frame(ffmpeg, time, video, 1280, 720, FrameFit::Cover, frame_file);
    if (!frame) return frame.error();
    // Drawn at the same 1280x720 as the frame, so the layer covers it exactly from 0, 0.
    auto layer = record::svg_to_pixels(thumbnail_svg(title, kicker), 1280, 720);
    if (!layer) return tal::other_error(std::string(msg::thumbnail_not_drawn));
    draw_over(*frame, *layer, 0, 0, LayerAlpha::Premultiplied);
    return write_picture(*frame, output);
}

tal::Result<void> make_contact_sheet(const std::string& ffmpeg, const std::string& video, double seconds,
                                     const std::string& folder, const std::string& output,
                                     std::optional<uint64_t> last_ms) {
    constexpr uint32_t width = 2360, height = 1024;
    RgbaPicture canvas;
    canvas.width = width;
    canvas.height = height;
    canvas.pixels.resize(size_t(width) * height * 4);
    // Fills the sheet with its opaque dark background. As alpha starts at 255, draw_over keeps it
    // at 255 whatever is laid on top.
    for (size_t i = 0; i < canvas.pixels.size(); i += 4) {
        canvas.pixels[i] = 11;
        canvas.pixels[i + 1] = 11;
        canvas.pixels[i + 2] = 16;
        canvas.pixels[i + 3] = 255;
    }
    const std::array<double, 24> times = sheet_times(seconds);
    std::string labels;
    // One ffmpeg run after another, 24 in all; the first that fails ends the sheet, and nothing is
    // written to `output`.
    for (uint32_t k = 0; k < 24; ++k) {
        const std::string frame_file = (fs::path(folder) / fmt::format("sheet{:02}.png", k)).string();
        auto frame = grab_frame(ffmpeg, clamp_to_last_frame(times[k], last_ms), video, cell_width, cell_height,
                                FrameFit::Inside, frame_file);
        if (!frame) return frame.error();
        draw_in_cell(canvas, *frame, k);
        // The label shows the planned time, while the frame may come from slightly earlier when
        // the last frame's start held it back.
        const TilePlace at = sheet_label_place(k);
        labels += fmt::format("<text x=\"{}\" y=\"{}\" font-family=\"{}\" font-size=\"20\" fill=\"#d6d4dd\">{}</text>",
                              at.x, at.y, record::card_family, sheet_label(times[k]));
    }
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2360\" height=\"1024\">" + labels +
                            "</svg>";
    // All labels are collected and drawn as one layer the size of the sheet, so the text is
    // rendered once and not once per cell.
    auto layer = record::svg_to_pixels(svg, width, height);
    if (!layer) return tal::other_error(std::string(msg::labels_not_drawn));
    draw_over(canvas, *layer, 0, 0, LayerAlpha::Premultiplied);
    return write_picture(canvas, output);
}

}  // namespace talvio::course
