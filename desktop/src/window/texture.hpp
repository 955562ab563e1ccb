#pragma once
// texture: figure rasters as toolkit textures. A texture lives as long as its last handle; the
// frame loads a raster once, and drawing afterwards only uses the handle.
#include <memory>
#include <string>

#include <imgui.h>

#include "figures.hpp"

namespace talvio {

struct Texture {
    unsigned id = 0;  // the OpenGL texture; 0 without a drawing context
    std::string name;
    uint32_t width = 0, height = 0;
    ~Texture();
    ImTextureID imgui_id() const { return reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(id)); }
};

// Uploads straight-alpha RGBA pixels under a name; without a current OpenGL context (tests) the
// texture holds only its name and size.
std::shared_ptr<Texture> load_raster_texture(const std::string& name, const FigureRaster& raster);

}  // namespace talvio
