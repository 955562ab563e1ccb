// Sweep figures of worked biology answers read from their drawn SVG: a quantity that takes whole
// numbers only (a count in a list) is sampled at whole numbers, and the answered points of every
// sweep join into one line instead of standing alone between refused fractions.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "bio/lib.hpp"
#include "tal/engine/solve_json.hpp"
#include "tal/figures.hpp"
#include "tal/json.hpp"

namespace {

struct SweepFigure {
    std::string slug;
    std::string caption;
    std::string svg;
};

std::string request_text(const std::string& key, const std::string& inputs, const std::string& extra = "") {
    return R"({"key": ")" + key + R"(", "inputs": )" + inputs + extra + "}";
}

// The curve and sensitivity figures of the request, asked for as the desktop asks after a solve.
std::vector<SweepFigure> sweep_figures(const std::string& key, const std::string& inputs) {
    bio::register_model();
    tal::solve_json(bio::model_entry(), request_text(key, inputs));
    auto parsed = tal::json::parse(
        tal::figures_for_request(bio::model_entry(), request_text(key, inputs, R"(, "clock": false)")));
    std::vector<SweepFigure> figures;
    if (!parsed.ok() || !parsed.value->is_array()) return figures;
    for (const tal::json::Value& record : parsed.value->items()) {
        const std::string& kind = record.find("kind")->text();
        if (kind != "curve" && kind != "sensitivity") continue;
        figures.push_back({record.find("slug")->text(), record.find("caption")->text(), record.find("svg")->text()});
    }
    return figures;
}

// The pen moves of each drawn series: M starts a piece of line, L continues it.
struct Pen {
    char move;
    double x;
};

std::vector<std::vector<Pen>> series_paths(const std::string& svg) {
    static const std::regex path("<path class=\"talp-c\\d?\" d=\"([^\"]*)\"");
    static const std::regex point("([ML])(-?[0-9.]+),(-?[0-9.]+)");
    std::vector<std::vector<Pen>> paths;
    for (std::sregex_iterator it(svg.begin(), svg.end(), path), end; it != end; ++it) {
        const std::string d = (*it)[1].str();
        std::vector<Pen> pens;
        for (std::sregex_iterator p(d.begin(), d.end(), point); p != end; ++p)
            pens.push_back({(*p)[1].str()[0], std::stod((*p)[2].str())});
        paths.push_back(std::move(pens));
    }
    return paths;
}

// The data value at a pixel across, from the first two x-axis tick labels.
std::optional<double> data_x(const std::string& svg, double px) {
    static const std::regex tick("<text class=\"talp-t\" x=\"([-0-9.]+)\" y=\"[-0-9.]+\" text-anchor=\"middle\">([^<]*)<");
    std::vector<std::pair<double, double>> ticks;
    for (std::sregex_iterator it(svg.begin(), svg.end(), tick), end; it != end && ticks.size() < 2; ++it) {
        char* stop = nullptr;
        const std::string label = (*it)[2].str();
        double value = std::strtod(label.c_str(), &stop);
        if (stop != label.c_str() + label.size()) continue;
        ticks.emplace_back(std::stod((*it)[1].str()), value);
    }
    if (ticks.size() < 2 || ticks[0].first == ticks[1].first) return std::nullopt;
    double per_pixel = (ticks[1].second - ticks[0].second) / (ticks[1].first - ticks[0].first);
    return ticks[0].second + (px - ticks[0].first) * per_pixel;
}

bool joined(const std::vector<Pen>& pens) {
    if (pens.size() < 2) return false;
    for (size_t i = 1; i < pens.size(); ++i)
        if (pens[i].move != 'L') return false;
    return true;
}

struct Row {
    const char* key;
    const char* inputs;
    const char* slug;
    bool whole;           // the varied quantity takes whole numbers only
    size_t least_points;  // answered points the line joins at least
};

TEST(SweepLines, WholeNumberQuantitiesAreSampledAtWholeNumbersAndJoined) {
    const std::vector<Row> rows = {
        {"bio_rarefaction", R"({"counts": [2, 1, 1], "n": 2})", "bio-rarefaction-live-2", true, 7},
        {"bio_shannon_diversity", R"({"counts": [10, 10, 10, 10], "base": "e"})", "bio-shannon-diversity-live-1", true,
         31},
        // Strays: other counts, a larger count, and a list that is not named counts.
        {"bio_rarefaction", R"({"counts": [10, 5, 1], "n": 16})", "bio-rarefaction-live-2", true, 11},
        {"bio_simpson_diversity", R"({"counts": [3, 2, 1], "estimator": "finite"})", "bio-simpson-diversity-live-1",
         true, 8},
        {"bio_ne_fluctuating_size", R"({"sizes": [20, 20]})", "bio-ne-fluctuating-size-live-1", true, 40},
        {"bio_schumacher_eschmeyer", R"({"C": [10, 10, 10], "R": [0, 2, 3], "M": [0, 10, 18]})",
         "bio-schumacher-eschmeyer-live-1", true, 8},
        // A list of whole numbers that takes fractions keeps its sweep at fractions.
        {"bio_species_area", R"({"A": [1, 10, 100, 1000], "S": [10, 20, 40, 80]})", "bio-species-area-live-1", false,
         41},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.key) + " " + row.slug);
        std::optional<SweepFigure> figure;
        for (SweepFigure& f : sweep_figures(row.key, row.inputs))
            if (f.slug == row.slug) figure = std::move(f);
        ASSERT_TRUE(figure.has_value());
        std::vector<std::vector<Pen>> paths = series_paths(figure->svg);
        ASSERT_FALSE(paths.empty());
        const std::vector<Pen>& line = paths.front();
        EXPECT_TRUE(joined(line)) << figure->svg;
        EXPECT_GE(line.size(), row.least_points);
        size_t fractional = 0;
        for (const Pen& pen : line) {
            std::optional<double> x = data_x(figure->svg, pen.x);
            ASSERT_TRUE(x.has_value());
            fractional += std::fabs(*x - std::round(*x)) > 0.05;
        }
        if (row.whole) {
            EXPECT_EQ(fractional, 0u);
            EXPECT_EQ(figure->caption.find("admit no answer"), std::string::npos) << figure->caption;
        } else {
            EXPECT_GT(fractional, 0u);
        }
    }
}

// Over every documented question the model answers: no sweep leaves its answered points as lone dots.
TEST(SweepLines, EveryDocumentedSweepIsOneLine) {
    bio::register_model();
    size_t sweeps = 0;
    for (const tal::json::Value& form : bio::model_entry().forms) {
        const tal::json::Value* outcome = form.find("outcome");
        const tal::json::Value* key = form.find("key");
        const tal::json::Value* inputs = form.find("inputs");
        if (outcome == nullptr || outcome->text() != "SOLVED" || key == nullptr || inputs == nullptr) continue;
        for (const SweepFigure& f : sweep_figures(key->text(), tal::json::write(*inputs))) {
            ++sweeps;
            for (const std::vector<Pen>& line : series_paths(f.svg))
                EXPECT_TRUE(joined(line)) << f.slug << " of " << tal::json::write(*inputs);
        }
    }
    EXPECT_GT(sweeps, 0u);
}

}  // namespace
