#include "base/renderer.hpp"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fmt/format.h>

#include "base/end_at_once.hpp"
#include "base/log.hpp"
#include "base/safe_file.hpp"
#include "tal/text.hpp"

namespace talvio {

namespace {

constexpr Renderer fixed_order[] = {Renderer::Vulkan, Renderer::Gl, Renderer::Glow};

bool contains(const std::vector<Renderer>& list, Renderer r) {
    for (Renderer x : list)
        if (x == r) return true;
    return false;
}

// An atomic slot instead of a lock: a crash report reads it on any thread, even while the
// window thread is writing it, and never waits or finds it broken.
constexpr int no_renderer = -1;
std::atomic<int> g_current_renderer{no_renderer};

}  // namespace

std::string_view renderer_name(Renderer r) {
    switch (r) {
    case Renderer::Dx12: return "dx12";
    case Renderer::Vulkan: return "vulkan";
    case Renderer::Gl: return "gl";
    case Renderer::Glow: return "glow";
    }
    return "glow";
}

std::string_view renderer_display_name(Renderer r) {
    switch (r) {
    case Renderer::Dx12: return "Direct3D 12";
    case Renderer::Vulkan: return "Vulkan";
    case Renderer::Gl: return "OpenGL ES";
    case Renderer::Glow: return "OpenGL";
    }
    return "OpenGL";
}

std::optional<Renderer> parse_renderer(std::string_view text) {
    std::string t = tal::text::to_ascii_lower(tal::text::trim(text));
    if (t == "dx12" || t == "d3d12" || t == "directx") return Renderer::Dx12;
    if (t == "vk" || t == "vulkan") return Renderer::Vulkan;
    // The further name of gl is the drawing library's own name followed by "-gl".
    if (t == "gl" || t == "gles" || t == "imgui-gl") return Renderer::Gl;
    if (t == "glow" || t == "opengl") return Renderer::Glow;
    return std::nullopt;
}

std::vector<Renderer> read_avoid_list(std::string_view text) {
    std::vector<Renderer> avoided;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? text.size() - start : end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.substr(0, 6) == "avoid=") {
            std::string_view rest = line.substr(6);
            size_t p = 0;
            while (true) {
                size_t comma = rest.find(',', p);
                std::string_view piece = rest.substr(p, comma == std::string_view::npos ? rest.size() - p : comma - p);
                if (auto r = parse_renderer(piece)) avoided.push_back(*r);
                if (comma == std::string_view::npos) break;
                p = comma + 1;
            }
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return avoided;
}

TryPlan plan_renderers(const std::optional<std::string>& requested_text,
                       const std::optional<std::string>& environment_text, std::string_view file_text) {
    std::optional<Renderer> requested;
    if (requested_text) requested = parse_renderer(*requested_text);
    else if (environment_text) requested = parse_renderer(*environment_text);

    // A file that is not UTF-8 counts as empty.
    std::vector<Renderer> avoided = tal::text::is_valid_utf8(file_text) ? read_avoid_list(file_text)
                                                                        : std::vector<Renderer>{};
    std::vector<Renderer> preferred;
    for (Renderer r : fixed_order)
        if (!contains(avoided, r)) preferred.push_back(r);
    TryPlan plan;
    if (preferred.empty()) {
        plan.reset_file = true;
        preferred.assign(std::begin(fixed_order), std::end(fixed_order));
    }
    auto add = [&](Renderer r) {
        if (!contains(plan.order, r)) plan.order.push_back(r);
    };
    if (requested) add(*requested);
    for (Renderer r : preferred) add(r);
    for (Renderer r : fixed_order) add(r);
    return plan;
}

std::string join_renderer_names(const std::vector<Renderer>& order) {
    std::string out;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i) out += ", ";
        out += renderer_name(order[i]);
    }
    return out;
}

std::filesystem::path renderer_file_path() { return data_folder() / "renderer.txt"; }

std::string read_renderer_file(const std::filesystem::path& file) {
    FileRead read = read_regular_file(file, renderer_file_limit);
    if (read.text) return std::move(*read.text);
    // A missing or unreadable file is simply empty; something else in its place is worth a line.
    if (!read.missing && read.error != std::strerror(EACCES))
        log_line(fmt::format("{} ignored: {}", file.string(), read.error));
    return {};
}

void reset_renderer_file(const std::filesystem::path& file) { replace_file(file, "avoid=\n", FileAccess::Private); }

std::optional<Renderer> current_renderer() {
    int value = g_current_renderer.load();
    if (value == no_renderer) return std::nullopt;
    return Renderer(value);
}

void set_current_renderer(Renderer r) {
    g_current_renderer.store(int(r));
    // The process that outlives the program names it in the report it writes for an end the
    // program could not report.
    note_renderer(renderer_name(r).data());
}

}  // namespace talvio
