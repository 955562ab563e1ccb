// The region names of `screenshot`, `zoom` and `highlight`: the program's one table of them
// (region_names), the list in the user documentation (docs/DESKTOP_AUTOMATION.md) held to it, and
// the names the window records while a run walks its pages, each of which the table must hold.
#include <gtest/gtest.h>

#include <set>

#include "automation/targets.hpp"
#include "case_names.hpp"
#include "docs_pages.hpp"
#include "tal/json.hpp"

namespace {

namespace fs = std::filesystem;

TALVIO_PRINT_CASES_BY_NAME

constexpr std::string_view region_heading = "Regions of the window";

// The names in the first cell of each row under the region heading, in backticks, one or more a row.
std::vector<std::string> documented(std::string_view markdown) {
    std::vector<std::string> names;
    for (const test::DocRow& row : test::table_rows(markdown)) {
        if (row.heading != region_heading || row.cells.empty()) continue;
        for (std::string& name : test::codes_of(row.cells[0])) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> program_names() {
    std::vector<std::string> names(std::begin(talvio::region_names), std::end(talvio::region_names));
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DocsRegionList, ReadsTheNamesOfTheRegionRows) {
    const std::string page =
        "## Regions of the window\n\n| name | what |\n|---|---|\n"
        "| `answer` | the answer card |\n| `figure:<n>`, `figure_tab:<n>` | figure n |\n\n"
        "## Another\n\n| name | what |\n|---|---|\n| `elsewhere` | not a region |\n";
    EXPECT_EQ(documented(page), (std::vector<std::string>{"answer", "figure:<n>", "figure_tab:<n>"}));
    EXPECT_EQ(test::list_differences({"answer", "figure:<n>", "figures"}, documented(page)),
              (std::vector<std::string>{"missing from the page: figures", "not in the program: figure_tab:<n>"}));
}

TEST(DocsRegionList, ListsEveryRegionOfTheProgram) {
    const std::string page = test::read_file(test::docs_folder() / "DESKTOP_AUTOMATION.md");
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(test::joined(test::list_differences(program_names(), documented(page))), "");
}

struct ListedCase {
    std::string name;
    std::string recorded;
    bool listed;
};

class RegionNamesListed : public ::testing::TestWithParam<ListedCase> {};

TEST_P(RegionNamesListed, AsTheTableHoldsThem) {
    EXPECT_EQ(talvio::is_listed_region(GetParam().recorded), GetParam().listed);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RegionNamesListed,
    ::testing::Values(ListedCase{"fixed", "compute_button", true}, ListedCase{"fixed_longer", "compute_buttons", false},
                      ListedCase{"fixed_prefix", "compute", false}, ListedCase{"numbered", "figure:2", true},
                      ListedCase{"family_without_number", "figure:", false}, ListedCase{"symbol", "input:seq", true},
                      ListedCase{"capability", "capability:bio_ace", true},
                      ListedCase{"tab_listed", "tab:figures", true}, ListedCase{"tab_unlisted", "tab:other", false},
                      ListedCase{"placeholder_itself", "figure:<n>", true}, ListedCase{"unknown", "sidebar", false}),
    [](const auto& info) { return info.param.name; });

// A run through the window's pages: the model page, search results, a capability's page wide (each
// tab) and narrow, readings of a question read partly (inline and in a menu), a question no model reads, an
// enlarged figure and the About box. Every name any state report records must be the table's.
TEST(WindowRegions, AreAllListed) {
    if (!test::program_on_path("xvfb-run")) GTEST_SKIP() << "needs xvfb-run";
    const fs::path work = test::make_temp_dir("regions");
    ASSERT_FALSE(work.empty());
    std::ofstream(work / "walk.txt") << "state\n"
                                        "search gc\n"
                                        "open computational_biology/bio_gc_content\n"
                                        "tab explanation\n"
                                        "tab figures\n"
                                        "enlarge 1\n"
                                        "close\n"
                                        "about\n"
                                        "close\n"
                                        "ask diversity of a sample\n"
                                        "ask species richness\n"
                                        "ask how fast does a swallow fly\n"
                                        "resize 700x800\n"
                                        "open computational_biology/bio_gc_content\n";
    test::Run r = test::run_in(work, {"--control", "--out", "out", "--headless"}, test::base_env(work / "home"), work,
                               work / "walk.txt");
    EXPECT_EQ(r.status, 0) << r.err;
    std::set<std::string> seen;
    size_t reports = 0;
    for (const std::string& line : test::lines_of(r.out)) {
        auto parsed = tal::json::parse(line);
        ASSERT_TRUE(parsed.ok()) << line;
        const tal::json::Value* state = parsed.value->find("state");
        const tal::json::Value* rects = state ? state->find("rects") : nullptr;
        ASSERT_NE(rects, nullptr) << line;
        ++reports;
        for (const auto& [name, rect] : rects->members()) seen.insert(name);
    }
    EXPECT_EQ(reports, 14u) << r.out << r.err;
    for (const std::string& name : seen)
        EXPECT_TRUE(talvio::is_listed_region(name)) << name << " is not in region_names";
    // Each entry of the table is recorded somewhere on the walk, but the Find row: no capability of
    // this model has relations to find from.
    for (std::string_view listed : talvio::region_names) {
        if (listed == "find") continue;
        const std::string_view prefix = listed.substr(0, listed.find('<'));
        const bool recorded = std::any_of(seen.begin(), seen.end(), [&](const std::string& name) {
            return prefix.size() == listed.size() ? name == listed : name.starts_with(prefix);
        });
        EXPECT_TRUE(recorded) << listed << " was not recorded on the walk";
    }
    if (!HasFailure()) fs::remove_all(work);
}

}  // namespace
