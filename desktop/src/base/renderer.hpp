#pragma once
// renderer: the drawing back ends of the window, their names, the avoid list of renderer.txt
// and the order in which the window start tries them.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvio {

enum class Renderer { Dx12, Vulkan, Gl, Glow };

std::string_view renderer_name(Renderer r);          // "dx12", "vulkan", "gl", "glow"
std::string_view renderer_display_name(Renderer r);  // "Direct3D 12", "Vulkan", "OpenGL ES", "OpenGL"

// Trimmed, ASCII case ignored: dx12/d3d12/directx, vk/vulkan, gl/gles/imgui-gl, glow/opengl.
std::optional<Renderer> parse_renderer(std::string_view text);

// The renderers named on the "avoid=" lines of a renderer.txt text, in file order.
std::vector<Renderer> read_avoid_list(std::string_view file_text);

struct TryPlan {
    std::vector<Renderer> order;
    bool reset_file = false;  // every renderer of the fixed order was avoided: write "avoid=\n"
};

// The try list for a requested renderer text (the option or the script's value, else
// TALVIO_RENDERER only when there is no text at all) and the text of renderer.txt.
TryPlan plan_renderers(const std::optional<std::string>& requested_text,
                       const std::optional<std::string>& environment_text, std::string_view file_text);

std::string join_renderer_names(const std::vector<Renderer>& order);

// renderer.txt in the data folder.
std::filesystem::path renderer_file_path();

// The text of renderer.txt: empty when it is missing or unreadable. Anything but a regular file
// of at most renderer_file_limit bytes (a folder, a FIFO, a device) is ignored with a log line.
std::string read_renderer_file(const std::filesystem::path& file);
inline constexpr size_t renderer_file_limit = 65536;

// Resets renderer.txt to "avoid=\n" through a new file and a rename; failures are ignored.
void reset_renderer_file(const std::filesystem::path& file);

// The renderer being tried or that opened the window; none before the first attempt.
std::optional<Renderer> current_renderer();
void set_current_renderer(Renderer r);

}  // namespace talvio
