/*
 * Turns a drawn window picture into a PNG file and builds the paths and texts a run reports. The
 * usual path is conversion to RGBA with a check for a blank frame, an optional cut to a rectangle,
 * then encoding in memory and one replacing write. The functions share no state: each takes its
 * input by reference and returns a new value. Refusals come back as error messages, while a cut
 * never fails and clamps its rectangle instead.
 */
#include "automation/pictures.hpp"

#include <png.h>

#include <algorithm>
#include <fmt/format.h>
#include <system_error>

#include "base/safe_file.hpp"
#include "tal/clamp.hpp"
#include "tal/text.hpp"

namespace talvio {

namespace {

namespace msg {
constexpr auto could_not_save = "could not save {}: {}";
constexpr auto only_png = "only .png pictures can be written";
constexpr auto png_failed = "the picture could not be encoded";
}  // namespace msg

// Letter case is ignored, so "plot.PNG" passes. A file called just ".png" is refused, because
// std::filesystem counts a leading dot as part of the name and reports no extension.
bool names_png(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    return ext.size() == 4 && tal::text::to_ascii_lower(ext) == ".png";
}

}  // namespace

std::filesystem::path output_path(const std::filesystem::path& out_folder, std::string_view name) {
    std::filesystem::path path = name.starts_with('/') ? std::filesystem::path(name) : out_folder / name;
    // Joining an empty name would leave a trailing separator ("out/"), so the folder is taken as
    // it stands. The step below then creates the folder's parent, not the folder itself.
    if (name.empty()) path = out_folder;
    if (path.has_parent_path()) {
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
    }
    return path;
}

tal::json::Value file_result(const std::filesystem::path& path) {
    tal::json::Value result = tal::json::Value::object();
    result.add("file", tal::json::Value::string(path.string()));
    return result;
}

std::vector<std::string> describe_plan(const std::vector<Action>& actions) {
    std::vector<std::string> texts;
    texts.reserve(actions.size());
    for (const Action& action : actions) texts.push_back(describe_action(action));
    return texts;
}

tal::Result<RgbaPicture> drawn_window_picture(const WindowPicture& picture) {
    RgbaPicture rgba = TRY(picture_to_rgba(picture.width, picture.height, picture.rgba));
    // Widened before multiplying, so the byte count is not computed in 32 bits.
    const size_t bytes = size_t(rgba.width) * rgba.height * 4;
    bool one_colour = true;
    // Each pixel is compared with the first, and the loop stops at the first difference, so a
    // normal picture costs little. A picture of a single pixel also counts as one colour.
    for (size_t i = 4; i < bytes && one_colour; i += 4)
        one_colour = std::equal(rgba.pixels.begin(), rgba.pixels.begin() + 4, rgba.pixels.begin() + std::ptrdiff_t(i));
    if (one_colour && bytes > 0)
        return tal::other_error("nothing is drawn in the window: every pixel of its picture has the same colour");
    return rgba;
}

RgbaPicture cut_picture(const RgbaPicture& picture, const PixelRect& rect) {
    int64_t w = picture.width, h = picture.height;
    int64_t left = tal::clamp_between<int64_t>(rect.x, 0, w);
    int64_t top = tal::clamp_between<int64_t>(rect.y, 0, h);
    // Bounded by the clamped left edge, so left must be settled first: in a picture 100 wide, x 80
    // with width 50 gives left 80 and width 20. A rectangle wholly to the right gives width 0 and
    // an empty cut.
    int64_t width = tal::clamp_between<int64_t>(rect.width, 0, w - left);
    int64_t height = tal::clamp_between<int64_t>(rect.height, 0, h - top);
    RgbaPicture cut;
    cut.width = uint32_t(width);
    cut.height = uint32_t(height);
    cut.pixels.resize(size_t(width * height * 4));
    for (int64_t row = 0; row < height; ++row) {
        // Source rows are w pixels apart and cut rows only width pixels apart, hence the two
        // different offsets.
        auto from = picture.pixels.begin() + std::ptrdiff_t(((top + row) * w + left) * 4);
        std::copy(from, from + std::ptrdiff_t(width * 4), cut.pixels.begin() + std::ptrdiff_t(row * width * 4));
    }
    return cut;
}

tal::Result<void> save_picture(const RgbaPicture& picture, const std::filesystem::path& path) {
    auto failed = [&](std::string_view reason) {
        return tal::other_error(fmt::format(msg::could_not_save, path.string(), reason));
    };
    if (!names_png(path)) return failed(msg::only_png);
    // libpng needs the structure zeroed and its version set before the first call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = picture.width;
    image.height = picture.height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // This first pass only measures the encoded size; the second one writes into a buffer of that
    // size. A row stride of 0 means tightly packed rows.
    if (!png_image_write_get_memory_size(image, size, 0, picture.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return failed(msg::png_failed);
    }
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return failed(msg::png_failed);
    }
    // The second pass stores the number of bytes it really wrote in size, so the buffer is trimmed
    // to it before saving.
    bytes.resize(size);
    std::string reason = replace_file_or_reason(path, bytes, FileAccess::Shared);
    if (!reason.empty()) return failed(reason);
    return {};
}

}  // namespace talvio
