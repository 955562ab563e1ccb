// The engine's generic figures of worked biology answers, asked for as the desktop asks after a
// solve (the answer cached), with the clock off so that the lists do not depend on machine speed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bio/lib.hpp"
#include "tal/engine/solve_json.hpp"
#include "tal/figures.hpp"
#include "tal/json.hpp"
#include "tal/num.hpp"

namespace {

// One figure record reduced to the four texts the checks look at. The strings are copies, so a
// list of them outlives the parsed JSON it was read from.
struct Figure {
    std::string kind;
    std::string title;
    std::string svg;
    std::string caption;
};

// Splices the parts together without any escaping. inputs must already be a JSON object, and extra
// must start with a comma because it lands just before the closing brace: R"(, "budget": 1)" gives
// {"key": "...", "inputs": {...}, "budget": 1}.
std::string request_text(const std::string& key, const std::string& inputs, const std::string& extra = "") {
    return R"({"key": ")" + key + R"(", "inputs": )" + inputs + extra + "}";
}

// The figures text for the request, right after a solve of it on this thread.
std::string figures_text(const std::string& key, const std::string& inputs, const std::string& extra = "") {
    bio::register_model();
    // The solve gets only key and inputs. The clock setting and extra go into the figures request
    // alone, so a budget under test does not limit this solve.
    EXPECT_TRUE(tal::solve_json(bio::model_entry(), request_text(key, inputs)).starts_with(R"({"outcome":"SOLVED")"));
    return tal::figures_for_request(bio::model_entry(), request_text(key, inputs, R"(, "clock": false)" + extra));
}

// The engine's figures of that text (slugs with "-live-"), in order.
std::vector<Figure> engine_figures(const std::string& text) {
    std::vector<Figure> figures;
    auto parsed = tal::json::parse(text);
    // EXPECT and not ASSERT, since ASSERT needs a function returning void. The check therefore
    // does not stop the function, and a failed parse has to leave through the return below.
    EXPECT_TRUE(parsed.ok() && parsed.value->is_array()) << text;
    if (!parsed.ok()) return figures;
    for (const tal::json::Value& record : parsed.value->items()) {
        // Other figures are dropped here, so f[0] and f.size() in the checks count the engine's
        // figures only.
        if (record.find("slug")->text().find("-live-") == std::string::npos) continue;
        figures.push_back(Figure{record.find("kind")->text(), record.find("title")->text(), record.find("svg")->text(),
                                 record.find("caption")->text()});
    }
    return figures;
}

size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    // Moves on by one character after a match, so overlapping matches count too: "aa" occurs twice
    // in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Solves the request and gives its value at four significant digits, for comparing with numbers in
// captions. A reply that does not parse or has no value gives an empty string.
std::string solved_value(const std::string& key, const std::string& inputs) {
    auto parsed = tal::json::parse(tal::solve_json(bio::model_entry(), request_text(key, inputs)));
    const tal::json::Value* value = parsed.ok() ? parsed.value->find("value") : nullptr;
    return value != nullptr ? tal::format_significant(4, std::stod(value->text())) : "";
}

// One request and the check of its figures. The check returns void so that ASSERT can be used in
// it; a failed ASSERT leaves only that check, and the loop goes on to the next case.
struct Case {
    const char* key;
    const char* inputs;
    std::function<void(const std::vector<Figure>&)> check;
};

TEST(EngineFiguresOfBiology, WorkedAnswers) {
    const std::vector<Case> cases = {
        {"bio_gc_content", R"({"seq": "ATGCGCGA"})",
         [](const std::vector<Figure>& f) {
             // The fraction and the count, both without a unit, share one axis.
             ASSERT_EQ(f.size(), 2u);
             EXPECT_EQ(f[0].kind, "series");
             EXPECT_EQ(f[0].title, "Fraction of G + C for growing prefixes of seq");
             // Five of the eight letters are G or C, and 5 / 8 = 0.625. The last prefix is the
             // whole input, so it must give the same fraction as the solve.
             EXPECT_EQ(f[0].caption,
                       "Fraction of G + C for the first 1, 2, ... letters of seq; the last point is your "
                       "full input (gc_fraction = 0.625). Your inputs: seq = ATGCGCGA.");
             EXPECT_EQ(f[1].kind, "bars");
             EXPECT_EQ(f[1].title, "The computed values side by side");
             EXPECT_EQ(f[1].caption,
                       "Every answer of one unit for your inputs: gc_fraction (fraction of G + C) = 0.625; gc_count "
                       "(number of G and C bases) = 5. Your inputs: seq = ATGCGCGA.");
         }},
        {"bio_protein_net_charge", R"({"seq": "INGAR", "pH": "7"})",
         [](const std::vector<Figure>& f) {
             ASSERT_FALSE(f.empty());
             EXPECT_EQ(f[0].kind, "curve");
             EXPECT_EQ(f[0].title, "Net charge as pH of the solution (0 to 14) varies");
             // The range reaches 5.25 to either side of the entered pH 7. The number of solutions
             // and the charge itself are left open by these checks.
             EXPECT_TRUE(f[0].caption.starts_with(
                 "Net charge as pH runs from 1.75 to 12.25, every other input as you entered it ("))
                 << f[0].caption;
             EXPECT_TRUE(has(f[0].caption, " solutions). Marked: your pH = 7 gives charge = ")) << f[0].caption;
         }},
        {"bio_shannon_diversity", R"({"counts": "[50, 30, 20]", "base": "2"})",
         [](const std::vector<Figure>& f) {
             // Found by title, so the place of the figure in the list does not matter. The pointer
             // refers into f and is valid only during this check.
             const Figure* bars = nullptr;
             for (const Figure& figure : f)
                 if (figure.title ==
                     "Shannon index H' in the stated base for each choice of logarithm base: e "
                     "(nats), 2 (bits) or 10")
                     bars = &figure;
             ASSERT_NE(bars, nullptr);
             std::string values;
             for (const char* base : {"e", "2", "10"}) {
                 if (!values.empty()) values += "; ";
                 // The expected numbers come from separate solves, one per base, so the caption
                 // must agree with the solver. For shares 0.5, 0.3 and 0.2 they are about 1.03
                 // (e), 1.485 (2) and 0.447 (10).
                 values += std::string(base) + ": " +
                           solved_value("bio_shannon_diversity",
                                        std::string(R"({"counts": "[50, 30, 20]", "base": ")") + base + "\"}");
             }
             EXPECT_TRUE(has(bars->caption, values)) << values << "\n" << bars->caption;
             // The closing quote makes the class match exactly, so "talp-b" does not also count
             // "talp-b4". One and two make the three bars, one for each base.
             EXPECT_EQ(count_of(bars->svg, "<rect class=\"talp-b\""), 1u);
             EXPECT_EQ(count_of(bars->svg, "<rect class=\"talp-b4\""), 2u);
         }},
        {"bio_hamming_distance", R"({"seq1": "GAGCCTACTAACGGGAT", "seq2": "CATCGTAATGACGGCCT"})",
         [](const std::vector<Figure>& f) {
             ASSERT_EQ(f.size(), 2u);
             EXPECT_EQ(f[0].kind, "series");
             EXPECT_EQ(count_of(f[0].svg, "<rect class=\"talp-hp\""), 10u);  // the diagonal of 10 x 10
             // With the 10 on the diagonal this accounts for all 100 cells.
             EXPECT_EQ(count_of(f[0].svg, "<rect class=\"talp-f\""), 90u);
             EXPECT_EQ(f[1].kind, "bars");
             EXPECT_EQ(f[1].title, "The computed values side by side");
         }},
        {"bio_reverse_complement", R"({"seq": "ATGCCGTA"})",
         [](const std::vector<Figure>& f) {
             ASSERT_EQ(f.size(), 1u);
             EXPECT_EQ(f[0].kind, "series");
             EXPECT_EQ(f[0].title, "How far each letter of seq moves");
             std::string shifts;
             // Shifts are counted forward through the 26 letters, wrapping at the end. ATGCCGTA
             // becomes TACGGCAT: A to T is 19, T to A is 26 - 19 = 7, G to C is 22 and C to G is
             // 4.
             for (const char* n : {"19", "7", "22", "4", "4", "22", "7", "19"}) shifts += std::string(">") + n + "<";
             std::string labels;
             const std::string open = "<text class=\"talp-bt\"";
             for (size_t at = f[0].svg.find(open); at != std::string::npos; at = f[0].svg.find(open, at + 1)) {
                 size_t start = f[0].svg.find('>', at);
                 // The + 1 keeps the "<" of the closing tag, so each label is read as ">19<". With
                 // both marks kept, neighbouring labels cannot run together into another number.
                 labels += f[0].svg.substr(start, f[0].svg.find("</text>", start) - start + 1);
             }
             EXPECT_EQ(labels, shifts);
         }},
        {"bio_restriction_sites", R"({"seq": "AAGAATTCTTGAATTCGGATCC", "enzyme": "EcoRI"})",
         [](const std::vector<Figure>& f) {
             bool found = false;
             // GAATTC starts at letters 3 and 11, counted from 1. EcoRI cuts after the G, so the
             // expected entries 4 and 12 are the first letters after each cut.
             for (const Figure& figure : f)
                 found |= has(figure.caption,
                              "Every entry of positions as computed for your inputs (2 entries: 4, 12).");
             EXPECT_TRUE(found);
         }},
        {"bio_amino_acid_composition", R"({"seq": "MAAAK"})",
         [](const std::vector<Figure>& f) {
             ASSERT_FALSE(f.empty());
             EXPECT_EQ(f[0].kind, "bars");
             // The class is left open here, without its closing quote, so bars of "talp-b" and
             // "talp-b4" both count. There are 20 although MAAAK has only three different amino
             // acids.
             EXPECT_EQ(count_of(f[0].svg, "<rect class=\"talp-b"), 20u);
         }},
        {"bio_cross_genotype_probability", R"({"parent1": "Aa", "parent2": "Aa", "offspring": "Aa"})",
         [](const std::vector<Figure>& f) {
             size_t punnett = 0;
             for (const Figure& figure : f) punnett += figure.kind == "punnett";
             EXPECT_EQ(punnett, 2u);
         }},
        {"bio_pedigree_inbreeding", R"({"pedigree": "P-S, Q-S, P-D, Q-D, S-X, D-X", "individual": "X"})",
         [](const std::vector<Figure>& f) {
             ASSERT_FALSE(f.empty());
             EXPECT_EQ(f[0].kind, "graph");
             // The nodes are P, Q, S, D and X, each counted once however many pairs name it; each
             // of the six pairs is an edge.
             EXPECT_EQ(f[0].title, "The network of pedigree (5 nodes, 6 edges)");
         }},
    };
    for (const Case& c : cases) {
        // Names the case in every failure message below, including those from inside its check.
        SCOPED_TRACE(c.key);
        std::string text = figures_text(c.key, c.inputs);
        EXPECT_EQ(figures_text(c.key, c.inputs), text);  // the same request, the same bytes
        std::vector<Figure> figures = engine_figures(text);
        for (const Figure& f : figures) {
            EXPECT_FALSE(has(f.svg, "NaN")) << f.title;
            // The quote ties the match to the end of an attribute value, such as "inf" or "-inf",
            // so that a word like "info" does not trip it.
            EXPECT_FALSE(has(f.svg, "inf\"")) << f.title;
        }
        c.check(figures);
    }
}

TEST(EngineFiguresOfBiology, BudgetOfTheRequest) {
    const char* inputs = R"({"seq": "ATGCGCGA"})";
    std::string plain = figures_text("bio_gc_content", inputs);
    // "budget" is a whole number; 1e3 is not one and counts as absent.
    EXPECT_EQ(figures_text("bio_gc_content", inputs, R"(, "budget": 1e3)"), plain);
    // The baseline is the one evaluation: no prefix can be solved, and the values side by side need none.
    std::vector<Figure> one = engine_figures(figures_text("bio_gc_content", inputs, R"(, "budget": 1)"));
    // The same input without a budget gives two figures, the series first. Here the series is
    // gone, so the bars move up to index 0.
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].title, "The computed values side by side");
}

}  // namespace
