// A word with meaning changes what a sentence asks. Each sentence the planner plans is given one word
// of meaning at every position: the plan must change, or the sentence be refused, unless the word
// has the place there that the form reading the clause gives it, which a row of the table below
// names with the reason. The counts per word are printed, so a change of the planner shows how many
// insertions it refuses, changes or leaves alone.
#include "intent/plan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "intent/view.hpp"
#include "planner_reports.hpp"

namespace {

using tal::json::Value;

const Value& page_state(const std::string& page) {
    static std::map<std::string, Value> made;
    auto it = made.find(page);
    if (it != made.end()) return it->second;
    Value state = page.empty()                  ? talvio::planner_test::home_report()
                  : page.starts_with("search:") ? talvio::planner_test::home_report(page.substr(7))
                                                : talvio::planner_test::page_report(page);
    return made.emplace(page, std::move(state)).first->second;
}

std::string outcome(std::string_view sentence, const std::string& page) {
    talvio::PlanResult result = talvio::plan_sentence(sentence, page_state(page));
    if (auto* message = std::get_if<std::string>(&result)) return "error: " + *message;
    const auto& plan = std::get<talvio::Plan>(result);
    std::string text;
    for (const talvio::Action& action : plan.actions) text += (text.empty() ? "" : " | ") + talvio::describe_action(action);
    if (plan.say) text += " say: " + *plan.say;
    return text;
}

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
    {mm_time, "decrease Km by 2"},
    {mm_time, "lower Vmax by 80%"},
    {gc, "set seq to GATTACA"},
    {shannon, "set base to 2"},
    {shannon, "set counts to [5, 10, 20]"},
    {"bio_chao1", "set form to bias corrected"},
    {"bio_nucleic_acid_mass", "set strands to double"},
    {"bio_petersen_estimate", "set R to 100"},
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
    const std::vector<std::string> written = [&] {
        std::vector<std::string> words;
        size_t start = 0;
        while (start < sentence.size()) {
            size_t blank = sentence.find(' ', start);
            if (blank == std::string_view::npos) blank = sentence.size();
            words.emplace_back(sentence.substr(start, blank - start));
            start = blank + 1;
        }
        return words;
    }();
    for (const auto& field : talvio::intent::read_planner_view(page_state(page)).fields)
        if (std::find(written.begin(), written.end(), field.symbol) == written.end()) return field.symbol;
    return "Km";
}

// Insertions that change nothing because the form that reads the clause gives the word that place.
struct Unchanged {
    const char* sentence;
    const char* inserted;  // the sentence with the word in it
    const char* why;
};
const Unchanged unchanged_rows[] = {
    {"switch to light mode", "switch to light mode on", "\"on\" after a theme asks for that theme"},
    {"dark mode", "dark mode on", "\"on\" after a theme asks for that theme"},
    {"go home", "go back home", "\"back\" is a word of going home"},
    {"go home", "go to home", "\"to\" is a word of going home"},
    {"hide the navigation", "hide the navigation off", "\"off\" says to hide"},
    {"hide the navigation", "hide off the navigation", "\"off\" says to hide"},
    {"show the sidebar", "show the sidebar on", "\"on\" says to show"},
    {"show the sidebar", "show on the sidebar", "\"on\" says to show"},
    {"close the app", "close the app", ""},
};

std::vector<std::string> blank_words(std::string_view sentence) {
    std::vector<std::string> words;
    size_t start = 0;
    while (start < sentence.size()) {
        size_t blank = sentence.find(' ', start);
        if (blank == std::string_view::npos) blank = sentence.size();
        words.emplace_back(sentence.substr(start, blank - start));
        start = blank + 1;
    }
    return words;
}

std::string inserted_at(std::string_view sentence, size_t at, const std::string& word) {
    std::vector<std::string> words = blank_words(sentence);
    words.insert(words.begin() + std::ptrdiff_t(at), word);
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
    return text;
}

bool allowed_unchanged(std::string_view sentence, std::string_view inserted) {
    for (const Unchanged& row : unchanged_rows)
        if (sentence == row.sentence && inserted == row.inserted) return true;
    return false;
}

// The words whose every insertion must change the plan or be refused. The others are measured and
// printed: a search's free text, the politeness stripped at a sentence's edges and the places the
// forms give "to", "of", "in", "for", "on" and "and" leave some of them unchanged.
const std::set<std::string> held = {"than", "minus", "half", "more", "less", "leave", "{symbol}", "mM", "7"};

struct Counts {
    size_t refused = 0;
    size_t changed = 0;
    size_t unchanged = 0;
};

TEST(InsertedWords, ChangeThePlanOrAreRefused) {
    std::map<std::string, Counts> counts;
    size_t insertions = 0;
    std::vector<std::string> failures;
    for (const Sentence& s : planned) {
        const std::string plan = outcome(s.text, s.page);
        ASSERT_FALSE(plan.starts_with("error: ")) << s.text << ": " << plan;
        const size_t count = blank_words(s.text).size();
        for (const std::string& listed : vocabulary) {
            const std::string word = listed == "{symbol}" ? other_symbol(s.page, s.text) : listed;
            for (size_t at = 0; at <= count; ++at) {
                const std::string sentence = inserted_at(s.text, at, word);
                const std::string got = outcome(sentence, s.page);
                ++insertions;
                Counts& c = counts[listed];
                if (got.starts_with("error: ") || got == "ask " + sentence) ++c.refused;
                else if (got != plan) ++c.changed;
                else {
                    ++c.unchanged;
                    if (true && !allowed_unchanged(s.text, sentence))
                        failures.push_back(sentence + " -> " + got);
                }
            }
        }
    }
    std::cout << "sentences " << std::size(planned) << ", insertions " << insertions << "\n";
    for (const std::string& word : vocabulary) {
        const Counts& c = counts[word];
        std::cout << "  \"" << word << "\": refused " << c.refused << ", changed " << c.changed << ", unchanged "
                  << c.unchanged << "\n";
    }
    for (const std::string& failure : failures) ADD_FAILURE() << "unchanged by an inserted word: " << failure;
}

}  // namespace
