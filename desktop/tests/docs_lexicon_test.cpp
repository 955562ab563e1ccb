// The words the readers share (the lexicon), as the user documentation lists them: every list of the
// lexicon stands in docs/DESKTOP_AUTOMATION.md with its case rule and every one of its words, and
// the page lists no word the program does not read so.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "docs_pages.hpp"
#include "tal/lexicon.hpp"

namespace {

constexpr std::string_view heading = "Words the readers share";

std::string case_named(tal::lexicon::CaseRule rule) {
    return rule == tal::lexicon::CaseRule::AnyCase ? "any case" : "lower case, or a first capital";
}

// Each list as the page should show it: its case rule and its words, in order.
std::map<std::string, std::pair<std::string, std::vector<std::string>>> program_lists() {
    std::map<std::string, std::pair<std::string, std::vector<std::string>>> lists;
    for (const tal::lexicon::WordList* list : tal::lexicon::word_lists())
        lists[std::string(list->name())] = {case_named(list->rule()),
                                            std::vector<std::string>(tal::lexicon::listed_words(*list).begin(),
                                                                     tal::lexicon::listed_words(*list).end())};
    std::vector<std::string> question, sentence;
    for (const tal::Carrier& carrier : tal::value_carriers) {
        if (carrier.doors & static_cast<uint8_t>(tal::Door::Question)) question.emplace_back(carrier.text);
        if (carrier.doors & static_cast<uint8_t>(tal::Door::Planner)) sentence.emplace_back(carrier.text);
    }
    lists["carriers of a question"] = {"any case", question};
    lists["carriers of a sentence"] = {"any case", sentence};
    std::vector<std::string> magnitudes;
    for (const tal::MagnitudeWord& magnitude : tal::magnitude_words()) {
        magnitudes.emplace_back(magnitude.word);
        if (!magnitude.plural.empty()) magnitudes.emplace_back(magnitude.plural);
    }
    lists["magnitude words"] = {"any case", magnitudes};
    return lists;
}

TEST(DocsLexicon, ThePageListsEveryWordOfTheLexiconWithItsCaseRule) {
    const std::string page = test::read_file(test::docs_folder() / "DESKTOP_AUTOMATION.md");
    ASSERT_FALSE(page.empty());
    std::map<std::string, std::pair<std::string, std::vector<std::string>>> documented;
    for (const test::DocRow& row : test::table_rows(page))
        if (row.heading == heading && row.cells.size() == 3)
            documented[row.cells[0]] = {row.cells[1], test::codes_of(row.cells[2])};
    EXPECT_EQ(documented, program_lists());
}

// The page says which doors leave words without meaning to the sentence and which refuse them.
TEST(DocsLexicon, ThePageSaysWhichDoorsRefuseWhatASentenceLeaves) {
    const std::string page = test::read_file(test::docs_folder() / "DESKTOP_AUTOMATION.md");
    std::string section;
    for (const test::DocLine& line : test::body_lines(page))
        if (line.heading == heading) section += line.text + " ";
    EXPECT_NE(section.find("`solve` and the form hold the value alone and refuse them"), std::string::npos);
}

}  // namespace
