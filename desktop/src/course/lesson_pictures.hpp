#pragma once
// lesson pictures: the titled thumbnail and the 24-frame contact sheet of a lesson video, made from
// frames that ffmpeg grabs one at a time, with text drawn as SVG and the pictures kept as PNG files.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/picture.hpp"
#include "tal/result.hpp"

namespace talvio::course {

// No frame grab is waited for longer than this.
inline constexpr std::chrono::seconds grab_time_limit{60};

// ---- pictures ----

// Any PNG read as 8-bit RGBA. A declared size too large to hold fails with "picture" before anything
// is allocated.
tal::Result<RgbaPicture> read_picture(const std::string& path);
tal::Result<void> write_picture(const RgbaPicture& picture, const std::string& path);

enum class LayerAlpha : uint8_t { Straight, Premultiplied };
// Draws `layer` over `picture` at a whole-pixel offset, source over, clipped to the picture.
void draw_over(RgbaPicture& picture, const RgbaPicture& layer, int64_t x, int64_t y, LayerAlpha alpha);

// ---- ffmpeg ----

// Runs the program with stdin and stdout on /dev/null, its error output captured, within the grab
// time limit; a failure quotes the last line of that output.
tal::Result<void> run_ffmpeg_quiet(const std::string& program, const std::vector<std::string>& arguments,
                                   std::chrono::milliseconds limit = grab_time_limit);

// How a frame of another shape is brought to the size asked for; neither stretches it.
enum class FrameFit : uint8_t {
    Cover,   // scaled to cover the size, then cut to it around the centre
    Inside,  // scaled to lie inside the size, whole: one side may be shorter
};

// The 13 arguments of one frame grab (program not included).
std::vector<std::string> grab_arguments(double seconds, const std::string& video, uint32_t width, uint32_t height,
                                        FrameFit fit, const std::string& frame_file);

// ---- layout ----

struct TitleLayout {
    int font_size = 84;
    std::vector<std::string> lines;
    float line_height = 0, block_height = 0, top = 0;
};
TitleLayout fit_title(std::string_view title);
// The whole SVG document of the thumbnail's overlay.
std::string thumbnail_svg(std::string_view title, std::string_view kicker);

// The 24 sheet times, each kept to whole milliseconds.
std::array<double, 24> sheet_times(double seconds);
// "m:ss.t" of a time, minutes not wrapped into hours.
std::string sheet_label(double seconds);
struct TilePlace {
    uint32_t x = 0, y = 0;
};
TilePlace sheet_tile(uint32_t k);
TilePlace sheet_label_place(uint32_t k);
// Draws a frame into the sheet's cell k: centred on the sheet's background, which pads a frame
// narrower or lower than the cell; one larger than the cell is cut to it around its centre.
void draw_in_cell(RgbaPicture& sheet, const RgbaPicture& frame, uint32_t k);

// The latest time a frame can be grabbed at: the start of the video's last frame, in whole
// milliseconds; nothing when frames or fps are unknown.
std::optional<uint64_t> last_frame_ms(uint64_t frames, uint64_t fps);
// A grab time held to the last frame's start.
double clamp_to_last_frame(double seconds, std::optional<uint64_t> last_ms);

// ---- makers ----

tal::Result<void> make_thumbnail(const std::string& ffmpeg, const std::string& video, std::string_view title,
                                 double time, std::string_view kicker, const std::string& folder,
                                 const std::string& output);
tal::Result<void> make_contact_sheet(const std::string& ffmpeg, const std::string& video, double seconds,
                                     const std::string& folder, const std::string& output,
                                     std::optional<uint64_t> last_ms = std::nullopt);

}  // namespace talvio::course
