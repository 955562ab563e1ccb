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
    uint64_t steps = 0;                                                        // runtime steps each solve spends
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
    p.inputs = {
        input("x", "number", "length", "distance", false),    input("n", "integer", "number", "count", false),
        input("counts", "vector", "number", "counts", false), input("M", "matrix", "number", "weights", false),
        input("label", "text", "number", "label", false),     input("method", "choice", "number", "model", false),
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

inline bool has(const std::string& svg, const std::string& part) { return svg.find(part) != std::string::npos; }
inline tal::json::Value parse_json(const char* text) { return *tal::json::parse(text).value; }

// A spec of a pack input, as the builder makes it for a procedure.
inline tal::InputSpec pack_spec(const char* symbol, const char* type, const char* unit = "") {
    tal::InputSpec s;
    s.symbol = symbol;
    s.type = type;
    s.unit = unit;
    s.pack_input = fixtures::input(symbol, type, "number", symbol);
    return s;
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
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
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

// The record contract, checked from outside on one record: its element id follows from its slug,
// the document's title and description are the record's, no clip placeholder is left, and the
// document renders at 1040 × 2H at zoom 2. Gives the first broken rule, or "".
inline std::string contract_fault(const tal::FigureRecord& record) {
    std::string id;
    size_t live = record.slug.rfind("-live-");
    if (live != std::string::npos) id = "talr-" + record.slug.substr(0, live) + "-" + record.slug.substr(live + 6);
    else id = "talm-" + record.slug;
    const std::string& svg = record.svg;
    std::string head = "<svg class=\"talp\" viewBox=\"0 0 520 ";
    if (svg.rfind(head, 0) != 0) return "root element";
    size_t h_end = svg.find('"', head.size());
    std::string h = svg.substr(head.size(), h_end - head.size());
    std::string root = head + h + "\" role=\"img\" aria-labelledby=\"" + id + "-t\" aria-describedby=\"" + id +
                       "-d\" xmlns=\"http://www.w3.org/2000/svg\" font-family=\"system-ui, sans-serif\" "
                       "font-size=\"12\" width=\"520\" height=\"" +
                       h + "\"><style>" + std::string(tal::figure_style_sheet()) + "</style><title id=\"" + id +
                       "-t\">" + tal::escape_markup(record.title) + "</title><desc id=\"" + id + "-d\">" +
                       tal::escape_markup(record.caption) + "</desc>";
    if (svg.rfind(root, 0) != 0) return "root, style sheet, title or description of " + id;
    if (svg.find("CLIPID") != std::string::npos) return "clip placeholder left";
    if (svg.size() < 6 || svg.substr(svg.size() - 6) != "</svg>") return "end";
    Rendered r = render_svg(svg);
    if (!r.ok) return "render: " + r.error;
    if (r.width != 1040 || r.height != 2 * std::stod(h)) return "rendered size";
    return "";
}

}  // namespace figfix
