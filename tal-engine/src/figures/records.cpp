/*
 * Packs drawings into figure records and holds two small helpers, one that spaces sample values
 * and one that estimates text width. push_figure appends a drawing to a shared list under a
 * running number, while make_model_figure returns a single record named after the context's key
 * and the kind. Both finish the caption first, because the same text goes into the SVG document
 * and into the record.
 */
#include "tal/figures/records.hpp"

#include <fmt/format.h>

#include <cmath>

#include "tal/figures/document.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"
#include "tal/units.hpp"

namespace tal {

std::string slug_key(std::string_view key) { return replace_all(key, "_", "-"); }

void push_figure(std::string_view extra, std::string_view slug, std::vector<FigureRecord>& list, std::string_view kind,
                 std::optional<DrawnFigure> drawn) {
    // An absent drawing or a full list leaves the list untouched, so a drawing function's optional
    // result can be passed straight in, and a skipped drawing uses up no number.
    if (!drawn || list.size() >= max_engine_figures) return;
    size_t n = list.size() + 1;
    std::string caption = drawn->caption + std::string(extra);
    std::string id = fmt::format("talr-{}-{}", slug, n);
    FigureRecord record;
    record.slug = fmt::format("{}-live-{}", slug, n);
    record.kind = std::string(kind);
    // The SVG reads the title and the caption, so it has to be built before both are moved into
    // the record.
    record.svg = svg_document(id, drawn->title, caption, engine_figure_height, drawn->body);
    record.title = std::move(drawn->title);
    record.caption = std::move(caption);
    list.push_back(std::move(record));
}

FigureRecord make_model_figure(const FigureContext& context, std::string_view kind, std::string_view title,
                               double height, std::string_view caption, std::string_view body) {
    std::string key = slug_key(context.key);
    std::string text(caption);
    const SolveOutcome& answer = context.answer;
    const std::optional<std::string>& name = answer.solved_for ? answer.solved_for : answer.target;
    if (answer.value && std::isfinite(*answer.value) && name) {
        std::string value_text = format_significant(4, *answer.value);
        if (text.find(value_text) == std::string::npos) {
            bool with_unit = answer.unit && !answer.unit->empty() && *answer.unit != "1";
            text += fmt::format(" In SI units: {} = {}{}.", *name, value_text, with_unit ? " " + *answer.unit : "");
        }
    }
    text += describe_inputs(context.inputs);
    std::string id = fmt::format("talm-{}-{}", key, kind);
    FigureRecord record;
    record.slug = fmt::format("{}-{}", key, kind);
    record.kind = std::string(kind);
    record.title = std::string(title);
    record.svg = svg_document(id, title, text, height, body);
    record.caption = std::move(text);
    return record;
}

std::vector<double> sweep_values(size_t n, bool geometric, double a, double b) {
    std::vector<double> values;
    if (n == 0) return values;
    if (n == 1) return {a};  // one value has no spacing: t would divide by zero
    values.reserve(n);
    // Geometric spacing needs both ends above zero; otherwise the steps are even. For n = 3 from 1
    // to 100 the ratio form gives 1, 10, 100 and the even form 1, 50.5, 100.
    bool ratio = geometric && a > 0 && b > 0;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / static_cast<double>(n - 1);
        values.push_back(ratio ? a * std::pow(b / a, t) : t * (b - a) + a);
    }
    return values;
}

double text_width(std::string_view text) { return static_cast<double>(text::char_count(text)) * 7.9; }

}  // namespace tal
