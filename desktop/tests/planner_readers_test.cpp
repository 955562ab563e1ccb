// Phrase readers tried one at a time: the clauses each leaves to later readers, the open reader over a
// stand-in search, the figure titles brought up to date once per planned change, and the question test.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "case_names.hpp"
#include "intent/choose.hpp"
#include "intent/compute_reset.hpp"
#include "intent/figure.hpp"
#include "intent/interface.hpp"
#include "intent/open.hpp"
#include "intent/plan.hpp"
#include "intent/page_moves.hpp"
#include "intent/question_shape.hpp"
#include "intent/words.hpp"

namespace {

// Calls the phrase readers directly, mostly with a PlannerView filled in by hand, and compares
// what each makes of a clause. An outcome is a plan piece, an error message or NotRead; described
// turns it into one line of text so that actions and spoken words can be compared together. The
// open reader gets its hits from StandIn, and the figure tests pass an answer source that can
// count its calls, because titles are to be computed again only after a change. A few tests use
// the live model instead, and one sends a whole sentence through plan_sentence.
TALVIO_PRINT_CASES_BY_NAME

namespace intent = talvio::intent;
using intent::ClauseOutcome;
using intent::PlannerView;
using intent::Word;

std::vector<Word> words(std::string_view sentence) { return intent::sentence_words(sentence); }

// NotRead means the reader makes no claim on the clause. An error message is a different outcome:
// the reader took the clause and refused it.
bool not_read(const ClauseOutcome& outcome) { return std::holds_alternative<intent::NotRead>(outcome); }

// Several actions are joined with " | " and spoken text follows " say: ". The message and NotRead
// are ruled out first, because std::get throws when the outcome holds no PlanPiece.
std::string described(const ClauseOutcome& outcome) {
    if (const auto* message = std::get_if<std::string>(&outcome)) return "error: " + *message;
    if (not_read(outcome)) return "not read";
    const auto& piece = std::get<intent::PlanPiece>(outcome);
    std::string text;
    for (const talvio::Action& action : piece.actions)
        text += (text.empty() ? "" : " | ") + talvio::describe_action(action);
    if (piece.say) text += " say: " + *piece.say;
    return text;
}

// The titles count as up to date in this view. A test that wants them computed again has to set
// answer_pending or apply a change first.
PlannerView page_with_figures(std::vector<std::string> titles) {
    PlannerView view;
    view.view = "capability";
    view.open_capability = "computational_biology/bio_gc_content";
    view.figure_titles = std::move(titles);
    return view;
}

// The clauses come close to what each reader takes and differ in one point: another object
// ("enlarge the window"), a number too many ("1600 by 1000 by 2"), or two opposite requests at
// once ("show or hide the menu"). A reader that grew too greedy would take them from the reader
// they belong to.
TEST(LaterReaders, ClausesLeftToOthers) {
    PlannerView page = page_with_figures({"GC content"});
    PlannerView home;
    home.view = "model";
    EXPECT_TRUE(not_read(intent::plan_figure_request(words("make the text bigger"), page)));
    EXPECT_TRUE(not_read(intent::plan_figure_request(words("enlarge the window"), page)));
    // The same words enlarge a figure on a capability page, as the next test shows; this view has
    // no figures to zoom.
    EXPECT_TRUE(not_read(intent::plan_figure_request(words("zoom in"), home)));
    EXPECT_TRUE(not_read(intent::plan_figure_request(words("next result"), page)));
    EXPECT_TRUE(not_read(intent::plan_figure_request(words("go back to the home page"), page)));
    EXPECT_TRUE(not_read(intent::plan_resize(words("resize the window to 1600 by 1000 by 2"))));
    // A wait reads its number and leaves a word that is no unit of time unread.
    const auto volts = words("wait 3 volts");
    const intent::ClauseOutcome waited = intent::plan_wait(volts);
    // Two outcomes are accepted: the reader leaves the clause alone, or it takes "wait 3" and does
    // not mark "volts" as read. The order of the two checks matters, since std::get may run only
    // once NotRead is ruled out.
    EXPECT_TRUE(not_read(waited) || !intent::every_word_read(volts, std::get<intent::PlanPiece>(waited).read));
    EXPECT_TRUE(not_read(intent::plan_compute_or_reset(words("reset to defaults"), "capability")));
    EXPECT_TRUE(not_read(intent::plan_tab_request(words("show the graphs now"), page)));
    EXPECT_TRUE(not_read(intent::plan_search(words("find GC content"))));
    EXPECT_TRUE(not_read(intent::plan_choose(words("the third result"), page)));
    EXPECT_TRUE(not_read(intent::plan_navigation(words("show or hide the menu"))));
    EXPECT_TRUE(not_read(intent::plan_navigation(words("menu"))));
    EXPECT_TRUE(not_read(intent::plan_theme(words("black on white"))));
    EXPECT_TRUE(not_read(intent::plan_theme(words("change the figure colour"))));
    EXPECT_TRUE(not_read(intent::plan_home(words("start"))));
}

// "it" means the current figure when there is one, here 2, and otherwise the first.
TEST(FigureRequests, ZoomWithAPointingWordTakesTheDefaultFigure) {
    PlannerView view = page_with_figures({"a", "b"});
    view.current_figure = 2;
    EXPECT_EQ(described(intent::plan_figure_request(words("make it bigger"), view)), "enlarge 2");
    // The reader also writes its result into the view it is given, so a later clause planned on
    // the same view sees figure 2 as enlarged.
    EXPECT_EQ(view.enlarged_figure, 2u);
    // A fresh view drops the current and enlarged figure left from the first request; otherwise
    // "zoom in" would not show the default.
    view = page_with_figures({"a", "b"});
    EXPECT_EQ(described(intent::plan_figure_request(words("zoom in"), view)), "enlarge 1");
}

// The same clause is tried before and after find_offered is set, so the flag alone makes the
// difference. Even with it, the reader needs the name of a field: "find 5" and a bare "find" are
// left unread.
TEST(SolveFor, OnlyWhenTheFormOffersFind) {
    PlannerView view;
    view.view = "capability";
    view.fields = {intent::ViewField{"Km", "Michaelis constant (concentration)", "2", "", "number", {}, false}};
    EXPECT_TRUE(not_read(intent::plan_solve_for(words("solve for Km"), view)));
    view.find_offered = true;
    EXPECT_EQ(described(intent::plan_solve_for(words("solve for Km"), view)), "find Km");
    EXPECT_TRUE(not_read(intent::plan_solve_for(words("find 5"), view)));
    EXPECT_TRUE(not_read(intent::plan_solve_for(words("compute x = 3"), view)));
    EXPECT_TRUE(not_read(intent::plan_solve_for(words("find"), view)));
}

// A search that answers fixed hits, and capabilities whose inputs are listed by key.
struct StandIn {
    // Given back in this order for whatever is searched, so a test decides the ranking and the
    // scores itself.
    std::vector<talvio::SearchHit> hits;
    // Keyed by the key of the hit, without the model's name in front.
    std::map<std::string, std::vector<std::string>> inputs;
    // Both functions hold a pointer to this object, so it must live until the reader has returned.
    // The tests keep it in a local variable for that reason.
    intent::OpenServices services() const {
        return {[this](std::string_view, size_t) {
                    return hits;
                },
                [this](const talvio::SearchHit& hit, const std::vector<std::string>& symbols) {
                    // True only when the capability lists all the symbols asked for. A key that is
                    // not in the map gives false even for an empty list of symbols.
                    auto found = inputs.find(hit.key);
                    if (found == inputs.end()) return false;
                    for (const std::string& symbol : symbols)
                        if (std::find(found->second.begin(), found->second.end(), symbol) == found->second.end())
                            return false;
                    return true;
                }};
    }
};

// The model and the group are the same for all hits, so only key, name and score can decide
// between them.
talvio::SearchHit hit(std::string_view key, std::string_view name, float score) {
    return talvio::make_search_hit("computational_biology", key, name, "sequences", score);
}

// A second score of 7.9 against 10 is far enough behind for the first hit to open without a
// question. The next test raises it to 8.0 and gets the question, so the two tests enclose the
// limit.
TEST(OpenReader, ClearWinnerIsOpened) {
    StandIn search{{hit("bio_gc", "GC content", 10.0f), hit("bio_gc_window", "GC content in windows", 7.9f)}, {}};
    EXPECT_EQ(described(intent::plan_open(words("open GC content"), {}, search.services())),
              "open computational_biology/bio_gc");
}

// With no clear winner nothing is opened: the plan runs a search and says how to choose. The
// search text is the bare name, without "open up the".
TEST(OpenReader, CloseScoresSearchAndAskToChoose) {
    StandIn search{{hit("bio_gc", "GC content", 10.0f), hit("bio_gc_window", "GC content in windows", 8.0f)}, {}};
    EXPECT_EQ(described(intent::plan_open(words("open up the GC content"), {}, search.services())),
              "search GC content say: Several capabilities match \"GC content\": GC content; GC content in windows. "
              "The search shows them; say \"choose 1\" (or another number).");
}

// A score of 9.5 against 10 would be too close to decide. The symbol "X", used later in the
// sentence, is an input of the second hit only, so that one opens despite its lower score.
TEST(OpenReader, LaterSymbolPicksTheCapabilityThatHasIt) {
    StandIn search{{hit("bio_gc", "GC content", 10.0f), hit("bio_gc_window", "GC content in windows", 9.5f)},
                   {{"bio_gc", {"seq"}}, {"bio_gc_window", {"seq", "X"}}}};
    EXPECT_EQ(described(intent::plan_open(words("open GC content"), {"X"}, search.services())),
              "open computational_biology/bio_gc_window");
}

// The score of 9.9 would make the second hit a rival, but its name shares no word with "DNA
// melting temperature", so it is dropped before it can force a question. The words of the name may
// also stand in another order.
TEST(OpenReader, CoverageDropsHitsWithTooFewOfTheNamesStems) {
    StandIn search{{hit("bio_melting", "melting temperature of DNA", 10.0f), hit("bio_gc", "GC content", 9.9f)}, {}};
    EXPECT_EQ(described(intent::plan_open(words("show me DNA melting temperature"), {}, search.services())),
              "open computational_biology/bio_melting");
    EXPECT_EQ(described(intent::plan_open(words("open zebra stripes"), {}, search.services())),
              "error: no capability matches \"zebra stripes\" (try search)");
}

// A hit is on offer the whole time, so NotRead comes from the clause itself: it names nothing,
// names only a general thing such as "the page", or asks for something else, such as a larger
// plot.
TEST(OpenReader, NamesNothingOrLeavesToOtherReaders) {
    StandIn search{{hit("bio_gc", "GC content", 10.0f)}, {}};
    for (std::string_view clause : {"open", "open the page", "show me the app", "open up the tool",
                                    "show me the plot larger", "display fullscreen", "compute"})
        EXPECT_TRUE(not_read(intent::plan_open(words(clause), {}, search.services()))) << clause;
}

// The search finds nothing here, so the model can come only from the index. Capitals, hyphens,
// underscores, filler words and a closing "page" must not keep its name from matching.
TEST(OpenReader, ModelOfTheIndexByNameOrId) {
    StandIn search{{}, {}};
    for (std::string_view clause :
         {"open computational biology", "open Computational-Biology", "open up my the Computational_Biology page"})
        EXPECT_EQ(described(intent::plan_open(words(clause), {}, search.services())), "open computational_biology")
            << clause;
}

// Without the third argument the reader uses its own search and its own knowledge of the inputs,
// so this depends on the live model having this capability with an input "seq".
TEST(OpenReader, LiveModelOpensGcContent) {
    EXPECT_EQ(described(intent::plan_open(words("open GC content ?"), {"seq"})),
              "open computational_biology/bio_gc_content");
}

// A stand-in for the model's answers: solved, with these figure titles.
intent::PlannedAnswer solved_with_titles(std::vector<std::string> titles) {
    intent::PlannedAnswer answer;
    // Needed for the titles to be taken over: an answer that is not solved leaves the old ones in
    // place, as the refusal test shows.
    answer.solved = true;
    answer.figure_titles = std::move(titles);
    return answer;
}

// A change only marks the answer as out of date; the next search for a figure computes it, and
// later searches reuse the titles until another change comes.
TEST(FigureTitles, RecomputedOncePerPlannedChange) {
    int calls = 0;
    const intent::AnswerSource answers = [&](std::string_view key, const std::vector<intent::ViewField>& fields) {
        ++calls;
        // The source gets the key alone, without "computational_biology/" in front.
        EXPECT_EQ(key, "bio_gc_content");
        EXPECT_EQ(fields.size(), 1u);
        return std::optional(solved_with_titles({"GC content", "GC skew"}));
    };
    PlannerView view = page_with_figures({"old"});
    view.fields = {intent::ViewField{"seq", "sequence", "ATGC", "", "text", {}, false}};
    intent::apply_to_view(view, talvio::act::Set{"seq", "GGCC", std::nullopt});
    auto first = intent::find_figure_reference(words("the skew graph"), view, answers);
    auto second = intent::find_figure_reference(words("the second graph"), view, answers);
    EXPECT_EQ(calls, 1);
    // "skew" occurs only in the new title "GC skew", so finding figure 2 shows that the titles
    // were replaced before the clause was matched.
    EXPECT_EQ(std::get<uint64_t>(first), 2u);
    EXPECT_EQ(std::get<uint64_t>(second), 2u);
    intent::apply_to_view(view, talvio::act::Set{"seq", "AAAA", std::nullopt});
    (void)intent::find_figure_reference(words("show me the seq"), view, answers);
    // "show me the seq" names no figure, yet the call brings the titles up to date first, so the
    // second change costs one more call.
    EXPECT_EQ(calls, 2);
}

// The clauses share one view. "the old graph" is matched with the title from the state and needs
// no computation; after the change "the skew graph" triggers the one call, and "the second graph"
// reuses its titles.
TEST(FigureTitles, APlannedSentenceRecomputesOnceAfterItsChange) {
    int calls = 0;
    const intent::AnswerSource answers = [&](std::string_view, const std::vector<intent::ViewField>& fields) {
        ++calls;
        // The change must already be in the fields when the answer is computed; with "ATGC" still
        // there, the titles would belong to the earlier input.
        EXPECT_EQ(fields.at(0).value, "GGCC");
        return std::optional(solved_with_titles({"GC content", "GC skew"}));
    };
    auto state = tal::json::parse(
        R"({"view": "capability", "capability": {"open": "computational_biology/bio_gc_content"},
        "inputs": {"fields": [{"symbol": "seq", "meaning": "DNA or RNA sequence", "value": "ATGC", "type": "text"}]},
        "figures": {"items": [{"title": "old"}]}})");
    auto result = talvio::plan_sentence(
        "show the old graph, set seq to GGCC, show the skew graph and enlarge the second graph", *state.value, answers);
    // The message is fetched only when the check fails, which is when the result holds a string
    // instead of a plan.
    ASSERT_TRUE(std::holds_alternative<talvio::Plan>(result)) << std::get<std::string>(result);
    std::string plan;
    for (const auto& action : std::get<talvio::Plan>(result).actions) plan += talvio::describe_action(action) + "; ";
    EXPECT_EQ(plan, "enlarge 1; set seq GGCC; enlarge 2; enlarge 2; ");
    EXPECT_EQ(calls, 1);
}

// After a refusal the request can still be answered from the titles already known, while the view
// records the state and the reason for whoever reads it next.
TEST(FigureTitles, ARefusedAnswerKeepsTheTitlesAndSaysWhy) {
    const intent::AnswerSource answers = [](std::string_view, const std::vector<intent::ViewField>&) {
        intent::PlannedAnswer refused;
        refused.message = "the sequence is empty";
        return std::optional(refused);
    };
    PlannerView view = page_with_figures({"a", "b"});
    // Set by hand so that the search asks the source without a change applied first.
    view.answer_pending = true;
    EXPECT_EQ(std::get<uint64_t>(intent::find_figure_reference(words("the second graph"), view, answers)), 2u);
    EXPECT_EQ(view.figure_titles, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(view.answer_state, "refused");
    EXPECT_EQ(view.answer_message, "the sequence is empty");
}

// The source is not asked about a capability of another model, but the mark is cleared all the
// same, so later searches do not try again.
TEST(FigureTitles, NoRecomputeForAnotherModel) {
    int calls = 0;
    const intent::AnswerSource answers = [&](std::string_view, const std::vector<intent::ViewField>&) {
        ++calls;
        return std::optional<intent::PlannedAnswer>();
    };
    PlannerView view = page_with_figures({"a"});
    view.open_capability = "other_model/key";
    view.answer_pending = true;
    (void)intent::find_figure_reference(words("the graph"), view, answers);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(view.answer_pending);
}

// Opening comes first, since it sets up the capability and fields the answer is computed from. The
// titles and values are checked only for being there, so the test does not depend on what the
// model writes in them.
TEST(FigureTitles, LiveModelGivesTheTitlesAndValuesOfTheComputedAnswer) {
    PlannerView view;
    intent::apply_open_to_view(view, "computational_biology", "bio_gc_content");
    intent::load_planned_answer(view, intent::model_answers());
    EXPECT_FALSE(view.answer_pending);
    EXPECT_FALSE(view.figure_titles.empty());
    EXPECT_EQ(view.answer_state, "answer");
    EXPECT_FALSE(view.answer_values.empty());
}

// A number outside the page is an error that names the count, so "figure 0" is refused and not
// ignored. A clause that points to no certain figure gives NoFigure instead: "the graph" could be
// any of the three.
TEST(FigureReferences, NumbersOrdinalsAndTitles) {
    PlannerView view = page_with_figures({"a", "b", "c"});
    EXPECT_EQ(std::get<uint64_t>(intent::find_figure_reference(words("show figure 2"), view)), 2u);
    EXPECT_EQ(std::get<uint64_t>(intent::find_figure_reference(words("enlarge the last graph"), view)), 3u);
    EXPECT_EQ(std::get<uint64_t>(intent::find_figure_reference(words("show plot 3"), view)), 3u);
    EXPECT_EQ(std::get<std::string>(intent::find_figure_reference(words("figure 0"), view)),
              "there are 3 figures, not 0");
    EXPECT_TRUE(
        std::holds_alternative<intent::NoFigure>(intent::find_figure_reference(words("show the image 3"), view)));
    EXPECT_TRUE(
        std::holds_alternative<intent::NoFigure>(intent::find_figure_reference(words("show me the graph"), view)));
    PlannerView one = page_with_figures({"a"});
    EXPECT_EQ(std::get<std::string>(intent::find_figure_reference(words("show figure 2"), one)),
              "there are 1 figures, not 2");
}

struct QuestionCase {
    const char* name;
    std::string sentence;
    bool question;
};

class QuestionTest : public ::testing::TestWithParam<QuestionCase> {};

// The result decides only whether the words are a question for the model; no view is needed for
// it.
TEST_P(QuestionTest, ReadsAsAQuestionForTheModel) {
    EXPECT_EQ(intent::looks_like_question(words(GetParam().sentence)), GetParam().question);
}

// A question word or a question mark is not enough without enough words: "what is it" and "gc
// content?" fail. An interface word outweighs the other signs, so "what is the figure of 5 kohm
// and 2 mA" is no question despite its start and its two quantities. "elapsed time 5 s and Km 2"
// passes with no question word at all, and an empty sentence is no question.
INSTANTIATE_TEST_SUITE_P(
    Words, QuestionTest,
    ::testing::Values(QuestionCase{"question_start", "what is the gc content of ATGC", true},
                      QuestionCase{"too_few_letter_words", "what is it", false},
                      QuestionCase{"interface_word", "show the figure", false},
                      QuestionCase{"interface_word_wins", "what is the figure of 5 kohm and 2 mA", false},
                      QuestionCase{"quantities", "elapsed time 5 s and Km 2", true},
                      QuestionCase{"percent_only", "5 % of 200", false},
                      QuestionCase{"question_mark", "gc content of this sequence?", true},
                      QuestionCase{"short_question_mark", "gc content?", false},
                      QuestionCase{"equals", "x = 3 and y", true}, QuestionCase{"nothing", "", false}));

}  // namespace
