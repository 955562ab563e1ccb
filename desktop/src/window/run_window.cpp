#include "window/run_window.hpp"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <fmt/format.h>
#include <memory>
#include <utility>

#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <png.h>

#include "base/identity.hpp"
#include "base/log.hpp"
#include "base/renderer.hpp"
#include "base/run_end.hpp"
#include "base/shortage.hpp"
#include "base/stop.hpp"
#include "data/index.hpp"
#include "tal/memory.hpp"
#include "tal/text.hpp"
#include "window/app.hpp"
#include "window/frame_update.hpp"
#include "window/key_pump.hpp"
#include "window/panel_util.hpp"
#include "window_data.hpp"

namespace talvio {

namespace {

constexpr int default_width = 1320;
constexpr int default_height = 860;

std::string sdl_error() {
    const char* e = SDL_GetError();
    return e && *e ? e : "unknown error";
}

struct Icon {
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
};

// The embedded 256 x 256 picture as 8-bit RGBA; none when it cannot be decoded.
std::optional<Icon> decode_icon() {
    std::string_view png = embedded::icon_png();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return std::nullopt;
    image.format = PNG_FORMAT_RGBA;
    Icon icon;
    icon.width = int(image.width);
    icon.height = int(image.height);
    icon.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, icon.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return icon;
}

// GL entry points for the frame's clear, from the context's own library.
struct GlCalls {
    void (*viewport)(int, int, int, int) = nullptr;
    void (*clear_color)(float, float, float, float) = nullptr;
    void (*clear)(unsigned) = nullptr;
    void (*read_pixels)(int, int, int, int, unsigned, unsigned, void*) = nullptr;
    void (*pixel_store)(unsigned, int) = nullptr;
    void (*get_integer)(unsigned, int*) = nullptr;
    const unsigned char* (*get_string)(unsigned) = nullptr;
};

// The side of the largest texture the context takes; the font atlas is built within it.
int texture_limit(const GlCalls& gl) {
    int limit = 0;
    gl.get_integer(0x0D33, &limit);  // GL_MAX_TEXTURE_SIZE
    return limit > 0 ? limit : least_texture_limit;
}

// The largest frame the context draws: its largest texture and its largest viewport.
DrawnLimit drawing_limit(const GlCalls& gl) {
    int viewport[2] = {0, 0};
    gl.get_integer(0x0D3A, viewport);  // GL_MAX_VIEWPORT_DIMS
    const int texture = texture_limit(gl);
    return drawn_limit(texture, viewport[0] > 0 ? viewport[0] : texture, viewport[1] > 0 ? viewport[1] : texture);
}

// The software renderer that could not start every thread it asked for (the user's other programs
// took the slots after the run's start) would wait for ever at the first frame, the window black:
// the run ends at once as one that could not start a thread, naming the process limit, the window
// as a driven run.
void end_if_renderer_short_of_threads(const GlCalls& gl) {
    const auto* name = reinterpret_cast<const char*>(gl.get_string(0x1F01));  // GL_RENDERER
    if (!software_renderer_short_of_threads(name)) return;
    log_line("the renderer could not start its threads");
    request_stop(no_thread);
    if (end_cause() == EndCause::stop) end_stopped_at_once();
    // A fault, or the process's own end, came first and ends the process.
    wait_for_the_end();
}

// The frame just drawn, read back before it is shown: RGBA, rows turned to run from the top.
std::shared_ptr<const WindowPicture> read_frame(const GlCalls& gl, int width, int height) {
    auto picture = std::make_shared<WindowPicture>();
    if (width <= 0 || height <= 0) return picture;
    picture->width = uint32_t(width);
    picture->height = uint32_t(height);
    size_t row = size_t(width) * 4;
    std::vector<uint8_t> bottom_up(row * size_t(height));
    gl.pixel_store(0x0D05, 1);                                              // GL_PACK_ALIGNMENT
    gl.read_pixels(0, 0, width, height, 0x1908, 0x1401, bottom_up.data());  // GL_RGBA, GL_UNSIGNED_BYTE
    picture->rgba.resize(bottom_up.size());
    for (int y = 0; y < height; ++y)
        std::copy_n(bottom_up.begin() + std::ptrdiff_t(size_t(height - 1 - y) * row), row,
                    picture->rgba.begin() + std::ptrdiff_t(size_t(y) * row));
    return picture;
}

// After input the toolkit needs a few frames to settle hover and layout; otherwise the loop sleeps
// until the next event or the next repaint a frame asked for.
constexpr int settle_frames = 3;

// What the frame loop carries from one frame to the next.
struct FrameLoop {
    int frames_left = settle_frames;
    bool running = true;
    KeyPump pump;
    FrameInput input;
    bool atlas_released = false;
    // A picture read back after one frame is handed to the runner with the next one.
    std::shared_ptr<const WindowPicture> picture_for_next;
};

void to_toolkit(SDL_Event& event) {
    ImGui_ImplSDL2_ProcessEvent(&event);
    // The back end reads the modifiers as they are now; a key that waited for its frame reads them
    // as they were when it was pressed.
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
        ImGuiIO& io = ImGui::GetIO();
        io.KeyShift = (event.key.keysym.mod & KMOD_SHIFT) != 0;
        io.KeyCtrl = (event.key.keysym.mod & KMOD_CTRL) != 0;
        io.KeyAlt = (event.key.keysym.mod & KMOD_ALT) != 0;
        io.KeySuper = (event.key.keysym.mod & KMOD_GUI) != 0;
    }
}

// Everything one attempt holds: set up in order, run, and torn down in reverse order whatever
// happened.
class Attempt {
public:
    ~Attempt() { tear_down(); }

    tal::Result<void> run(Renderer renderer, const StartOptions& options) {
        switch (renderer) {
        case Renderer::Dx12: return tal::other_error("Direct3D 12 is not available on Linux");
        case Renderer::Vulkan:
            // The toolkit's Vulkan back end cannot show the figure textures; the OpenGL renderers follow.
            return tal::other_error("the Vulkan back end of this build cannot show textures");
        case Renderer::Gl: return run_gl(renderer, options, true);
        case Renderer::Glow: return run_gl(renderer, options, false);
        }
        return tal::other_error("unknown renderer");
    }

private:
    tal::Result<void> run_gl(Renderer renderer, const StartOptions& options, bool es) {
        TRY(open_window(options, es));
        GlCalls gl = TRY(start_gl(es));
        end_if_renderer_short_of_threads(gl);
        const DrawnLimit limit = drawing_limit(gl);
        TRY(fit_drawn_limit(options, limit));
        auto app = std::make_unique<App>();
        TRY(create_app(*app, options, renderer, m_waker, texture_limit(gl)));
        run_frames(*app, gl, limit);
        return {};
    }

    // A window larger than the renderer draws would show the interface across part of it only: a
    // script's "size" past the limit is refused, any other size is shrunk to it.
    tal::Result<void> fit_drawn_limit(const StartOptions& options, DrawnLimit limit) {
        if (options.size && options.size_from_script) {
            const int w = window_extent(options.size->first, default_width);
            const int h = window_extent(options.size->second, default_height);
            if (auto refused = script_size_not_drawn(w, h, limit)) return tal::other_error(std::move(*refused));
        }
        int window_w = 0, window_h = 0, pixels_w = 0, pixels_h = 0;
        SDL_GetWindowSize(m_window, &window_w, &window_h);
        SDL_GL_GetDrawableSize(m_window, &pixels_w, &pixels_h);
        if (window_w <= 0 || window_h <= 0 || (pixels_w <= limit.width && pixels_h <= limit.height)) return {};
        // The window's own coordinates may count fewer than its pixels (a display of 2 pixels a point).
        const double across = double(pixels_w) / window_w, down = double(pixels_h) / window_h;
        const int w = std::min(window_w, int(std::floor(limit.width / across)));
        const int h = std::min(window_h, int(std::floor(limit.height / down)));
        SDL_SetWindowSize(m_window, w, h);
        log_line(fmt::format("window size {}x{} pixels shrunk to {}x{}: the renderer draws at most {}x{} pixels",
                             pixels_w, pixels_h, int(w * across), int(h * down), limit.width, limit.height));
        return {};
    }

    // SDL with a real display, the window at its size with its icon.
    tal::Result<void> open_window(const StartOptions& options, bool es) {
        std::string title = app_title();
        std::string app_id = program_name();
        SDL_SetHint(SDL_HINT_APP_NAME, title.c_str());
        SDL_SetHint("SDL_VIDEO_X11_WMCLASS", app_id.c_str());
        SDL_SetHint("SDL_VIDEO_WAYLAND_WMCLASS", app_id.c_str());
        // Only a real display counts: the toolkit's off-screen driver would "open" a window nobody sees.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11,wayland", SDL_HINT_DEFAULT);
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return tal::other_error(sdl_error());
        m_sdl = true;

        if (es) {
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        } else {
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
        }
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

        int w = default_width, h = default_height;
        if (options.size) {
            w = window_extent(options.size->first, default_width);
            h = window_extent(options.size->second, default_height);
            std::optional<std::pair<int, int>> screen;
            SDL_Rect usable{};
            if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0)
                screen = std::pair{usable.w, usable.h};
            WindowPixels fitted = clamp_window_size(w, h, screen);
            if (fitted.clamped)
                log_line(
                    fmt::format("window size {}x{} asked, {}x{} used: a window is {}x{} to {}x{} and fits the screen",
                                w, h, fitted.width, fitted.height, min_window_width, min_window_height,
                                max_window_width, max_window_height));
            w = fitted.width;
            h = fitted.height;
        }
        m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!m_window) return tal::other_error(sdl_error());
        SDL_SetWindowMinimumSize(m_window, 640, 480);
        if (auto icon = decode_icon()) {
            SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon->pixels.data(), icon->width, icon->height,
                                                                      32, icon->width * 4, SDL_PIXELFORMAT_RGBA32);
            if (surface) {
                SDL_SetWindowIcon(m_window, surface);
                SDL_FreeSurface(surface);
            }
        }
        return {};
    }

    // The GL context with the calls the frame needs, the toolkit on it, and the jobs' wake call.
    tal::Result<GlCalls> start_gl(bool es) {
        m_gl = SDL_GL_CreateContext(m_window);
        if (!m_gl) return tal::other_error(sdl_error());
        SDL_GL_MakeCurrent(m_window, m_gl);
        SDL_GL_SetSwapInterval(1);

        GlCalls gl;
        gl.viewport = reinterpret_cast<decltype(gl.viewport)>(SDL_GL_GetProcAddress("glViewport"));
        gl.clear_color = reinterpret_cast<decltype(gl.clear_color)>(SDL_GL_GetProcAddress("glClearColor"));
        gl.clear = reinterpret_cast<decltype(gl.clear)>(SDL_GL_GetProcAddress("glClear"));
        gl.read_pixels = reinterpret_cast<decltype(gl.read_pixels)>(SDL_GL_GetProcAddress("glReadPixels"));
        gl.pixel_store = reinterpret_cast<decltype(gl.pixel_store)>(SDL_GL_GetProcAddress("glPixelStorei"));
        gl.get_integer = reinterpret_cast<decltype(gl.get_integer)>(SDL_GL_GetProcAddress("glGetIntegerv"));
        gl.get_string = reinterpret_cast<decltype(gl.get_string)>(SDL_GL_GetProcAddress("glGetString"));
        if (!gl.viewport || !gl.clear_color || !gl.clear || !gl.read_pixels || !gl.pixel_store || !gl.get_integer ||
            !gl.get_string)
            return tal::other_error("the OpenGL functions are missing");

        IMGUI_CHECKVERSION();
        m_imgui = ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;  // nothing is saved
        ImGui::GetIO().LogFilename = nullptr;
        if (!ImGui_ImplSDL2_InitForOpenGL(m_window, m_gl)) return tal::other_error("the window toolkit did not start");
        m_imgui_sdl = true;
        if (!ImGui_ImplOpenGL3_Init(es ? "#version 300 es" : "#version 150"))
            return tal::other_error("the OpenGL renderer did not start");
        m_imgui_gl = true;

        // Jobs wake the loop with an event of our own; once the window closes they no longer can.
        const Uint32 wake_event = SDL_RegisterEvents(1);
        m_waker = std::make_shared<Waker>([wake_event] {
            if (wake_event == Uint32(-1)) return;
            SDL_Event event{};
            event.type = wake_event;
            SDL_PushEvent(&event);
        });
        return gl;
    }

    // Frames until the window closes: each waits for input (or polls while frames settle), then
    // draws.
    void run_frames(App& app, const GlCalls& gl, DrawnLimit limit) {
        FrameLoop loop;
        loop.input.window.drawn_limit = limit;
        while (loop.running) {
            SDL_Event event;
            bool got;
            if (loop.input.repaint_at && *loop.input.repaint_at <= Clock::now()) {
                loop.input.repaint_at.reset();
                loop.frames_left = std::max(loop.frames_left, 1);
            }
            if (loop.frames_left > 0) {
                got = SDL_PollEvent(&event);
            } else if (loop.input.repaint_at) {
                auto wait = std::chrono::ceil<std::chrono::milliseconds>(*loop.input.repaint_at - Clock::now()).count();
                got = SDL_WaitEventTimeout(&event, int(std::clamp<long long>(wait, 1, 60000)));
            } else {
                got = SDL_WaitEvent(&event);
            }
            while (got) {
                handle(event, app, loop);
                got = SDL_PollEvent(&event);
            }
            if (!loop.running) break;
            if (loop.frames_left <= 0) continue;
            --loop.frames_left;
            draw_frame(app, gl, loop);
        }
    }

    void handle(SDL_Event& event, App& app, FrameLoop& loop) {
        if (loop.pump.filter(event, app, loop.input)) {
            to_toolkit(event);
        } else if (event.type == SDL_DROPFILE || event.type == SDL_DROPTEXT) {
            // A name dropped on a driven window goes nowhere, and the window owns its text.
            SDL_free(event.drop.file);
        }
        if (event.type == SDL_QUIT) loop.running = false;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE &&
            event.window.windowID == SDL_GetWindowID(m_window))
            loop.running = false;
        loop.frames_left = settle_frames;
    }

    void draw_frame(App& app, const GlCalls& gl, FrameLoop& loop) {
        FrameInput& input = loop.input;
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        loop.pump.place_pointer(ImGui::GetIO(), app);
        ImGui::NewFrame();
        input.window.picture = std::move(loop.picture_for_next);
        loop.picture_for_next.reset();
        update_frame(app, input);
        input.window.picture.reset();
        // A resize step asks for an inner size in points; the window's coordinates are pixels.
        if (auto size = std::exchange(input.inner_size, std::nullopt)) {
            SDL_SetWindowSize(m_window, int(std::lround(size->first * zoom_factor())),
                              int(std::lround(size->second * zoom_factor())));
            loop.frames_left = std::max(loop.frames_left, 1);
        }
        ImGui::Render();
        ImGuiIO& io = ImGui::GetIO();
        int frame_width = int(io.DisplaySize.x * io.DisplayFramebufferScale.x);
        int frame_height = int(io.DisplaySize.y * io.DisplayFramebufferScale.y);
        gl.viewport(0, 0, frame_width, frame_height);
        Palette p = make_palette(app.dark_theme);
        gl.clear_color(p.window.r / 255.0f, p.window.g / 255.0f, p.window.b / 255.0f, 1.0f);
        gl.clear(0x00004000);  // the colour buffer
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        if (input.window.picture_requested) {
            input.window.picture_requested = false;
            loop.picture_for_next = read_frame(gl, frame_width, frame_height);
            loop.frames_left = std::max(loop.frames_left, 1);
        }
        SDL_GL_SwapWindow(m_window);
        // The first frame copied the font atlas into a texture; the process's own copies of its
        // pixels (one byte and four bytes a pixel) are not read again, and the memory the
        // start-up used and freed goes back to the system.
        if (!loop.atlas_released) {
            ImGui::GetIO().Fonts->ClearTexData();
            tal::release_freed_memory();
            loop.atlas_released = true;
        }
        loop.pump.frame_done(app);
        for (SDL_Event& held : loop.pump.take_held_releases()) {
            to_toolkit(held);
            loop.frames_left = std::max(loop.frames_left, 1);
        }
        for (SDL_Event& waiting : loop.pump.take_waiting()) handle(waiting, app, loop);
        if (app.close_requested) loop.running = false;
    }

    void tear_down() {
        if (m_waker) m_waker->shut_down();
        if (m_imgui_gl) ImGui_ImplOpenGL3_Shutdown();
        if (m_imgui_sdl) ImGui_ImplSDL2_Shutdown();
        if (m_imgui) ImGui::DestroyContext(m_imgui);
        if (m_gl) SDL_GL_DeleteContext(m_gl);
        if (m_window) SDL_DestroyWindow(m_window);
        if (m_sdl) SDL_Quit();
    }

    bool m_sdl = false;
    std::shared_ptr<Waker> m_waker;
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_gl = nullptr;
    ImGuiContext* m_imgui = nullptr;
    bool m_imgui_sdl = false;
    bool m_imgui_gl = false;
};

}  // namespace

tal::Result<void> run_window(StartOptions options) {
    std::optional<std::string> environment;
    if (!options.renderer) {
        if (const char* env = std::getenv("TALVIO_RENDERER"); env && tal::text::is_valid_utf8(env)) environment = env;
    }
    std::string file_text = data_folder_usable() ? read_renderer_file(renderer_file_path()) : std::string();
    TryPlan plan = plan_renderers(options.renderer, environment, file_text);
    if (plan.reset_file && data_folder_usable()) reset_renderer_file(renderer_file_path());
    log_line(fmt::format("start {} {}; renderers to try: {}", app_title(), program_version,
                         join_renderer_names(plan.order)));

    tal::PyError last = tal::other_error("no renderer to try");
    for (Renderer renderer : plan.order) {
        set_current_renderer(renderer);
        tal::Result<void> outcome = [&] {
            Attempt attempt;
            return attempt.run(renderer, options);
        }();
        if (outcome) {
            log_line(fmt::format("closed normally (renderer {})", renderer_name(renderer)));
            return {};
        }
        log_line(fmt::format("renderer {} did not start: {}", renderer_name(renderer), outcome.error().message));
        last = outcome.error();
    }
    return last;
}

}  // namespace talvio
