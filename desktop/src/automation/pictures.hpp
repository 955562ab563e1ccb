#pragma once
// pictures: where the files that steps name are placed, window pictures cut and saved as PNG, the
// state report written to a file, and the texts of a plan.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "action/action.hpp"
#include "automation/window_side.hpp"
#include "automation/targets.hpp"
#include "tal/json.hpp"
#include "tal/result.hpp"

namespace talvio {

// An absolute name unchanged, any other joined to the folder (an empty name gives the folder).
// The parent folder is created with its missing parents; a failure is left to the write to report.
std::filesystem::path output_path(const std::filesystem::path& out_folder, std::string_view name);

// {"file": path}
tal::json::Value file_result(const std::filesystem::path& path);

// The describing text of each planned action, in order.
std::vector<std::string> describe_plan(const std::vector<Action>& actions);

// The whole window's picture as RGBA, or a message: "the picture has no pixels" when it is short,
// and a refusal when every pixel has one colour. The window always draws its top bar over the
// background, so a picture of one colour is a frame the renderer could not draw.
tal::Result<RgbaPicture> drawn_window_picture(const WindowPicture& picture);

// The part of the picture inside the rectangle: left and top clamped to the picture, width and
// height to what is left of it.
RgbaPicture cut_picture(const RgbaPicture& picture, const PixelRect& rect);

// Saves the picture as PNG (".png" in any letter case) by a temporary file renamed into place, so
// a failed save leaves an old file whole. The message is "could not save {path}: {reason}".
tal::Result<void> save_picture(const RgbaPicture& picture, const std::filesystem::path& path);

}  // namespace talvio
