// A word with meaning changes what a sentence asks. Each sentence the planner plans is given one word
// of meaning at every position: the sentence must be refused (when planned, or by the capability
// when the page computes the value the word went into), or the plan change as a row of the
// table below says (the word's place there and the plan it gives, or the rule its new plan follows),
// unless the word has the place there that the form reading the clause gives it without changing
// the plan, which a row names with the reason. The counts per word are printed, so a change of the
// planner shows how many insertions it refuses, changes or leaves alone.
#include "intent/plan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "intent/view.hpp"
#include "planner_reports.hpp"

namespace {

using talvio::planner_test::blank_words;
using talvio::planner_test::outcome;
using talvio::planner_test::page_state;

constexpr const char* gc = "bio_gc_content";
constexpr const char* mm_time = "bio_michaelis_menten_time";
constexpr const char* moran = "bio_moran_fixation";
constexpr const char* shannon = "bio_shannon_diversity";

struct Sentence {
    const char* page;
    const char* text;
};

// The docs' examples of sentences and the sentences the planner's tests plan, each on its page.
const Sentence planned[] = {
    {"", "help"},
    {"", "quit"},
    {"", "close the app"},
    {"", "go home"},
    {"", "hide the navigation"},
    {"", "show the sidebar"},
    {"", "toggle the menu"},
    {"", "switch to light mode"},
    {"", "dark mode"},
    {"", "toggle the theme"},
    {"", "show the about box"},
    {"", "which version is this"},
    {gc, "take a screenshot of the figures"},
    {"", "save a picture as shot.png"},
    {gc, "copy the answer"},
    {gc, "compute"},
    {gc, "reset to the worked example"},
    {gc, "explain"},
    {gc, "show the inputs"},
    {moran, "what is the fixation probability?"},
    {mm_time, "what is Km?"},
    {"", "what is on screen"},
    {"", "search for diversity and choose the second result"},
    {moran, "double N"},
    {mm_time, "make Km smaller"},
    {mm_time, "increase Vmax by 10%"},
    {mm_time, "make Km 10x smaller"},
    {mm_time, "decrease Km by a factor of 10"},
    {mm_time, "decrease Km by 1"},
    {mm_time, "lower Vmax by 80%"},
    {mm_time, "multiply Km by 50%"},
    {mm_time, "set Km plus 1"},
    {gc, "set seq to GATTACA"},
    {shannon, "set base to 2"},
    {shannon, "set counts to [5, 10, 20]"},
    {"bio_chao1", "set form to bias corrected"},
    {"bio_nucleic_acid_mass", "set strands to double"},
    {"bio_petersen_estimate", "set R to 10"},
    {gc, "show me figure 2 bigger"},
    {gc, "next figure"},
    {gc, "scroll down"},
    {gc, "scroll the inputs to the bottom"},
    {"", "resize the window to 1600x1000"},
    {"", "wait 2 seconds"},
    {"", "search for Hardy-Weinberg"},
    {"", "open GC content"},
    {"", "open computational biology"},
    {"", "open GC content and set seq to GATTACA"},
};

// The words of meaning inserted, with the page's own: another input's symbol, a choice, a unit, a
// number and a dash.
const std::vector<std::string> vocabulary = {"to",   "by",   "for",  "from",   "of",   "in",   "than", "and",
                                             "minus", "plus", "half", "double", "more", "less", "back", "leave",
                                             "on",   "off",  "{symbol}", "RNA", "mM",   "7",    "\u2013"};

// Another input of the page than those the sentence names; "Km" on a page without inputs.
std::string other_symbol(const std::string& page, std::string_view sentence) {
    const std::vector<std::string> written = blank_words(sentence);
    for (const auto& field : talvio::intent::read_planner_view(page_state(page)).fields)
        if (std::find(written.begin(), written.end(), field.symbol) == written.end()) return field.symbol;
    return "Km";
}

// Insertions that the form reading the clause gives a place: where the word stands in the sentence
// with it, why it is read there, and the plan it then gives (none: the plan stays as it was).
enum class Place {
    first,          // the word opens the sentence
    before_number,  // the word stands right before a number
    closing,        // the word ends a request: the sentence, or a clause before "and"
    exact,          // the sentence with the word is `inserted`
    within,         // the sentence with the word holds `inserted`
    searched,       // the word stands among the words a search searches for
    opened_name,    // the word stands in the name that "open" opens, and opens the capability `plan` names
    searched_name,  // the word stands in the name that "open" opens, which several capabilities fit: it is
                    // searched for as written
};
struct Explained {
    const char* word;  // nullptr: any word
    Place place;
    const char* inserted;
    const char* why;
    const char* plan = nullptr;  // the plan with the word, when it changes
};
const Explained explained[] = {
    {"and", Place::first, "", "\"and\" opening a sentence joins it to what was said before, as \"so\" and \"also\" do"},
    {"plus", Place::before_number, "", "\"plus\" before a number is its sign"},
    {"RNA", Place::within, "set RNA seq to", "a word of the input's meaning names it with its symbol"},
    {"RNA", Place::within, "set seq RNA to", "a word of the input's meaning names it with its symbol"},
    {"double", Place::within, "set double strands to", "a word of the input's meaning names it with its symbol"},
    {"double", Place::within, "set strands double to", "a word of the input's meaning names it with its symbol"},
    {"of", Place::within, "the fixation of probability", "\"of\" between two words of a quantity's meaning names it, as \"yield of biomass\" names the biomass yield"},
    {"for", Place::exact, "wait for 2 seconds", "\"for\" leads a wait's length"},
    {"for", Place::closing, "", "a closing \"for\" is the request's wording, taken off as \"for me\" is"},
    {"on", Place::exact, "switch to light mode on", "\"on\" after a theme asks for that theme"},
    {"on", Place::exact, "dark mode on", "\"on\" after a theme asks for that theme"},
    {"on", Place::exact, "show the sidebar on", "\"on\" at the end says to show"},
    {"on", Place::exact, "show on the sidebar", "\"on\" after the verb says to show"},
    {"off", Place::exact, "hide the navigation off", "\"off\" at the end says to hide"},
    {"off", Place::exact, "hide off the navigation", "\"off\" after the verb says to hide"},
    {"back", Place::exact, "go back home", "\"back\" is a word of going home"},
    {"to", Place::exact, "go to home", "\"to\" leads where going home goes"},
    // The word changes the plan, as the row says.
    {nullptr, Place::searched, "", "the words after \"search\" are what is searched for"},
    {"RNA", Place::opened_name, "", "a word in a name to open is part of the name: the capability of DNA or RNA",
     "open computational_biology/bio_nucleic_acid_mass"},
    {nullptr, Place::searched_name, "",
     "a word in a name to open is part of the name: when several capabilities fit, the name is searched for"},
    {"off", Place::exact, "dark mode off", "\"off\" after a theme asks for the other", "theme light"},
    {"off", Place::exact, "switch to light mode off", "\"off\" after a theme asks for the other", "theme dark"},
    {"on", Place::exact, "toggle on the menu", "\"on\" after the verb says to show", "nav show"},
    {"on", Place::exact, "toggle the menu on", "\"on\" at the end says to show", "nav show"},
    {"off", Place::exact, "toggle off the menu", "\"off\" after the verb says to hide", "nav hide"},
    {"off", Place::exact, "toggle the menu off", "\"off\" at the end says to hide", "nav hide"},
    // A sign before the amount or share of "increase" or "decrease" ("decrease Km by minus 1") moves the
    // value against the verb: the sentence is refused naming both readings, so no row explains it.
    {"back", Place::exact, "next back figure", "\"next\" opening a request is politeness (\"next, compute\")",
     "previous figure"},
    {"and", Place::exact, "show me figure 2 and bigger", "a clause of its own enlarges the figure enlarged",
     "enlarge 2 | enlarge 2"},
    {"to", Place::exact, "set Km to plus 1", "after \"to\" a value begins, and \"plus\" is its sign", "set Km 1"},
    {"of", Place::exact, "set Km of plus 1", "after \"of\" a value begins, and \"plus\" is its sign", "set Km 1"},
    {"on", Place::exact, "set Km on plus 1", "after \"on\" a value begins, and \"plus\" is its sign", "set Km 1"},
    {"minus", Place::exact, "set Km minus plus 1", "\"minus\" after the name takes away the signed amount",
     "set Km 1"},
    {"minus", Place::exact, "set Km plus minus 1", "\"plus\" after the name adds the signed amount", "set Km 1"},
    {"\u2013", Place::exact, "set Km plus \u2013 1", "\"plus\" after the name adds the signed amount",
     "set Km 1"},
    {"plus", Place::exact, "set Km plus plus 1", "\"plus\" after the name adds the signed amount \"plus 1\""},
    {"seq", Place::within, "take a screenshot of", "a word of a figure's title names that figure",
     "screenshot screenshot-figure-3.png figure:3"},
};

bool starts_a_number(const std::string& word) {
    return !word.empty() && (std::isdigit(static_cast<unsigned char>(word.front())) || word.front() == '[');
}

// The words of a text parted by single blanks, joined again from `from` to `to`.
std::string joined(const std::vector<std::string>& words, size_t from, size_t to) {
    std::string text;
    for (size_t i = from; i < to && i < words.size(); ++i) text += (text.empty() ? "" : " ") + words[i];
    return text;
}

// Whether the new plan is the old one with one search's words taken from the sentence: a run of the
// sentence's words after "search" that holds the old query and starts at most one word after the
// word inserted at `at` ("search on for X" searches for "for X", its "on" a leading word dropped).
bool searches_the_words(const std::vector<std::string>& words, size_t at, const std::string& plan,
                        const std::string& got) {
    const size_t search = std::find(words.begin(), words.end(), "search") - words.begin();
    if (search >= at) return false;
    const size_t old_start = plan.find("search ");
    const size_t new_start = got.find("search ");
    if (old_start == std::string::npos || old_start != new_start) return false;
    const size_t old_end = std::min(plan.find(" | ", old_start), plan.size());
    const size_t new_end = std::min(got.find(" | ", new_start), got.size());
    if (plan.substr(old_end) != got.substr(new_end)) return false;
    const std::string old_query = plan.substr(old_start + 7, old_end - old_start - 7);
    const std::string query = got.substr(new_start + 7, new_end - new_start - 7);
    for (size_t from = search + 1; from <= at + 1; ++from)
        for (size_t to = at + 1; to <= words.size(); ++to)
            if (joined(words, from, to) == query && query.find(old_query) != std::string::npos) return true;
    return false;
}

// Whether the new plan opens the capability the row names, for a word inserted into the name written
// after "open": any other capability is a wrong reading.
bool opens_the_name(const std::vector<std::string>& words, size_t at, const std::string& got, const char* capability) {
    if (words.empty() || words.front() != "open" || at == 0 || capability == nullptr) return false;
    return got == capability;
}

// Whether the new plan searches for the name written after "open", the word in it, as several
// capabilities fit it.
bool searches_the_name(const std::vector<std::string>& words, size_t at, const std::string& got) {
    if (words.empty() || words.front() != "open" || at == 0) return false;
    const std::string name = joined(words, 1, words.size());
    return got.starts_with("search " + name + " say: Several capabilities match \"" + name + "\": ");
}

// The row that explains an insertion, or none: one whose plan is `got` when the plan changed, or one
// without a plan when it did not.
const Explained* explanation(const std::string& word, const std::vector<std::string>& words, size_t at,
                             const std::string& inserted, const std::string& plan, const std::string& got) {
    const bool changed = got != plan;
    for (const Explained& row : explained) {
        if (row.word != nullptr && word != row.word) continue;
        if (row.place == Place::searched) {
            if (changed && searches_the_words(words, at, plan, got)) return &row;
            continue;
        }
        if (row.place == Place::opened_name) {
            if (changed && opens_the_name(words, at, got, row.plan)) return &row;
            continue;
        }
        if (row.place == Place::searched_name) {
            if (changed && searches_the_name(words, at, got)) return &row;
            continue;
        }
        if (changed != (row.plan != nullptr) || (changed && got != row.plan)) continue;
        switch (row.place) {
        case Place::first:
            if (at == 0) return &row;
            break;
        case Place::before_number:
            if (at + 1 < words.size() && starts_a_number(words[at + 1])) return &row;
            break;
        case Place::closing:
            if (at + 1 == words.size() || words[at + 1] == "and") return &row;
            break;
        case Place::exact:
            if (inserted == row.inserted) return &row;
            break;
        case Place::within:
            if (inserted.find(row.inserted) != std::string::npos) return &row;
            break;
        case Place::searched:
        case Place::opened_name:
        case Place::searched_name: break;
        }
    }
    return nullptr;
}

std::string inserted_at(std::string_view sentence, size_t at, const std::string& word) {
    std::vector<std::string> words = blank_words(sentence);
    words.insert(words.begin() + std::ptrdiff_t(at), word);
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
    return text;
}

struct Counts {
    size_t refused = 0;
    size_t refused_computing = 0;  // planned, and the page refuses the value when it computes
    size_t changed = 0;
    size_t unchanged = 0;
    size_t explained = 0;  // of the unchanged, those a row of the table explains
};

TEST(InsertedWords, ChangeThePlanOrAreRefused) {
    std::map<std::string, Counts> counts;
    std::set<const Explained*> used;
    size_t insertions = 0;
    std::vector<std::string> failures;
    for (const Sentence& s : planned) {
        const std::string plan = outcome(s.text, s.page);
        ASSERT_FALSE(plan.starts_with("error: ")) << s.text << ": " << plan;
        const bool page_refuses_plan = talvio::planner_test::refused_when_computed(s.text, s.page).has_value();
        const size_t count = blank_words(s.text).size();
        for (const std::string& listed : vocabulary) {
            const std::string word = listed == "{symbol}" ? other_symbol(s.page, s.text) : listed;
            for (size_t at = 0; at <= count; ++at) {
                const std::string sentence = inserted_at(s.text, at, word);
                const std::string got = outcome(sentence, s.page);
                ++insertions;
                Counts& c = counts[listed];
                if (got.starts_with("error: ") || got == "ask " + sentence) {
                    ++c.refused;
                    continue;
                }
                const Explained* row = explanation(word, blank_words(sentence), at, sentence, plan, got);
                // A word planned into a value the capability does not take is refused when the page
                // computes, with the capability's message.
                if (got != plan && row == nullptr && !page_refuses_plan &&
                    talvio::planner_test::refused_when_computed(sentence, s.page)) {
                    ++c.refused_computing;
                    continue;
                }
                if (got != plan) {
                    ++c.changed;
                    if (row == nullptr) failures.push_back(sentence + " -> " + got + " (changed as no row says)");
                } else {
                    ++c.unchanged;
                    if (row != nullptr) ++c.explained;
                    else failures.push_back(sentence + " -> " + got + " (unchanged by an inserted word)");
                }
                if (row != nullptr) used.insert(row);
            }
        }
    }
    std::cout << "sentences " << std::size(planned) << ", insertions " << insertions << "\n";
    for (const std::string& word : vocabulary) {
        const Counts& c = counts[word];
        std::cout << "  \"" << word << "\": refused " << c.refused << ", refused computing " << c.refused_computing
                  << ", changed " << c.changed << ", unchanged "
                  << c.unchanged << " (explained " << c.explained << ")\n";
    }
    for (const std::string& failure : failures) ADD_FAILURE() << failure;
    // A row that explains nothing says a place the forms no longer give.
    for (const Explained& row : explained)
        EXPECT_TRUE(used.contains(&row)) << "no insertion is explained by: " << (row.word ? row.word : "any word")
                                         << " / " << row.inserted << " / " << row.why;
}

// A word in a name to open explains the plan only when it opens the capability the row names.
TEST(InsertedWords, AnotherCapabilityOpenedIsNoExplanation) {
    const std::string sentence = "open RNA computational biology";
    const std::vector<std::string> words = blank_words(sentence);
    const std::string plan = "open computational_biology";
    EXPECT_NE(explanation("RNA", words, 1, sentence, plan, "open computational_biology/bio_nucleic_acid_mass"),
              nullptr);
    EXPECT_EQ(explanation("RNA", words, 1, sentence, plan, "open computational_biology/bio_kimura_distance"),
              nullptr);
    EXPECT_EQ(explanation("7", words, 1, sentence, plan, "open computational_biology/bio_nucleic_acid_mass"), nullptr);
    EXPECT_EQ(explanation("RNA", words, 1, sentence, plan, "search RNA say: Several capabilities match \"RNA\": a"),
              nullptr);
}

}  // namespace
