/*
 * Uploads RGBA pixels to OpenGL and deletes the texture with its owner, calling OpenGL through
 * addresses looked up at run time. Creation and deletion share one table of calls, and an id of 0
 * marks a texture that was never uploaded.
 */
#include "window/texture.hpp"

#include <SDL.h>

namespace talvio {

namespace {

struct GlTextureCalls {
    void (*gen)(int, unsigned*) = nullptr;
    void (*del)(int, const unsigned*) = nullptr;
    void (*bind)(unsigned, unsigned) = nullptr;
    void (*param)(unsigned, unsigned, int) = nullptr;
    void (*image)(unsigned, int, int, int, int, int, unsigned, unsigned, const void*) = nullptr;
    void (*store)(unsigned, int) = nullptr;
};

// The context is checked on each call, before the static table is first filled, because the lookup
// needs a current one. The addresses are then looked up once and reused; a single missing call
// makes the result null.
const GlTextureCalls* gl_calls() {
    if (!SDL_GL_GetCurrentContext()) return nullptr;
    static GlTextureCalls calls = [] {
        GlTextureCalls c;
        c.gen = reinterpret_cast<decltype(c.gen)>(SDL_GL_GetProcAddress("glGenTextures"));
        c.del = reinterpret_cast<decltype(c.del)>(SDL_GL_GetProcAddress("glDeleteTextures"));
        c.bind = reinterpret_cast<decltype(c.bind)>(SDL_GL_GetProcAddress("glBindTexture"));
        c.param = reinterpret_cast<decltype(c.param)>(SDL_GL_GetProcAddress("glTexParameteri"));
        c.image = reinterpret_cast<decltype(c.image)>(SDL_GL_GetProcAddress("glTexImage2D"));
        c.store = reinterpret_cast<decltype(c.store)>(SDL_GL_GetProcAddress("glPixelStorei"));
        return c;
    }();
    if (!calls.gen || !calls.del || !calls.bind || !calls.param || !calls.image || !calls.store) return nullptr;
    return &calls;
}

// Values fixed by the OpenGL standard, written out so no OpenGL header is needed.
constexpr unsigned gl_texture_2d = 0x0DE1, gl_min_filter = 0x2801, gl_mag_filter = 0x2800, gl_linear = 0x2601,
                   gl_wrap_s = 0x2802, gl_wrap_t = 0x2803, gl_clamp_to_edge = 0x812F, gl_rgba = 0x1908,
                   gl_unsigned_byte = 0x1401, gl_unpack_alignment = 0x0CF5;

}  // namespace

// The delete is issued only while a context is current, so the last handle should go before the
// context does.
Texture::~Texture() {
    if (id == 0) return;
    if (const GlTextureCalls* gl = gl_calls()) gl->del(1, &id);
}

std::shared_ptr<Texture> load_raster_texture(const std::string& name, const FigureRaster& raster) {
    auto texture = std::make_shared<Texture>();
    texture->name = name;
    texture->width = raster.width;
    texture->height = raster.height;
    const GlTextureCalls* gl = gl_calls();
    // Fewer bytes than width x height x 4 would let the upload read past the buffer: 200 by 100
    // needs 80000. The caller still gets a non-null texture, with id 0.
    if (!gl || raster.pixels.size() < size_t(raster.width) * raster.height * 4) return texture;
    gl->gen(1, &texture->id);
    gl->bind(gl_texture_2d, texture->id);
    // OpenGL's default minifying filter expects mipmaps, and only level 0 is uploaded.
    gl->param(gl_texture_2d, gl_min_filter, int(gl_linear));
    gl->param(gl_texture_2d, gl_mag_filter, int(gl_linear));
    // Clamped edges: a scaled figure's border pixels do not bleed in from the opposite side.
    gl->param(gl_texture_2d, gl_wrap_s, int(gl_clamp_to_edge));
    gl->param(gl_texture_2d, gl_wrap_t, int(gl_clamp_to_edge));
    // Rows are tightly packed; a larger alignment left set elsewhere could make OpenGL skip bytes
    // between them.
    gl->store(gl_unpack_alignment, 1);
    gl->image(gl_texture_2d, 0, int(gl_rgba), int(raster.width), int(raster.height), 0, gl_rgba, gl_unsigned_byte,
              raster.pixels.data());
    return texture;
}

}  // namespace talvio
