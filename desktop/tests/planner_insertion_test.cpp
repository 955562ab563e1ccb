// A word with meaning changes what a sentence asks. Each sentence the planner plans is given one word
// of meaning at every position: the plan must change, or the sentence be refused, unless the word
// is one without meaning or has the place there that the form reading the clause gives it, which a
// row of the table below names with the reason. The counts per word are printed, so a change of the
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
    const std::vector<std::string> written = blank_words(sentence);
    for (const auto& field : talvio::intent::read_planner_view(page_state(page)).fields)
        if (std::find(written.begin(), written.end(), field.symbol) == written.end()) return field.symbol;
    return "Km";
}

// Insertions that change nothing because the form that reads the clause gives the word that place:
// where the word stands in the sentence with it, and why it is read there.
enum class Place {
    first,          // the word opens the sentence
    before_number,  // the word stands right before a number
    exact,          // the sentence with the word is `inserted`
    within,         // the sentence with the word holds `inserted`
};
struct Explained {
    const char* word;
    Place place;
    const char* inserted;
    const char* why;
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
    {"on", Place::exact, "switch to light mode on", "\"on\" after a theme asks for that theme"},
    {"on", Place::exact, "dark mode on", "\"on\" after a theme asks for that theme"},
    {"on", Place::exact, "show the sidebar on", "\"on\" at the end says to show"},
    {"on", Place::exact, "show on the sidebar", "\"on\" after the verb says to show"},
    {"off", Place::exact, "hide the navigation off", "\"off\" at the end says to hide"},
    {"off", Place::exact, "hide off the navigation", "\"off\" after the verb says to hide"},
    {"back", Place::exact, "go back home", "\"back\" is a word of going home"},
    {"to", Place::exact, "go to home", "\"to\" leads where going home goes"},
};

bool starts_a_number(const std::string& word) {
    return !word.empty() && (std::isdigit(static_cast<unsigned char>(word.front())) || word.front() == '[');
}

// The row that explains an insertion, or none.
const Explained* explanation(const std::string& word, const std::vector<std::string>& words, size_t at,
                             const std::string& inserted) {
    for (const Explained& row : explained) {
        if (word != row.word) continue;
        switch (row.place) {
        case Place::first:
            if (at == 0) return &row;
            break;
        case Place::before_number:
            if (at + 1 < words.size() && starts_a_number(words[at + 1])) return &row;
            break;
        case Place::exact:
            if (inserted == row.inserted) return &row;
            break;
        case Place::within:
            if (inserted.find(row.inserted) != std::string::npos) return &row;
            break;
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
                } else if (got != plan) {
                    ++c.changed;
                } else {
                    ++c.unchanged;
                    if (const Explained* row = explanation(word, blank_words(sentence), at, sentence)) {
                        ++c.explained;
                        used.insert(row);
                    } else {
                        failures.push_back(sentence + " -> " + got);
                    }
                }
            }
        }
    }
    std::cout << "sentences " << std::size(planned) << ", insertions " << insertions << "\n";
    for (const std::string& word : vocabulary) {
        const Counts& c = counts[word];
        std::cout << "  \"" << word << "\": refused " << c.refused << ", changed " << c.changed << ", unchanged "
                  << c.unchanged << " (explained " << c.explained << ")\n";
    }
    for (const std::string& failure : failures) ADD_FAILURE() << "unchanged by an inserted word: " << failure;
    // A row that explains nothing says a place the forms no longer give.
    for (const Explained& row : explained)
        EXPECT_TRUE(used.contains(&row)) << "no insertion is explained by: " << row.word << " / " << row.inserted;
}

}  // namespace
