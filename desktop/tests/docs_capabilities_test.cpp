// The capability list of the user documentation (docs/CAPABILITIES.md) against the program's own
// index of models: every capability id with its name, under the topic the navigation panel shows it
// in, in the navigation's order. A capability added, renamed or moved without its line fails here.
#include <gtest/gtest.h>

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

// The same lines from the page: each table row whose first cell holds an id in backticks.
std::vector<std::string> documented(std::string_view markdown) {
    std::vector<std::string> lines;
    for (const test::DocRow& row : test::table_rows(markdown)) {
        const std::string id = row.cells.empty() ? std::string() : test::code_of(row.cells[0]);
        if (id.empty()) continue;
        lines.push_back(row.heading + " | " + id + " | " + (row.cells.size() > 1 ? row.cells[1] : std::string()));
    }
    return lines;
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
        "```json\n| `bio_fenced` | not a row |\n```\n\n## Sequences\n\n| id | name |\n|---|---|\n";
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

TEST(DocsCapabilityList, ListsEveryCapabilityOfTheIndex) {
    const talvio::IndexModel* row = talvio::find_index_model(talvio::load_model_index(), "computational_biology");
    ASSERT_NE(row, nullptr);
    const std::vector<std::string> program = indexed(*row);
    ASSERT_FALSE(program.empty());
    const std::string page = test::read_file(test::docs_folder() / "CAPABILITIES.md");
    ASSERT_FALSE(page.empty()) << test::docs_folder() / "CAPABILITIES.md";
    EXPECT_EQ(test::joined(test::list_differences(program, documented(page))), "");
}

}  // namespace
