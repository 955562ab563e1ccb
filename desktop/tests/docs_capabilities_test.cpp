// The capabilities of the user documentation (docs/CAPABILITIES.md) against the program's own: every
// capability id with its name, under the topic the navigation panel shows it in, in the navigation's
// order; then, for each capability, the question the ask box shows while it is open and the inputs
// its page shows (symbol, meaning, kind of value and every listed choice). A capability added,
// renamed or moved, or an input, meaning or choice changed, without its line fails here.
#include <gtest/gtest.h>

#include "app/operations.hpp"
#include "data/index.hpp"
#include "docs_pages.hpp"

namespace {

// "Topic | id | name" for each capability of the row, topics and capabilities in the index's order.
std::vector<std::string> indexed(const talvio::IndexModel& row) {
    std::vector<std::string> lines;
    for (const talvio::IndexTopic& topic : row.topics)
        for (const talvio::CapabilityTriple& cap : topic.caps)
            lines.push_back(topic.name + " | " + cap.id + " | " + cap.title);
    return lines;
}

// The same lines from the page: each row of an id and name table whose first cell holds an id in
// backticks.
std::vector<std::string> documented(std::string_view markdown) {
    std::vector<std::string> lines;
    for (const test::DocRow& row : test::table_rows(markdown)) {
        if (row.columns != std::vector<std::string>{"id", "name"}) continue;
        const std::string id = row.cells.empty() ? std::string() : test::code_of(row.cells[0]);
        if (id.empty()) continue;
        lines.push_back(row.heading + " | " + id + " | " + (row.cells.size() > 1 ? row.cells[1] : std::string()));
    }
    return lines;
}

// What the window shows of one open capability: its page's name and inputs, and the ask box's example.
struct Shown {
    std::string id;
    std::string name;
    std::string question;
    std::vector<talvio::FormInput> inputs;
};

std::vector<Shown> shown_by_the_window(const talvio::IndexModel& row) {
    std::vector<Shown> out;
    for (const talvio::IndexTopic& topic : row.topics)
        for (const talvio::CapabilityTriple& cap : topic.caps) {
            talvio::App app;
            talvio::open_capability(app, row.id, cap.id, false);
            const talvio::CapabilityPage* page = app.page();
            if (!page) {
                out.push_back(Shown{cap.id, "(does not open)", "", {}});
                continue;
            }
            out.push_back(Shown{cap.id, page->name, talvio::ask_box_hint(app), page->data.inputs});
        }
    return out;
}

// The page's words for the kind of value an input takes; a kind it has no words for stays as the
// program names it, so that a new kind shows in the differences.
std::string value_words(std::string_view type) {
    static constexpr std::pair<std::string_view, std::string_view> words[] = {
        {"number", "number"},
        {"integer", "whole number"},
        {"vector", "list of numbers"},
        {"matrix", "matrix, a list of rows"},
        {"text", "text"},
        {"edges", "parent-child pairs"},
        {"choice", "one of"},
    };
    for (const auto& [kind, text] : words)
        if (kind == type) return std::string(text);
    return std::string(type);
}

// "id | name | asked as: question" for each capability, then "id | symbol | meaning | kind" for each
// input and "id | symbol = choice" for each of its listed choices.
std::vector<std::string> described(const std::vector<Shown>& capabilities) {
    std::vector<std::string> questions, inputs;
    for (const Shown& cap : capabilities) {
        questions.push_back(cap.id + " | " + cap.name + " | asked as: " + cap.question);
        for (const talvio::FormInput& in : cap.inputs) {
            inputs.push_back(cap.id + " | " + in.symbol + " | " + in.label + " | " + value_words(in.type));
            for (const std::string& choice : in.choices) inputs.push_back(cap.id + " | " + in.symbol + " = " + choice);
        }
    }
    questions.insert(questions.end(), inputs.begin(), inputs.end());
    return questions;
}

// The same lines from the page: under each heading "`id`: name", its line "Question: `...`" and the
// rows of its symbol, meaning and value table, the choices of a value in backticks.
std::vector<std::string> described(std::string_view markdown) {
    auto id_and_name = [](std::string_view heading) {
        const size_t close = heading.find('`', heading.find('`') + 1);
        const size_t colon = close == heading.npos ? close : heading.find(':', close);
        const std::string_view name = colon == heading.npos ? "" : tal::text::trim(heading.substr(colon + 1));
        return test::code_of(heading) + " | " + std::string(name);
    };
    std::vector<std::string> questions, inputs;
    for (const test::DocLine& line : test::body_lines(markdown))
        if (line.text.starts_with("Question:"))
            questions.push_back(id_and_name(line.heading) + " | asked as: " + test::code_of(line.text));
    for (const test::DocRow& row : test::table_rows(markdown)) {
        if (row.columns != std::vector<std::string>{"symbol", "meaning", "value"} || row.cells.size() != 3) continue;
        const std::string id = test::code_of(row.heading);
        const std::string symbol = test::code_of(row.cells[0]);
        const std::string_view value = row.cells[2];
        inputs.push_back(id + " | " + symbol + " | " + row.cells[1] + " | " +
                         std::string(tal::text::trim(value.substr(0, value.find('`')))));
        for (const std::string& choice : test::codes_of(value)) inputs.push_back(id + " | " + symbol + " = " + choice);
    }
    questions.insert(questions.end(), inputs.begin(), inputs.end());
    return questions;
}

TEST(DocsCapabilityList, NamesEachLineThatDiffers) {
    const talvio::IndexModel row{"m",
                                 "M",
                                 "",
                                 "",
                                 "",
                                 {{"Ecology", {{"bio_ace", "ACE", "procedure"}, {"bio_chao1", "Chao1", "procedure"}}},
                                  {"Sequences", {{"bio_gc_content", "GC content", "procedure"}}}}};
    const std::string page =
        "# Capabilities\n\n## Ecology\n\n| id | name |\n|---|---|\n| `bio_ace` | ACE |\n| `bio_chao1` | Chao 1 |\n\n"
        "```json\n| `bio_fenced` | not a row |\n```\n\n### `bio_ace`: ACE\n\n| symbol | meaning | value |\n"
        "|---|---|---|\n| `counts` | counts | list of numbers |\n\n## Sequences\n\n| id | name |\n|---|---|\n";
    EXPECT_EQ(test::list_differences(indexed(row), documented(page)),
              (std::vector<std::string>{"missing from the page: Ecology | bio_chao1 | Chao1",
                                        "missing from the page: Sequences | bio_gc_content | GC content",
                                        "not in the program: Ecology | bio_chao1 | Chao 1"}));
    const std::string swapped =
        "## Ecology\n\n| id | name |\n|---|---|\n| `bio_chao1` | Chao1 |\n| `bio_ace` | ACE |\n"
        "## Sequences\n\n| id | name |\n|---|---|\n| `bio_gc_content` | GC content |\n";
    EXPECT_EQ(test::list_differences(indexed(row), documented(swapped)),
              std::vector<std::string>{"the page lists them in another order"});
}

talvio::FormInput input(std::string symbol, std::string meaning, std::string type,
                        std::vector<std::string> choices = {}) {
    talvio::FormInput in;
    in.symbol = std::move(symbol);
    in.label = std::move(meaning);
    in.type = std::move(type);
    in.choices = std::move(choices);
    return in;
}

TEST(DocsCapabilityList, NamesEachQuestionInputAndChoiceThatDiffers) {
    const std::vector<Shown> program{
        {"bio_shannon_diversity",
         "Shannon diversity index",
         "Shannon diversity: counts = [10, 10], base = e",
         {input("counts", "individuals of each species", "vector"),
          input("base", "logarithm base", "choice", {"e", "2", "10"})}},
        {"bio_gc_content", "GC content", "GC content: seq = ATGC", {input("seq", "sequence", "text")}}};
    const std::string whole =
        "## Ecology\n\n| id | name |\n|---|---|\n| `bio_shannon_diversity` | Shannon diversity index |\n\n"
        "### `bio_shannon_diversity`: Shannon diversity index\n\n"
        "Question: `Shannon diversity: counts = [10, 10], base = e`\n\n"
        "| symbol | meaning | value |\n|---|---|---|\n| `counts` | individuals of each species | list of numbers |\n"
        "| `base` | logarithm base | one of `e`, `2`, `10` |\n\n"
        "## Sequences\n\n### `bio_gc_content`: GC content\n\nQuestion: `GC content: seq = ATGC`\n\n"
        "| symbol | meaning | value |\n|---|---|---|\n| `seq` | sequence | text |\n";
    EXPECT_EQ(test::list_differences(described(program), described(whole)), std::vector<std::string>{});

    // A choice, an input and a question left out, a kind of value worded wrongly.
    const std::string lacking =
        "### `bio_shannon_diversity`: Shannon diversity index\n\n"
        "Question: `Shannon diversity: counts = [10, 10], base = e`\n\n"
        "| symbol | meaning | value |\n|---|---|---|\n| `counts` | individuals of each species | list |\n"
        "| `base` | logarithm base | one of `e`, `10` |\n\n"
        "### `bio_gc_content`: GC content\n\nThe question is not given.\n";
    EXPECT_EQ(
        test::list_differences(described(program), described(lacking)),
        (std::vector<std::string>{
            "missing from the page: bio_gc_content | GC content | asked as: GC content: seq = ATGC",
            "missing from the page: bio_shannon_diversity | counts | individuals of each species | list of numbers",
            "missing from the page: bio_shannon_diversity | base = 2",
            "missing from the page: bio_gc_content | seq | sequence | text",
            "not in the program: bio_shannon_diversity | counts | individuals of each species | list"}));
}

TEST(DocsCapabilityList, ListsEveryCapabilityOfTheIndex) {
    const talvio::IndexModel* row = talvio::find_index_model(talvio::load_model_index(), "computational_biology");
    ASSERT_NE(row, nullptr);
    const std::vector<std::string> program = indexed(*row);
    ASSERT_FALSE(program.empty());
    const std::string page = test::read_file(test::docs_folder() / "CAPABILITIES.md");
    ASSERT_FALSE(page.empty()) << test::docs_folder() / "CAPABILITIES.md";
    EXPECT_EQ(test::joined(test::list_differences(program, documented(page))), "");
}

TEST(DocsCapabilityList, GivesEachCapabilitysQuestionAndInputsAsTheWindowShowsThem) {
    const talvio::IndexModel* row = talvio::find_index_model(talvio::load_model_index(), "computational_biology");
    ASSERT_NE(row, nullptr);
    const std::string page = test::read_file(test::docs_folder() / "CAPABILITIES.md");
    ASSERT_FALSE(page.empty()) << test::docs_folder() / "CAPABILITIES.md";
    EXPECT_EQ(test::joined(test::list_differences(described(shown_by_the_window(*row)), described(page))), "");
}

}  // namespace
