#pragma once
// A small synthetic model for the figure tests: one native procedure whose compute entry spends a
// chosen number of runtime steps and answers chosen rows, a relation, and a model figure entry
// that the tests set per thread. Every document a test makes can be checked with render_svg.
#include <librsvg/rsvg.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine_fixtures.hpp"
#include "tal/figures.hpp"
#include "tal/py/value.hpp"

namespace figfix {

struct Demo {
    std::function<std::vector<tal::OutputRow>(const tal::TypedInputs&)> rows;  // empty: y = 2 x, z = 3 x
    uint64_t steps = 0;  // runtime steps each solve spends
    int calls = 0;
    std::function<std::vector<tal::FigureRecord>(tal::FigureContext&)> figures;
};
inline thread_local Demo t_demo;

inline tal::Model demo_model() {
    using fixtures::input;
    using fixtures::output;
    tal::Model model;
    fixtures::add_kinds(model);
    tal::Procedure p;
    p.key = "bio_demo";
    p.name = "Demo";
    p.primary = "y";
    p.native = true;
    p.inputs = {input("x", "number", "length", "distance"),       input("n", "integer", "number", "count", false),
                input("counts", "vector", "number", "counts", false), input("M", "matrix", "number", "weights", false),
                input("label", "text", "number", "label", false),    input("method", "choice", "number", "model", false),
                input("net", "edges", "number", "network", false)};
    p.inputs[0].min = tal::InputBound{0.0, "0"};
    p.inputs[5].choices = {"A", "B"};
    p.outputs = {output("y", "length", "the result"), output("z", "length", "a second result"),
                 output("note", "number", "")};
    model.procedures.push_back(p);

    tal::Relation r;
    r.key = "rel_speed";
    r.name = "speed";
    r.symbols = {tal::RelationSymbol{"v", std::nullopt, "plain", "positive", "speed", "speed"},
                 tal::RelationSymbol{"d", std::nullopt, "plain", "any", "length", "distance"}};
    model.relations.push_back(r);

    model.compute_entry = [](std::string_view, const tal::TypedInputs& inputs) -> tal::ProcedureOutcome {
        ++t_demo.calls;
        for (uint64_t i = 0; i < t_demo.steps; ++i)
            if (!tal::py::charge_unit()) return tal::ProcedureFailed{};
        if (t_demo.rows) return tal::ProcedureRows{t_demo.rows(inputs), 0.0};
        double x = 1.0;
        if (auto it = inputs.find("x"); it != inputs.end() && it->second.kind() == tal::TypedInput::Kind::Number)
            x = std::get<double>(it->second.value);
        return tal::ProcedureRows{{{"y", tal::json::Value::number(2 * x)},
                                   {"z", tal::json::Value::number(3 * x)},
                                   {"note", tal::json::Value::string("fine")}},
                                  0.0};
    };
    model.figure_entry = [](tal::FigureContext& context) -> std::vector<tal::FigureRecord> {
        if (t_demo.figures) return t_demo.figures(context);
        return {};
    };
    return model;
}

// Renders an SVG document from memory; gives the pixel size at zoom 2, or an error text.
struct Rendered {
    bool ok = false;
    std::string error;
    double width = 0;
    double height = 0;
};

inline Rendered render_svg(const std::string& svg) {
    Rendered out;
    GError* error = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
    if (handle == nullptr) {
        out.error = error ? error->message : "no handle";
        if (error) g_error_free(error);
        return out;
    }
    gdouble w = 0, h = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h)) {
        g_object_unref(handle);
        out.error = "no intrinsic size";
        return out;
    }
    out.width = 2 * w;
    out.height = 2 * h;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(out.width),
                                                          static_cast<int>(out.height));
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0, 0, out.width, out.height};
    out.ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
    if (!out.ok) {
        out.error = error ? error->message : "render failed";
        if (error) g_error_free(error);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return out;
}

}  // namespace figfix
