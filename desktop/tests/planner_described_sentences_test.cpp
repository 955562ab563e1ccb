// Example sentences of every family of requests the planner reads (what each family is for, its
// steps and its edge cases), each planned on a page of this program with the outcome the family is
// meant to give; where a ruling of the project changed that outcome, the row names the ruling by its
// words and expects the ruling's outcome. A reader change that refuses one of these readings fails
// here.
#include "intent/plan.hpp"

#include <gtest/gtest.h>

#include <iostream>
#include <set>
#include <string>

#include "case_names.hpp"
#include "intent/help.hpp"
#include "planner_reports.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using talvio::planner_test::outcome;

// Rows on this page run with no capability open: "compute" and "why" are refused with "no
// capability is open", and "where am i?" answers Computational Biology. The same words can
// therefore plan differently here: "set Km to 5" is not understood, while on the kinetics page it
// sets Km. A symbol that looks like an input, as R1, gets the message that nothing is open
// instead.
constexpr const char* home = "";
constexpr const char* kinetics = "bio_michaelis_menten_time";  // S0 10, Vmax 1, Km 2, X 5
// N and i take whole numbers and r takes any number, so one page shows both ways a change is
// planned: 25 percent more makes N 12.5 and then 13, while r becomes 1.25 unrounded. The expected
// rho of 0.1 is 1/10, the value for r 1, i 1 and N 10.
constexpr const char* moran = "bio_moran_fixation";            // N 10, i 1, r 1
// The figure rows depend on this page having four figures: "the last graph" must plan "enlarge 4",
// and figures 0 and 7 are refused with the count 4. Its seq takes DNA letters, so a leading "A" in
// "A GATTACA" is either a base or an article, and such a sentence is refused.
constexpr const char* gc = "bio_gc_content";                   // seq ATGCGCGA, four figures
// The input base is a choice, so its value is compared with the words e, 2 and 10 and is not read
// as a number: "set base to ten" is refused although "twenty five" is read for a number input. The
// input counts serves the rows about lists, where a comma between digits has to be judged.
constexpr const char* shannon = "bio_shannon_diversity";       // base a choice of e, 2, 10
// The inputs n_AA and n_aa differ by case alone, and so do the meanings "frequency of allele A"
// (p) and "frequency of allele a" (q), so a lookup that ignores case too early picks the wrong
// one. The page also shows both p, 0.5425, and p_value, 0.637907, which tells a match of the whole
// name from a match of the symbol inside it.
constexpr const char* hardy_weinberg = "bio_hardy_weinberg_test";
// Used for changes whose result the planner accepts and the model does not: "divide S0 by two
// thousand" plans 0.005 from 10, and "make Ks way bigger" plans 10, and both end in the washout
// message when computed. "bump mu_max up a bit" checks the split verb "bump ... up" and gives 1 *
// 1.1 = 1.1.
constexpr const char* chemostat = "bio_chemostat_steady_state";  // mu_max 1
// The choices of form carry an underscore that a user does not type: "bias corrected" with a blank
// must plan bias_corrected. "use classic" names no input at all, and the planner finds form from
// the choice.
constexpr const char* chao1 = "bio_chao1";                        // form bias_corrected or classic
// Stands for inputs whose value is a choice in the rows about marks: "~=" and "->" before a choice
// are refused as they are before a number, while "to" and "is" carry the value.
constexpr const char* transcription = "bio_transcription";        // strand a choice of coding, template
// Here taxa is a list of leaf names parted by blanks, so nearly any short word could be one of its
// parts. The page's own taxa include A: setting only a tree of X, Y and Z plans well and then
// fails when computed with "A is not a leaf of the tree", which is why one row sets the tree and
// the taxa together.
constexpr const char* faith = "bio_faith_pd";                     // tree and taxa, texts
// Besides the list of pairs, the rows use its input individual, a single name. A name that is not
// in the pedigree, as Z, is still planned; the capability refuses it when it computes, since the
// planner does not compare the two inputs.
constexpr const char* pedigree = "bio_pedigree_inbreeding";       // pedigree, a list of pairs
// The input is called "open", the same word as the command that opens a page, so "set open to -5"
// checks that the name is taken as an input here. Its value of -10 also tells two sentences apart:
// "set open to minus 11" sets -11, while "set open minus 1" subtracts and gives -10 - 1 = -11.
constexpr const char* blosum62 = "bio_protein_global_blosum62";    // open -10
// After the last bracket of a Newick tree a word is the label of the root, so a closing word such
// as "ta" may belong to the tree. The rows on this page fix which words are refused as having two
// readings, which are stripped earlier, and that a real label, as in "((A,B),(C,D),(E,F))root",
// stays.
constexpr const char* robinson_foulds = "bio_robinson_foulds";     // tree1, tree2
// Several sequences stand in one value, parted by blanks, so a word after them might be one more
// sequence. "cheers" and "thx" hold letters that DNA does not have and go to the sentence; the
// slips "plese" and "thankyou" are refused instead of being dropped.
constexpr const char* diversity = "bio_nucleotide_diversity";      // seqs
// A choice can hold no word but its own, so "plz", "ok" and "asap" after kosambi are dropped
// without doubt, while "about" or "maybe" before it is refused, because it would change what the
// user says.
constexpr const char* map_distance = "bio_map_distance";           // map a choice of haldane, kosambi
constexpr const char* kmers = "bio_kmer_counts";                  // k 2, an integer
// Here the leftover word comes after a value for an input that starts below zero: "make gap one
// lower" could mean -2, but the reader takes 1 and refuses "lower" by name, so neither 1 nor -2 is
// planned.
constexpr const char* alignment = "bio_global_alignment_score";   // gap -1
// Two sequences are planned without complaint though the capability needs at least 4; the count is
// judged when the page computes. The page is also reached from home by "open Tajima's D", where
// the apostrophe has to be matched to the title.
constexpr const char* tajima = "bio_tajima_d";                    // seqs, at least 4
// Genotypes are free text to the planner, so "aabb pleeze", "AaB" and "Aa1b" are all planned as
// typed. The rule of letter pairs is the capability's, and the table of refusals when computing
// holds its message for each of the three.
constexpr const char* cross = "bio_cross_genotype_probability";   // parent1, parent2, offspring
// Its input is reached by its meaning, "initial frequency of A", and a "~" follows. The refusal
// has to name the symbol p0, which shows that the input was found before the mark was judged.
constexpr const char* haploid = "bio_haploid_selection";          // p0 "initial frequency of A"
constexpr const char* heterozygote = "bio_heterozygote_advantage"; // w_aa "relative fitness of aa"
constexpr const char* linkage = "bio_linkage_disequilibrium";     // n_AB "number of AB haplotypes"
constexpr const char* fitch = "bio_fitch_parsimony";              // tree, states
// Shows that a largest value is not the planner's to enforce: 200 is planned, and computing then
// answers "n: must be at most 100, got 200."
constexpr const char* tree_count = "bio_tree_count";                // n, at most 100
// The Moran page with an odd population size, and with one below zero, as a user may type it.
constexpr const char* moran_5 = "bio_moran_fixation?N=5";
// The part after "?" gives an input a starting value, here N. Below zero "bigger" can mean size or
// value: from -5, ten percent gives -5.5, rounded to -6, or -4.5, rounded to -5, so the sentence
// is refused with both numbers. "halve" has one reading and gives -2.5, rounded away from zero to
// -3.
constexpr const char* moran_minus_5 = "bio_moran_fixation?N=-5";
// Faith's PD on a tree whose leaves are words that may close a sentence ("Ty", "Now").
constexpr const char* faith_ty = "bio_faith_pd?tree=((An:1,Hs:2):3,(Mm:4,Ty:5):6)&taxa=An Hs";
// With a leaf called Now, the last word of "set taxa to Hs Mm Now" is the user's value and must
// not be dropped as a closing word. In "make taxa An Now please" only "please" goes. The "&" in
// the page text parts the two inputs that are given.
constexpr const char* faith_now = "bio_faith_pd?tree=((An:1,Hs:2):3,(Mm:4,Now:5):6)&taxa=An Hs";
// Leaves named as the sentence's closing words are.
constexpr const char* faith_closing = "bio_faith_pd?tree=((hs:1,ty:2):3,(now:4,ta:5):6)&taxa=hs";
constexpr const char* melting = "bio_tm_nearest_neighbor";          // Na "sodium concentration in mM"
// Any letters make a value here, so "please" or "thanks" would be accepted as a sequence if the
// words of politeness were not judged first. KITTEN and AGAIN, in contrast, have to pass as
// values.
constexpr const char* edit_distance = "bio_edit_distance";          // seq1, seq2: any letters
// The one-letter codes of amino acids spell many English words: every letter of "please", "thanks"
// and "again" is one. The rows on this page expect the first two to be refused as no value and
// AGAIN to be planned as a protein.
constexpr const char* protein_mass = "bio_protein_mass";            // seq, a protein

// The rulings that changed an outcome, by their words.
namespace ruling {
// Named by the rows whose sentence holds a word or mark that no form takes: "wait half an hour" is
// not planned as a shorter wait, and "open GC content ?" is not planned by passing over the lone
// "?". Both are answered as not understood.
constexpr const char* every_word = "A clause is planned only when every word of it has a place in the form that reads it";
// Named where the user types x and the page has only X: no input matches exactly, so the other
// case is taken. The order matters on a page with both n_AA and n_aa, where ignoring case first
// would leave nothing to choose by.
constexpr const char* symbol_case = "A symbol is matched with its exact case first";
// "two hundred five" is a number, 205, but "five twenty" and "one two three" could be 25, 520 or
// 123 by different ways of joining the words. Such a run is refused with the advice to write
// figures instead of being added up.
constexpr const char* number_words = "Number words are read only when they form a number as English writes one";
// Named by "set Km to 1,5", where the comma may group digits or mark decimals, and by the list
// "[1,200, 850]", which mixes a comma without a blank and one with it. Neither is guessed at; a
// plain "1,000" for one number input is still read as 1000.
constexpr const char* comma = "A comma between digits makes one value, refused as ambiguous";
// Rows that name it expect the wording of the reader of values and not a message of the planner's
// own: "one of e, 2, 10; got 'ten'", "'point' after 3 is not read", or a unit after the pure
// number N. A change to the reader's messages has to be carried into these rows.
constexpr const char* one_reader =
    "One reader of a value's text: the same text gives the same value or the same message everywhere";
// "wait 2 minutes" must plan 2 * 60 * 1000 = 120000, as waits are planned in milliseconds. The
// largest wait is 10 minutes, so 700 seconds is refused in another row.
constexpr const char* minutes = "In a wait, \"min\", \"minute\" and \"minutes\" are minutes";
// On the Hardy-Weinberg page "number of AA individuals" and "number of aa individuals" are equal
// once case is ignored. The row expects n_AA for the first, which holds only if the exact case is
// tried before the looser match.
constexpr const char* meaning_case = "A meaning written in its exact case is matched before one written in another case";
// "p value", "p-value" and "P Value?" must all answer 0.637907, the P-value. If the symbol p were
// matched first, the answer would be 0.5425, a right number for another question. "chi square
// statistic" is found in the same way although the name on screen has a hyphen.
constexpr const char* whole_name = "hyphen and blank are one in a name (\"p value\" is the P-value)";
// The carriers are the words quoted in planner_advice below: "Km should 3" and "Km becomes 3"
// plan, while "~=", "->", ":=" and "about" are refused. The rule is tried on numbers, choices,
// lists, sequences and trees, so that no kind of value lets a mark pass.
constexpr const char* marks = "Between a symbol and its value only \"=\", \":\" and the carrier words of the door's "
                              "Parts may stand; anything else, of any kind, is refused quoting it as typed";
// Named by "what is the expected count", whose words are no whole name of a value on the page. The
// sentence must go on as a question to be asked and must not be answered with a value whose name
// only shares some of the words.
constexpr const char* whole_phrase = "an input is named by its meaning only as a whole phrase";
// Covers both ends of a text value. Before it, "about", "like", "maybe" or "the" is refused by
// name; after it, "right away" or "much appreciated ok" is left to the sentence where the value
// cannot hold it, so "GATTACA right away" plans GATTACA.
constexpr const char* bounds = "A text value's bounds are the reader's, as a number's are";
// The words "pls", "ty", "thx", "cheers" and a smile end a sentence after any kind of value. The
// same ruling covers near misses: "plese", "thansk" and "plss" are not on the list and are refused
// by name, because dropping a word that is merely similar would hide something typed.
constexpr const char* one_list = "One list holds the words without meaning that may be passed over anywhere";
// Spelt amounts are worked out: three lakh twenty thousand is 3 * 100000 + 20000 = 320000, and two
// dozen is 24. Figures followed by a magnitude are refused with the number written whole: "5
// *10^3" is advised as 5000 or 5e3, and "4 in dozens" as 48.
constexpr const char* magnitudes = "One table of magnitude words (word, power, forms) serves every door, the advice and the "
                                   "planner's spelt numbers; an advice never quotes a number the user did not type";
// Km is no fraction, so "10 percent" is refused, and the proposal says "multiply Km by 0.1", the
// user's own 10 over 100. "increase Vmax to 10%" would give 0.1 from 1, against its verb, and is
// refused; "lower N to 75%" agrees with its verb and gives 7.5, rounded to 8.
constexpr const char* share = "A proposal is built from the kind, carries the number the user wrote, and plans what "
                              "the sentence meant, or is not made";
// The ruling behind most refusals of the form "may be read two ways". It works in both directions:
// "set taxa to Hs Mm Ty" keeps Ty because the tree has such a leaf, while "ty" in lower case on
// the same page is refused, since it may be the leaf or a closing word.
constexpr const char* nothing_dropped =
    "Nothing typed is dropped unseen: a word the value can hold is read, or the text is refused naming both readings";
// Named by "resize the window to 1,600 by 1,000", which must plan 1600x1000. The commas have to go
// before the size is read, as they would otherwise break each number in two.
constexpr const char* sentence_words = "the thousands comma dropped, the politeness phrases stripped as `strip_politeness` "
                                       "says, every listed word compared by its `lower` text";
// The order of steps is what counts: "please" is taken off before the reader of trees runs. After
// "((A:1,B:2):3,(C:4,D:5):6)please", with no blank between, that reader would take the word for
// the root's label and keep it.
constexpr const char* wording_first =
    "The sentence's wording loses exactly its own politeness (its leading phrases, \"for me\", a closing \"for\", "
    "its trailing words) before any reader sees a value";
// The row "make taxa ty ta" uses a tree with leaves named ty and ta. The value is made wholly of
// closing words, yet both stay, because taking them off would leave the sentence without a value
// and they are names the tree knows.
constexpr const char* own_words = "The program's own words without meaning after a value are the sentence's only "
                                  "where the value cannot hold them; a value made only of them is that value as typed";
// A phrase is judged as a whole: in "ACGT ACGA ACTA many thanks" neither word can be a DNA
// sequence, so both go to the sentence. Judging the words one at a time could take "thanks" off
// and leave "many" behind.
constexpr const char* thanks_phrases = "The thanks phrases the docs list are judged after a value as the program's "
                                       "own single words are";
constexpr const char* stripped_no_value = "a value made only of stripped words is no value, and the clause is not read";
// Named by two rows on the page where N is -5. For "decrease N by 10%" the candidates are -4.5,
// rounded to -5 and smaller in size, and -5.5, rounded to -6 and smaller in value. The message has
// to show both rounded numbers, so the user can type the one meant.
constexpr const char* size_or_value = "On a value below zero a share, a factor, `bigger` or `smaller` has two "
                                      "readings, the number's size and its value, and the clause is refused naming both";
// Named by "set N to 12.5": a value the user types for a whole number must be whole, and is
// refused before it is planned. A value the planner works out is treated differently: 25 percent
// more than 10 is also 12.5 and is rounded to 13.
constexpr const char* read_for_type =
    "A value is planned only when the one reader reads it for its input's type, with the question reader's number "
    "and unit rules";
}  // namespace ruling

// The advice of a mark refused at the planner names the planner's carriers.
#define planner_advice                                                                                     \
    "with only \"=\", \":\", \"is\", \"of\", \"to\", \"equals\", \"at\", \"as\", \"be\", \"equal\", \"should\", " \
    "\"becomes\", \"into\", \"with\" or \"on\" before it"

// One sentence with what it must plan. The rows are filled by position and the fields are all of
// the same pointer type, so two strings in the wrong order still compile and show up only as a
// failing row. The pointers refer to string literals, so copies of a row stay valid for the whole
// run.
struct Example {
    // Has to be unique within the table, which a test below checks. Where two sentences would give
    // the same name, as "Km 5" and "Km = 5", the page or a number is added at the end.
    const char* name;
    // The id of a capability, with optional starting values after "?" in the form name=value,
    // parted by "&". The state is built from this text, so a row that needs another starting value
    // gets its own page constant and leaves the shared one alone.
    const char* page;
    const char* sentence;
    // The plan's actions and reply as planner_reports.hpp writes them, or "error: " and the message;
    // "{help}" stands for the help text, and a final "..." leaves the rest open.
    const char* outcome;
    // Used only to explain a failure and to count; it has no effect on what is expected. A null
    // pointer means that no ruling is named, so code that reads it has to test it before making a
    // string of it.
    const char* ruling;  // the ruling that changed the outcome, or none
};

// Comparison is exact, blanks included. Actions are joined by " | ", and a reply follows " say: ",
// so a plan that only answers starts with a blank, as in " say: The dark theme." Rows that share a
// page share its starting values, and each row starts from these values: "double Km" gives 4 in
// its row whatever the row before it planned. Values change only within a sentence, as in "set Km
// to 100 and double it", which ends at 200.
const Example examples[] = {
    {"please", home, "please", "error: Not understood: \"please\". {help}", nullptr},
    {"help", home, "help", " say: {help}", nullptr},
    {"help_and_go_home", home, "help and go home", "home say: {help}", nullptr},
    {"open_gc_content_and_set_seq_to_atgc", home, "open GC content and set seq to ATGC", "open computational_biology/bio_gc_content | set seq ATGC", nullptr},
    {"compute_then_take_a_screenshot_after_that_go_home", gc, "compute, then take a screenshot; after that go home", "compute | screenshot screenshot.png | home", nullptr},
    {"after_all_go_home", home, "after all, go home", "error: Not understood: \"after all, go home\". {help}", nullptr},
    {"what_concentration_do_5_g_of_salt_give_in_2_l_of_water", home, "what concentration do 5 g of salt give in 2 l of water", "ask what concentration do 5 g of salt give in 2 l of water", nullptr},
    {"go_home_and_frobnicate", home, "go home and frobnicate", "error: Not understood: \"go home and frobnicate\". {help}", nullptr},
    {"uninstall_the_app", home, "uninstall the app", "error: \"uninstall\" is not something this app does: it computes and shows, offline, and changes nothing on the computer. {help}", nullptr},
    {"set_km_to_5_and_double_km", kinetics, "set Km to 5 and double Km", "set Km 5 | set Km 10", nullptr},
    {"search_for_diversity_and_choose_the_third", home, "search for diversity and choose the third", "search diversity | choose 3", nullptr},
    {"toggle_the_theme_and_toggle_the_theme", home, "toggle the theme and toggle the theme", "theme toggle | theme toggle", nullptr},
    {"set_km_2_then_compute", kinetics, "Set Km=2, then compute!", "set Km 2 | compute", nullptr},
    {"go_home_and_print_the_answer", home, "go home and print the answer", "error: \"print\" is not something this app does: it computes and shows, offline, and changes nothing on the computer. {help}", nullptr},
    {"please_can_you_open_gc_content_for_me_thanks", home, "please can you open GC content for me thanks", "open computational_biology/bio_gc_content", nullptr},
    {"ok_so_go_home_please", home, "ok, so go home please", "home", nullptr},
    {"next_compute", gc, "next, compute", "compute", nullptr},
    {"reinstall_the_app", home, "reinstall the app", "error: Not understood: \"reinstall the app\". {help}", nullptr},
    {"start", home, "start", "error: Not understood: \"start\". {help}", nullptr},
    {"go_to_the_start", home, "go to the start", "home", nullptr},
    {"home_page_please", home, "home page please", "home", nullptr},
    {"take_me_home", home, "take me home", "home", nullptr},
    {"return_to_the_home_screen", home, "return to the home screen", "home", nullptr},
    {"jump_to_the_main_page", home, "jump to the main page", "home", nullptr},
    {"go_all_the_way_back_to_the_beginning", home, "go all the way back to the beginning", "home", nullptr},
    {"hide_the_sidebar", home, "hide the sidebar", "nav hide", nullptr},
    {"toggle_the_menu", home, "toggle the menu", "nav toggle", nullptr},
    {"menu", home, "menu", "error: Not understood: \"menu\". {help}", nullptr},
    {"dark_mode", home, "dark mode", "theme dark", nullptr},
    {"turn_off_dark_mode", home, "turn off dark mode", "theme light", nullptr},
    {"turn_dark_mode_off", home, "turn dark mode off", "theme light", nullptr},
    {"dark", home, "dark", "theme dark", nullptr},
    {"make_the_figure_dark", home, "make the figure dark", "theme dark", nullptr},
    {"black_on_white", home, "black on white", "error: Not understood: \"black on white\". {help}", nullptr},
    {"black_and_white", home, "black and white", "theme dark | theme light", nullptr},
    {"change_the_theme", home, "change the theme", "theme toggle", nullptr},
    {"switch_the_theme", home, "switch the theme", "theme toggle", nullptr},
    {"the_other_colour_scheme", home, "the other colour scheme", "theme toggle", nullptr},
    {"change_the_figure_colour", home, "change the figure colour", "error: Not understood: \"change the figure colour\". {help}", nullptr},
    {"what_version_is_this", home, "what version is this", " say: This is TALVIO 1.5.0.", nullptr},
    {"show_the_about_box", home, "show the about box", "about", nullptr},
    {"about", home, "about", "about", nullptr},
    {"close_the_window", home, "close the window", "quit", nullptr},
    {"quit", home, "quit", "quit", nullptr},
    {"take_a_screenshot", home, "take a screenshot", "screenshot screenshot.png", nullptr},
    {"screenshot_of_the_answer_as_result_png", gc, "screenshot of the answer as result.png", "screenshot result.png answer", nullptr},
    {"screenshot_of_figure_2", gc, "screenshot of figure 2", "screenshot screenshot-figure-2.png figure:2", nullptr},
    {"screenshot_of_the_whole_window", gc, "screenshot of the whole window", "screenshot screenshot.png", nullptr},
    {"screenshot_of_the_sky", gc, "screenshot of the sky", "error: no part of the window is called \"the sky\"; a picture can show the window, the answer, the inputs, the figures, one figure or the explanation", nullptr},
    {"copy_the_answer", home, "copy the answer", "error: there is no answer to copy (open a capability first)", nullptr},
    {"copy_the_answer_gc", gc, "copy the answer", "copy answer", nullptr},
    {"back", gc, "back", "open computational_biology", nullptr},
    {"back_home", home, "back", "home", nullptr},
    {"close", home, "close", "error: nothing to close: no figure is enlarged and the About box is not open", nullptr},
    {"never_mind", home, "never mind", "error: nothing to close: no figure is enlarged and the About box is not open", nullptr},
    {"set_km_to_2", kinetics, "set Km to +2", "set Km 2", nullptr},
    {"set_km_to_1e3", kinetics, "set Km to 1e3", "set Km 1e3", nullptr},
    {"set_km_to_5", kinetics, "set Km to .5", "set Km .5", nullptr},
    {"set_km_to_5_kinetics", kinetics, "set Km to -5", "set Km -5", nullptr},
    {"set_open_to_minus_5", blosum62, "set open to -5", "set open -5", nullptr},
    {"set_n_to_twenty_five", moran, "set N to twenty five", "set N 25", nullptr},
    {"set_n_to_two_hundred", moran, "set N to two hundred", "set N 200", nullptr},
    {"set_n_to_two_hundred_five", moran, "set N to two hundred five", "set N 205", nullptr},
    {"set_n_to_twelve_hundred", moran, "set N to twelve hundred", "set N 1200", nullptr},
    {"set_n_to_two_thousand_five_hundred", moran, "set N to two thousand five hundred", "set N 2500", nullptr},
    {"set_n_to_two_hundred_thousand", moran, "set N to two hundred thousand", "set N 200000", nullptr},
    {"set_km_to_two_hundred_thousand", kinetics, "set Km to two hundred thousand", "set Km 200000", nullptr},
    {"set_n_to_one_million_two_hundred_thousand", moran, "set N to one million two hundred thousand", "set N 1200000", nullptr},
    {"set_n_to_a_hundred", moran, "set N to a hundred", "set N 100", nullptr},
    {"set_n_to_a_thousand", moran, "set N to a thousand", "set N 1000", nullptr},
    {"set_n_to_a_million", moran, "set N to a million", "set N 1000000", nullptr},
    {"set_km_to_a_million", kinetics, "set Km to a million", "set Km 1000000", nullptr},
    {"set_km_to_two_billion", kinetics, "set Km to two billion", "set Km 2e9", ruling::magnitudes},
    {"set_n_to_three_lakh_twenty_thousand", moran, "set N to three lakh twenty thousand", "set N 320000", ruling::magnitudes},
    {"set_km_to_three_lakh_twenty_thousand", kinetics, "set Km to three lakh twenty thousand", "set Km 320000", ruling::magnitudes},
    {"set_n_to_two_thousand_billion", moran, "set N to two thousand billion", "error: \"two thousand billion\" is no number as English writes it: write the number in figures", ruling::magnitudes},
    {"use_5_times_ten_to_the_3_for_km", kinetics, "use 5 *10^3 for Km", "error: Km: '*10^3' after 5 is not read; write the number whole, as 5000 or 5e3", ruling::magnitudes},
    {"set_km_to_20_x10_to_the_3", kinetics, "set Km to 20 x10^3", "error: Km: 'x10^3' after 20 is not read; write the number whole, as 20000 or 2e4", ruling::magnitudes},
    {"set_km_to_2_trillion", kinetics, "set Km to 2 trillion", "error: Km: 'trillion' after 2 is not read; write the number whole, as 2000000000000 or 2e12", ruling::magnitudes},
    {"set_km_to_3_times_ten_to_the_6", kinetics, "set Km to 3 *10^6", "error: Km: '*10^6' after 3 is not read; write the number whole, as 3000000 or 3e6", ruling::magnitudes},
    {"set_km_to_two_dozen", kinetics, "set Km to two dozen", "set Km 24", ruling::magnitudes},
    {"set_km_to_4_in_dozens", kinetics, "set Km to 4 in dozens", "error: Km: 'in dozens' after 4 is not read; write the number whole, as 48", ruling::magnitudes},
    {"set_n_to_a_hundred_thousand", moran, "set N to a hundred thousand", "set N 100000", nullptr},
    {"set_km_to_three_point_one_four", kinetics, "set Km to three point one four", "set Km 3.14", nullptr},
    {"set_km_to_five_point_zero_five", kinetics, "set Km to five point zero five", "set Km 5.05", nullptr},
    {"set_km_to_twenty_point_five", kinetics, "set Km to twenty point five", "set Km 20.5", nullptr},
    {"set_km_to_one_half", kinetics, "set Km to one half", "set Km 0.5", nullptr},
    {"set_km_to_three_point", kinetics, "set Km to three point", "error: Km: 'point' after 3 is not read; write only the value of Km (Michaelis constant (concentration))", ruling::one_reader},
    {"set_km_to_point_five", kinetics, "set Km to point five", "error: Km: 'point five' is not a number; write only the value of Km (Michaelis constant (concentration))", ruling::one_reader},
    {"set_n_to_five_twenty", moran, "set N to five twenty", "error: \"five twenty\" is no number as English writes it: write the number in figures", ruling::number_words},
    {"set_n_to_one_two_three", moran, "set N to one two three", "error: \"one two three\" is no number as English writes it: write the number in figures", ruling::number_words},
    {"set_n_to_thousand", moran, "set N to thousand", "error: N: 'thousand' is not a number; write the number whole, in figures", ruling::magnitudes},
    {"set_km_to_one_point_five_million", kinetics, "set Km to one point five million", "error: Km: 'million' after 1.5 is not read; write the number whole, as 1500000 or 1.5e6", ruling::one_reader},
    {"wait_half_a_second", home, "wait half a second", "wait 500", nullptr},
    {"wait_half_an_hour", home, "wait half an hour", "error: Not understood: \"wait half an hour\". {help}", ruling::every_word},
    {"set_km_to_10_percent", kinetics, "set Km to 10 percent", "error: Km: '10 percent' is a percentage, but Km (Michaelis constant (concentration)) is no fraction: write its value without '%' (say \"multiply Km by 0.1\")", ruling::share},
    {"set_km_to_10_per_cent", kinetics, "set Km to 10 per cent", "error: Km: '10 per cent' is a percentage, but Km (Michaelis constant (concentration)) is no fraction: write its value without '%' (say \"multiply Km by 0.1\")", ruling::share},
    {"set_km_to_10", kinetics, "set Km to 10 %", "error: Km: '10 %' is a percentage, but Km (Michaelis constant (concentration)) is no fraction: write its value without '%' (say \"multiply Km by 0.1\")", ruling::share},
    {"set_n_to_5_v", moran, "set N to 5 V", "error: N: 'V' is a unit, but N is a pure number: write it without a unit", ruling::one_reader},
    {"set_the_maximum_rate_to_3", kinetics, "set the maximum rate to 3", "set Vmax 3", nullptr},
    {"set_vmax_to_3", kinetics, "set vmax to 3", "set Vmax 3", nullptr},
    {"set_the_number_of_aa_individuals_to_300", hardy_weinberg, "set the number of AA individuals to 300", "set n_AA 300", ruling::meaning_case},
    {"set_km_to_5_2", kinetics, "set Km to 5", "set Km 5", nullptr},
    {"km_5", kinetics, "Km = 5", "set Km 5", nullptr},
    {"km_is_5", kinetics, "Km is 5", "set Km 5", nullptr},
    {"km_5_kinetics", kinetics, "Km 5", "set Km 5", nullptr},
    {"km_to_5", kinetics, "Km to 5", "set Km 5", nullptr},
    {"km_of_5", kinetics, "Km of 5", "set Km 5", nullptr},
    {"km_with_5", kinetics, "Km with 5", "set Km 5", nullptr},
    {"use_5_for_km", kinetics, "use 5 for Km", "set Km 5", nullptr},
    {"5_for_km", kinetics, "5 for Km", "set Km 5", nullptr},
    {"use_5_for_the_maximum_rate", kinetics, "use 5 for the maximum rate", "set Vmax 5", nullptr},
    {"use_5_for_foo", kinetics, "use 5 for foo", "error: the open capability has no input \"foo\": its inputs are S0, Vmax, Km, X", nullptr},
    {"5_for_foo", kinetics, "5 for foo", "error: Not understood: \"5 for foo\". {help}", nullptr},
    {"set_km_to_5_for_vmax", kinetics, "set Km to 5 for Vmax", "error: \"set Km to 5 for Vmax\" names two inputs, Km and Vmax: say which one to set", nullptr},
    {"set_base_to_2", shannon, "set base to 2", "set base 2", nullptr},
    {"set_base_to_ten", shannon, "set base to ten", "error: base: one of e, 2, 10; got 'ten'", ruling::one_reader},
    {"set_base_to_e", shannon, "set base to e", "set base e", nullptr},
    {"use_2_for_base", shannon, "use 2 for base", "set base 2", nullptr},
    {"set_base_to_3", shannon, "set base to 3", "error: base: one of e, 2, 10; got '3'", ruling::one_reader},
    {"set_seq_to_acgt", gc, "set seq to ACGT", "set seq ACGT", nullptr},
    {"seq_atg", gc, "seq = atg", "set seq atg", nullptr},
    {"set_seq_to", gc, "set seq to", "error: Not understood: \"set seq to\". {help}", nullptr},
    {"set_seq", gc, "set seq", "error: Not understood: \"set seq\". {help}", nullptr},
    {"set_n_to_many", moran, "set N to many", "error: N: 'many' is not a number; write only the value of N (population size)", ruling::one_reader},
    {"set_km_to_5_please_now", kinetics, "set Km to 5 please now", "set Km 5", nullptr},
    {"set_km_to_5_3", kinetics, "set Km to 5 !", "set Km 5", nullptr},
    {"set_km_and_vmax_to_5", kinetics, "set Km and Vmax to 5", "error: Not understood: \"set Km and Vmax to 5\". {help}", nullptr},
    {"set_it_to_5", kinetics, "set it to 5", "error: which input? The inputs are S0, Vmax, Km, X", nullptr},
    {"set_to_5", kinetics, "set to 5", "error: Not understood: \"set to 5\". {help}", nullptr},
    {"set_km_to_5_and_make_it_7", kinetics, "set Km to 5 and make it 7", "set Km 5 | set Km 7", nullptr},
    {"set_km_to_5_and_set_it_to_7", kinetics, "set Km to 5 and set it to 7", "set Km 5 | set Km 7", nullptr},
    {"set_km_to_5_and_set_to_7", kinetics, "set Km to 5 and set to 7", "set Km 5 | set Km 7", nullptr},
    {"set_km_to_5_and_to_7", kinetics, "set Km to 5 and to 7", "error: Not understood: \"set Km to 5 and to 7\". {help}", nullptr},
    {"what_is_km", kinetics, "what is Km", " say: Km (Michaelis constant (concentration)) is set to 2.", nullptr},
    {"how_big_is_km", kinetics, "how big is Km", " say: Km (Michaelis constant (concentration)) is set to 2.", nullptr},
    {"set_x_to_5", kinetics, "set x to 5", "set X 5", ruling::symbol_case},
    {"set_x_to_a_quarter", kinetics, "set x to 0.25", "set X 0.25", ruling::symbol_case},
    {"set_foo_to_5", kinetics, "set foo to 5", "error: Not understood: \"set foo to 5\". {help}", nullptr},
    {"set_r9_to_5", kinetics, "set R9 to 5", "error: the open capability has no input \"R9\": its inputs are S0, Vmax, Km, X", nullptr},
    {"r9_5", kinetics, "R9 = 5", "error: the open capability has no input \"R9\": its inputs are S0, Vmax, Km, X", nullptr},
    {"set_km_to_5_home", home, "set Km to 5", "error: Not understood: \"set Km to 5\". {help}", nullptr},
    {"fill_in_r_with_2", moran, "fill in r with 2", "set r 2", nullptr},
    {"set_form_to_bias_corrected", chao1, "set form to bias corrected", "set form bias_corrected", nullptr},
    {"use_classic", chao1, "use classic", "set form classic", nullptr},
    {"open_gc_content", home, "open GC content", "open computational_biology/bio_gc_content", nullptr},
    {"open", home, "open", "error: Not understood: \"open\". {help}", nullptr},
    {"open_the_page", home, "open the page", "error: Not understood: \"open the page\". {help}", nullptr},
    {"show_me_the_app", home, "show me the app", "error: Not understood: \"show me the app\". {help}", nullptr},
    {"open_up_the_tool", home, "open up the tool", "error: Not understood: \"open up the tool\". {help}", nullptr},
    {"open_up_the_gc_content", home, "open up the GC content", "open computational_biology/bio_gc_content", nullptr},
    {"show_me_gc_content", home, "show me GC content", "open computational_biology/bio_gc_content", nullptr},
    {"show_me_the_plot_larger", home, "show me the plot larger", "error: there is no figure on screen (open a capability first)", nullptr},
    {"display_fullscreen", home, "display fullscreen", "error: Not understood: \"display fullscreen\". {help}", nullptr},
    {"open_computational_biology", home, "open computational biology", "open computational_biology", nullptr},
    {"open_computational_biology_home", home, "open Computational-Biology", "open computational_biology", nullptr},
    {"open_up_my_the_computational_biology_page", home, "open up my the Computational_Biology page", "open computational_biology", nullptr},
    {"open_gc_content_home", home, "open GC content ?", "error: Not understood: \"open GC content ?\". {help}", ruling::every_word},
    {"open_zebra_stripes", home, "open zebra stripes", "error: no capability matches \"zebra stripes\" (try search)", nullptr},
    {"double_km", kinetics, "double Km", "set Km 4", nullptr},
    {"halve_km", kinetics, "halve Km", "set Km 1", nullptr},
    {"cut_km_in_half", kinetics, "cut Km in half", "set Km 1", nullptr},
    {"make_km_bigger", kinetics, "make Km bigger", "set Km 4", nullptr},
    {"make_km_a_lot_bigger", kinetics, "make Km a lot bigger", "set Km 20", nullptr},
    {"make_km_a_bit_bigger", kinetics, "make Km a bit bigger", "set Km 2.2", nullptr},
    {"make_km_a_little_bit_bigger", kinetics, "make Km a little bit bigger", "set Km 2.2", nullptr},
    {"make_km_bigger_or_smaller", kinetics, "make Km bigger or smaller", "error: Not understood: \"make Km bigger or smaller\". {help}", nullptr},
    {"increase_vmax_by_10", kinetics, "increase Vmax by 10%", "set Vmax 1.1", nullptr},
    {"decrease_vmax_by_10", kinetics, "decrease Vmax by 10%", "set Vmax 0.9", nullptr},
    {"increase_vmax_to_10", kinetics, "increase Vmax to 10%", "error: 10% of Vmax would make it smaller, which \"increase\" does not ask for: write the value you want instead", ruling::share},
    {"take_2_from_km", kinetics, "take 2 from Km", "set Km 0", nullptr},
    {"take_1_from_km", kinetics, "take 1 from Km", "set Km 1", nullptr},
    {"km_plus_3", kinetics, "Km plus 3", "set Km 5", nullptr},
    {"divide_km_by_zero", kinetics, "divide Km by zero", "error: dividing by zero is not a value", nullptr},
    {"halve_n", moran, "halve N", "set N 5", nullptr},
    {"triple_n", moran, "triple N", "set N 30", nullptr},
    {"make_n_slightly_smaller", moran, "make N slightly smaller", "set N 9", nullptr},
    {"set_km_to_100_and_double_it", kinetics, "set Km to 100 and double it", "set Km 100 | set Km 200", nullptr},
    {"double_it", kinetics, "double it", "error: which input? The inputs are S0, Vmax, Km, X", nullptr},
    {"double", kinetics, "double", "error: which input? The inputs are S0, Vmax, Km, X", nullptr},
    {"make_it_smaller", kinetics, "make it smaller", "error: which input? The inputs are S0, Vmax, Km, X", nullptr},
    {"double_r9", kinetics, "double R9", "error: the open capability has no input \"R9\": its inputs are S0, Vmax, Km, X", nullptr},
    {"double_the_weather", kinetics, "double the weather", "error: Not understood: \"double the weather\". {help}", nullptr},
    {"increase_km_by_2", kinetics, "increase Km by 2", "set Km 4", nullptr},
    {"decrease_km_by_2", kinetics, "decrease Km by 2", "set Km 0", nullptr},
    {"multiply_n_by_3", moran, "multiply N by 3", "set N 30", nullptr},
    {"increase_km_to_5", kinetics, "increase Km to 5", "set Km 5", nullptr},
    {"bump_mu_max_up_a_bit", chemostat, "bump mu_max up a bit", "set mu_max 1.1", nullptr},
    {"search_for_diversity", home, "search for diversity", "search diversity", nullptr},
    {"search", home, "search", "search", nullptr},
    {"search_for_something", home, "search for something", "search", nullptr},
    {"find_me_some_stuff_about_gc_content", home, "find me some stuff about GC content", "search GC content", nullptr},
    {"search_for_the_gc_content", home, "Search For The GC Content ?", "search GC Content", nullptr},
    {"find_gc_content", home, "find GC content", "error: Not understood: \"find GC content\". {help}", nullptr},
    {"find_me_gc_content", home, "find me GC content", "search GC content", nullptr},
    {"search_for_diversity_and_choose_the_second_one", home, "search for diversity and choose the second one", "search diversity | choose 2", nullptr},
    {"search_for_diversity_and_open_the_second_result", home, "search for diversity and open the second result", "search diversity | choose 2", nullptr},
    {"search_for_diversity_and_choose_the_last_one", home, "search for diversity and choose the last one", "search diversity | choose 9", nullptr},
    {"search_for_diversity_and_pick_number_70", home, "search for diversity and pick number 70", "error: there are 9 search results, not 70", nullptr},
    {"search_for_diversity_and_pick_number_0", home, "search for diversity and pick number 0", "error: there are 9 search results, not 0", nullptr},
    {"search_for_diversity_and_choose_2", home, "search for diversity and choose 2", "error: Not understood: \"search for diversity and choose 2\". {help}", nullptr},
    {"search_for_diversity_and_the_third_result", home, "search for diversity and the third result", "error: Not understood: \"search for diversity and the third result\". {help}", nullptr},
    {"show_the_results", home, "show the results", "error: there are no search results (search first)", nullptr},
    {"choose_the_first", home, "choose the first", "error: Not understood: \"choose the first\". {help}", nullptr},
    {"another_reading", home, "another reading", "error: no other reading is on screen (ask a question first)", nullptr},
    {"where_am_i", home, "where am i?", " say: On screen: Computational Biology.", nullptr},
    {"what_is_open", home, "what is open", " say: On screen: Computational Biology.", nullptr},
    {"what_is_the_theme", home, "what is the theme", " say: The dark theme.", nullptr},
    {"what_mode", home, "what mode", " say: The dark theme.", nullptr},
    {"what_is_2_2", home, "what is 2 + 2", "error: Not understood: \"what is 2 + 2\". {help}", nullptr},
    {"what_is_km_5", kinetics, "what is Km = 5", "ask what is Km = 5", nullptr},
    {"what_is", home, "what is", "error: Not understood: \"what is\". {help}", nullptr},
    {"what_is_the_answer", home, "what is the answer", "ask what is the answer", nullptr},
    {"what_is_it", kinetics, "what is it", " say: Time (time unit of Vmax) t is 6.38629.", nullptr},
    {"how_much_is_km", kinetics, "how much is Km", " say: Km (Michaelis constant (concentration)) is set to 2.", nullptr},
    {"what_is_the_currently_shown_rho_now", moran, "what is the currently shown rho now", " say: Fixation probability rho is 0.1.", nullptr},
    {"what_is_the_the_theme", home, "what is the the theme", " say: The dark theme.", nullptr},
    {"show_figure_2", gc, "show figure 2", "enlarge 2", nullptr},
    {"show_figure_7", gc, "show figure 7", "error: there are 4 figures, not 7", nullptr},
    {"figure_0", gc, "figure 0", "error: there are 4 figures, not 0", nullptr},
    {"enlarge_the_last_graph", gc, "enlarge the last graph", "enlarge 4", nullptr},
    {"next", gc, "next", "next figure", nullptr},
    {"next_one", gc, "next one", "next figure", nullptr},
    {"previous_figure", gc, "previous figure", "previous figure", nullptr},
    {"next_home", home, "next", "error: there is no figure on screen", nullptr},
    {"go_back_to_the_home_page", gc, "go back to the home page", "home", nullptr},
    {"zoom_in", gc, "zoom in", "enlarge 1", nullptr},
    {"show_the_graphs", gc, "show the graphs", "tab figures", nullptr},
    {"show_the_graph", gc, "show the graph", "enlarge 1", nullptr},
    {"enlarge_the_second_plot", gc, "enlarge the second plot", "enlarge 2", nullptr},
    {"show_the_second_plot", gc, "show the second plot", "enlarge 2", nullptr},
    {"make_the_text_bigger", gc, "make the text bigger", "error: Not understood: \"make the text bigger\". {help}", nullptr},
    {"enlarge_the_window", gc, "enlarge the window", "error: Not understood: \"enlarge the window\". {help}", nullptr},
    {"show_the_graph_home", home, "show the graph", "error: there is no figure on screen (open a capability first)", nullptr},
    {"zoom_in_home", home, "zoom in", "error: Not understood: \"zoom in\". {help}", nullptr},
    {"enlarge_figure_2", home, "enlarge figure 2", "error: there are 0 figures, not 2", nullptr},
    {"show_the_graphs_now", gc, "show the graphs now", "tab figures", nullptr},
    {"why", home, "why", "error: no capability is open (open one first)", nullptr},
    {"explain_it", gc, "explain it", "tab explanation say: ...", nullptr},
    {"page_down", gc, "page down", "scroll inputs 300", nullptr},
    {"scroll_the_sidebar_to_the_bottom", gc, "scroll the sidebar to the bottom", "scroll navigation bottom", nullptr},
    {"scroll_up", gc, "scroll up", "scroll inputs -300", nullptr},
    {"scroll_up_to_the_top", gc, "scroll up to the top", "scroll inputs top", nullptr},
    {"resize_the_window_to_1600_by_1000", home, "resize the window to 1600 by 1000", "resize 1600x1000", nullptr},
    {"resize_to_1600x1000", home, "resize to 1600x1000", "resize 1600x1000", nullptr},
    {"resize_the_window_to_300_by_200", home, "resize the window to 300 by 200", "error: 300x200: the window is between 640x480 and 7680x4320", nullptr},
    {"resize_the_window_to_1600_by_1000_by_2", home, "resize the window to 1600 by 1000 by 2", "error: Not understood: \"resize the window to 1600 by 1000 by 2\". {help}", nullptr},
    {"set_km_to_a_decimal_comma", kinetics, "set Km to 1,5", "error: Km: '1,5' has a comma between digits, which may be a thousands separator or a decimal comma: write 1.5", ruling::comma},
    {"resize_the_window_to_1_600_by_1_000", home, "resize the window to 1,600 by 1,000", "resize 1600x1000", ruling::sentence_words},
    {"wait", home, "wait", "wait idle", nullptr},
    {"wait_until_it_is_done", home, "wait until it is done", "wait idle", nullptr},
    {"wait_2_seconds", home, "wait 2 seconds", "wait 2000", nullptr},
    {"pause_for_1_5_s", home, "pause for 1.5 s", "wait 1500", nullptr},
    {"wait_5", home, "wait 5", "wait 5000", nullptr},
    {"wait_700_s", home, "wait 700 s", "error: a wait is at most 10 minutes", nullptr},
    {"wait_3_volts", home, "wait 3 volts", "error: Not understood: \"wait 3 volts\". {help}", nullptr},
    {"wait_2_minutes", home, "wait 2 minutes", "wait 120000", ruling::minutes},
    {"compute", gc, "compute", "compute", nullptr},
    {"go", gc, "go", "compute", nullptr},
    {"compute_home", home, "compute", "error: no capability is open (open one first)", nullptr},
    {"go_home", home, "go", "error: no capability is open (open one first)", nullptr},
    {"reset_to_default", gc, "reset to default", "reset", nullptr},
    {"reset_to_defaults", gc, "reset to defaults", "error: Not understood: \"reset to defaults\". {help}", nullptr},
    {"calculate_the_answer", gc, "calculate the answer", "compute", nullptr},
    {"do_the_math", gc, "do the math", "compute", nullptr},
    {"undo_my_changes", gc, "undo my changes", "reset", nullptr},
    {"reset_to_the_worked_example", gc, "reset to the worked example", "reset", nullptr},
    {"solve_for_km", kinetics, "solve for Km", "error: Not understood: \"solve for Km\". {help}", nullptr},
    {"find_5", kinetics, "find 5", "error: Not understood: \"find 5\". {help}", nullptr},
    {"what_is_the_gc_content_of_atgc", home, "what is the gc content of ATGC", "ask what is the gc content of ATGC", nullptr},
    {"what_is_it_home", home, "what is it", "error: Not understood: \"what is it\". {help}", nullptr},
    {"show_the_figure", home, "show the figure", "error: there is no figure on screen (open a capability first)", nullptr},
    {"gc_content_of_this_sequence", home, "gc content of this sequence?", "ask gc content of this sequence?", nullptr},
    {"gc_content", home, "gc content?", "error: Not understood: \"gc content?\". {help}", nullptr},
    {"x_3_and_y", home, "x = 3 and y", "ask x = 3 and y", nullptr},
    {"tell_me_the_version", home, "tell me the version", " say: This is TALVIO 1.5.0.", nullptr},
    {"take_a_screenshot_of_the_search_box", home, "take a screenshot of the search box", "screenshot screenshot-search-box.png search_box", nullptr},
    {"take_a_screenshot_of_the_figures", home, "take a screenshot of the figures", "screenshot screenshot-figures.png figures", nullptr},
    {"what_can_you_do_and_what_version_is_this", home, "what can you do and what version is this",
     " say: {help} This is TALVIO 1.5.0.", nullptr},
    {"back_to_the_start", home, "back to the start", "home", nullptr},
    {"set_r1_to_5_nothing_open", home, "set R1 to 5",
     "error: no capability is open, so there is no input \"R1\" (open one first)", nullptr},
    // Questions about the screen name a value by its whole name before a symbol inside it.
    {"what_is_the_p_hyphen_value", hardy_weinberg, "what is the p-value", " say: P-value (chi-square, 1 degree of freedom) p_value is 0.637907.", ruling::whole_name},
    {"what_is_the_p_value", hardy_weinberg, "what is the p value", " say: P-value (chi-square, 1 degree of freedom) p_value is 0.637907.", ruling::whole_name},
    {"what_is_the_p_value_in_capitals", hardy_weinberg, "what is the P Value?", " say: P-value (chi-square, 1 degree of freedom) p_value is 0.637907.", ruling::whole_name},
    {"what_is_p_value_by_symbol", hardy_weinberg, "what is p_value", " say: P-value (chi-square, 1 degree of freedom) p_value is 0.637907.", nullptr},
    {"what_is_p", hardy_weinberg, "what is p", " say: Frequency of allele A p is 0.5425.", nullptr},
    {"what_is_the_frequency_of_allele_a", hardy_weinberg, "what is the frequency of allele a", " say: Which one: frequency of allele A (p), frequency of allele a (q)?", nullptr},
    {"what_is_the_chi_square_statistic", hardy_weinberg, "what is the chi square statistic", " say: Chi-square statistic chi2 is 0.22149.", ruling::whole_name},
    {"what_is_the_expected_count", hardy_weinberg, "what is the expected count", "ask what is the expected count", ruling::whole_phrase},
    {"how_much_is_n_aa", hardy_weinberg, "how much is n_AA", " say: n_AA (number of AA individuals) is set to 298.", nullptr},
    // A mark before a value of any kind is refused, quoting it as typed.
    {"set_strand_approximately_template", transcription, "set strand ~= template", "error: '~=' between strand and template is not read: write the value of strand itself, " planner_advice, ruling::marks},
    {"set_strand_arrow_coding", transcription, "set strand -> coding", "error: '->' between strand and coding is not read: write the value of strand itself, " planner_advice, ruling::marks},
    {"set_counts_approximately_a_list", shannon, "set counts ~= [45, 30, 25]", "error: '~=' between counts and [45, 30, 25] is not read: write the value of counts itself, " planner_advice, ruling::marks},
    {"set_seq_approximately", gc, "set seq ~= ACGT", "error: '~=' between seq and ACGT is not read: write the value of seq itself, " planner_advice, ruling::marks},
    {"seq_colon_equals", gc, "seq := ACGT", "error: ':=' between seq and ACGT is not read: write the value of seq itself, " planner_advice, ruling::marks},
    {"set_tree_almost_equal", faith, "set tree \u2248 ((A:1,B:2):1,C:3);", "error: '\u2248' between tree and ((A:1,B:2):1,C:3) is not read: write the value of tree itself, " planner_advice, ruling::marks},
    {"set_taxa_approximately", faith, "set taxa ~ A B", "error: '~' between taxa and A B is not read: write the value of taxa itself, " planner_advice, ruling::marks},
    {"set_pedigree_approximately", pedigree, "set pedigree ~= [[\"A\", \"B\"]]", "error: '~=' between pedigree and [[\"A\", \"B\"]] is not read: write the value of pedigree itself, " planner_advice, ruling::marks},
    {"set_km_approximately_4", kinetics, "set Km ~= 4", "error: '~=' between Km and 4 is not read: write the value of Km itself, " planner_advice, ruling::marks},
    {"set_km_is_about_3", kinetics, "set Km is about 3", "error: 'about' between Km and 3 is not read: write the value of Km itself, " planner_advice, ruling::marks},
    {"set_strand_to_template", transcription, "set strand to template", "set strand template", nullptr},
    {"strand_is_coding", transcription, "strand is coding", "set strand coding", nullptr},
    // The set sentence's own connectors carry a value; a phrase no door's sentences give does not.
    {"km_should_3", kinetics, "Km should 3", "set Km 3", nullptr},
    {"km_should_be_3", kinetics, "Km should be 3", "set Km 3", nullptr},
    {"set_km_at_3", kinetics, "set Km at 3", "set Km 3", nullptr},
    {"km_becomes_3", kinetics, "Km becomes 3", "set Km 3", nullptr},
    {"set_km_must_be_3", kinetics, "set Km must be 3", "error: Not understood: \"set Km must be 3\". {help}", nullptr},
    // More of the edge cases of the families, on this program's pages.
    {"show_or_hide_the_menu", home, "show or hide the menu", "error: no capability matches \"or hide the menu\" (try search)", nullptr},
    {"show_plot_3", gc, "show plot 3", "enlarge 3", nullptr},
    // A text value's bounds are the reader's: a mark or a word without meaning before a value of any
    // kind is refused, words without meaning after it are the sentence's, a slip of one is refused,
    // and a value another input decides on is checked before it is planned.
    {"set_taxa_to_about_a_b", faith, "set taxa to about A B", "error: taxa: 'about' between taxa and A B is not read: write the value of taxa itself, " planner_advice, ruling::bounds},
    {"use_approximately_s_for_individual_please", pedigree, "use ~= S for individual please.", "error: individual: '~=' between individual and S is not read: write the value of individual itself, " planner_advice, ruling::bounds},
    {"now_tree1_is_around_a_tree", robinson_foulds, "now tree1 is around ((A,B),(C,D))", "error: tree1: 'around' between tree1 and ((A,B),(C,D)) is not read: write the value of tree1 itself, " planner_advice, ruling::bounds},
    {"switch_seqs_to_colon_equals_thanks", diversity, "switch seqs to := AAAA AATT thanks", "error: seqs: ':=' between seqs and AAAA AATT is not read: write the value of seqs itself, " planner_advice, ruling::bounds},
    {"set_taxa_to_the_a_b", faith, "set taxa to the A B", "error: taxa: 'the' between taxa and A B is not read: write the value of taxa itself, " planner_advice, ruling::bounds},
    {"set_map_to_about_kosambi", map_distance, "set map to about kosambi", "error: map: 'about' between map and kosambi is not read: write the value of map itself, " planner_advice, ruling::bounds},
    {"set_taxa_to_a_b_pls", faith, "set taxa to A B pls", "set taxa A B", ruling::one_list},
    {"set_individual_to_s_ty", pedigree, "set individual to S ty!", "set individual S", ruling::one_list},
    {"set_seqs_thx", diversity, "set seqs to AAAA AAAT AATT TTTT thx", "set seqs AAAA AAAT AATT TTTT", ruling::one_list},
    {"set_seqs_please_smile", diversity, "set seqs to AAAA AAAT AATT TTTT please :)", "set seqs AAAA AAAT AATT TTTT", ruling::one_list},
    {"set_seqs_thank_you_very_much", diversity, "set seqs to AAAA AAAT AATT TTTT thank you very much", "set seqs AAAA AAAT AATT TTTT", ruling::one_list},
    {"set_seqs_cheers", diversity, "set seqs to AAAA AAAT AATT TTTT cheers", "set seqs AAAA AAAT AATT TTTT", ruling::one_list},
    {"set_map_to_kosambi_plz", map_distance, "set map to kosambi plz", "set map kosambi", ruling::one_list},
    {"set_seqs_plese", diversity, "set seqs to AAAA AAAT AATT TTTT plese", "error: seqs: 'plese' after AAAA AAAT AATT TTTT is not read: write the value of seqs alone", ruling::one_list},
    {"set_taxa_thansk", faith, "set taxa to A B thansk", "error: taxa: 'thansk' after A B is not read: write the value of taxa alone", ruling::one_list},
    {"set_individual_pleas", pedigree, "set individual to S pleas", "error: individual: 'pleas' after S is not read: write the value of individual alone", ruling::one_list},
    {"set_taxa_not_on_the_tree", faith, "set taxa to A Z", "set taxa A Z", nullptr},
    {"set_individual_not_in_the_pedigree", pedigree, "set individual to Z", "set individual Z", nullptr},
    {"set_open_approximately_minus_spelt", blosum62, "set open = ~ minus zero point five thanks", "error: '~' between open and minus zero point five is not read: write the value of open itself, " planner_advice, ruling::bounds},
    {"set_km_almost_equal_plus_3", kinetics, "set Km \u2248 plus 3", "error: '\u2248 plus' between Km and 3 is not read: write the value of Km itself, " planner_advice, ruling::bounds},
    {"set_km_tilde_minus_1", kinetics, "set Km ~ minus 1", "error: '~ minus' between Km and 1 is not read: write the value of Km itself, " planner_advice, ruling::bounds},
    {"set_open_to_minus_11", blosum62, "set open to minus 11", "set open -11", nullptr},
    {"set_open_minus_1", blosum62, "set open minus 1", "set open -11", nullptr},
    // Nothing typed is dropped: a word the value can hold is read with it, or the sentence is refused.
    {"use_a_b_for_taxa", faith, "use A B for taxa", "set taxa A B", ruling::nothing_dropped},
    {"use_the_a_b_for_taxa", faith, "use the A B for taxa", "error: taxa: 'the' between taxa and A B is not read: write the value of taxa itself, " planner_advice, ruling::bounds},
    {"use_a_gattaca_for_seq", gc, "use A GATTACA for seq", "error: seq: 'A' before GATTACA may be read two ways, as letters of GATTACA or as an article: write the value of seq so that it says which", ruling::nothing_dropped},
    {"set_seq_to_a_gattaca_in_lower_case", gc, "set seq to a gattaca", "error: seq: 'a' before gattaca may be read two ways, as letters of gattaca or as an article: write the value of seq so that it says which", ruling::nothing_dropped},
    {"use_an_a_for_seqs", diversity, "use A AAAT AATT TTTT for seqs", "error: seqs: 'A' before AAAT AATT TTTT may be read two ways, as letters of AAAT AATT TTTT or as an article: write the value of seqs so that it says which", ruling::nothing_dropped},
    {"please_use_a_d_for_the_taxa", faith, "please use A D for the taxa", "set taxa A D", ruling::nothing_dropped},
    {"set_taxa_to_a_leaf_ty", faith_ty, "set taxa to Hs Mm Ty", "set taxa Hs Mm Ty", ruling::nothing_dropped},
    {"set_taxa_to_a_leaf_now", faith_now, "set taxa to Hs Mm Now", "set taxa Hs Mm Now", ruling::nothing_dropped},
    {"set_taxa_to_a_leaf_ty_in_lower_case", faith_ty, "set taxa to Hs Mm ty", "error: taxa: 'ty' after Hs Mm may be read two ways, as the name 'Ty' written for another input or as a word without meaning: write the value of taxa so that it says which", ruling::nothing_dropped},
    {"set_taxa_to_two_leaves_please", faith_ty, "set taxa to Hs Mm please", "set taxa Hs Mm", ruling::nothing_dropped},
    {"set_taxa_to_a_leaf_ty_thanks", faith_ty, "set taxa to Hs Ty, thanks", "set taxa Hs Ty", ruling::nothing_dropped},
    {"make_taxa_a_leaf_now_please", faith_now, "make taxa An Now please", "set taxa An Now", ruling::nothing_dropped},
    {"make_k_one_higher", kmers, "make k one higher", "error: k: 'higher' after 1 is not read; write only the value of k (k-mer length)", ruling::nothing_dropped},
    {"make_k_one_more", kmers, "make k one more", "error: k: 'more' after 1 is not read; write only the value of k (k-mer length)", ruling::nothing_dropped},
    {"make_k_one_bigger", kmers, "make k one bigger", "error: k: 'bigger' after 1 is not read; write only the value of k (k-mer length)", ruling::nothing_dropped},
    {"make_gap_one_lower", alignment, "make gap one lower", "error: gap: 'lower' after 1 is not read; write only the value of gap (score of each gap position (<= 0))", ruling::nothing_dropped},
    {"make_km_one_lot_bigger", kinetics, "make Km one lot bigger", "error: Km: 'lot bigger' after 1 is not read; write only the value of Km (Michaelis constant (concentration))", ruling::nothing_dropped},
    {"make_vmax_one_bit_smaller", kinetics, "make Vmax one bit smaller", "error: Vmax: 'bit smaller' after 1 is not read; write only the value of Vmax (maximum rate (concentration per time))", ruling::nothing_dropped},
    // A change of a whole number takes the whole number nearest the result.
    {"halve_i", moran, "halve i", "set i 1", nullptr},
    {"make_i_a_bit_bigger", moran, "make i a bit bigger", "set i 1", nullptr},
    {"double_i", moran, "double i", "set i 2", nullptr},
    // Every mark after an input's name is judged by the one rule of marks, however the name was found.
    {"number_of_aa_individuals_approximately", hardy_weinberg, "ok, the number of aa individuals \u2248 8", "error: '\u2248' between n_aa and 8 is not read: write the value of n_aa itself, " planner_advice, ruling::marks},
    {"initial_frequency_of_a_tilde", haploid, "the initial frequency of A ~ 0.3", "error: '~' between p0 and 0.3 is not read: write the value of p0 itself, " planner_advice, ruling::marks},
    {"relative_fitness_of_aa_approximately", heterozygote, "the relative fitness of aa \u2248 0.5", "error: '\u2248' between w_aa and 0.5 is not read: write the value of w_aa itself, " planner_advice, ruling::marks},
    {"number_of_ab_haplotypes_approximately", linkage, "the number of AB haplotypes \u2248 30", "error: '\u2248' between n_AB and 30 is not read: write the value of n_AB itself, " planner_advice, ruling::marks},
    {"n_aa_approximately", hardy_weinberg, "n_aa \u2248 8", "error: '\u2248' between n_aa and 8 is not read: write the value of n_aa itself, " planner_advice, ruling::marks},
    {"name_of_the_individual_approximately", pedigree, "set the name of the individual \u2248 S", "error: '\u2248' between individual and S is not read: write the value of individual itself, " planner_advice, ruling::marks},
    {"number_of_ab_haplotypes_plus_minus", linkage, "set the number of AB haplotypes \u00b1 30", "error: '\u00b1' between n_AB and 30 is not read: write the value of n_AB itself, " planner_advice, ruling::marks},
    // A word kept inside a text value: the value meant, or a refusal.
    {"tree_then_a_smile", robinson_foulds, "set tree1 to ((A,B),(C,D),(E,F)), :)", "set tree1 ((A,B),(C,D),(E,F))", ruling::bounds},
    {"use_like_a_tree", robinson_foulds, "use like ((A,B),(C,D),(E,F)) for the first tree", "error: tree1: 'like' between tree1 and ((A,B),(C,D),(E,F)) is not read: write the value of tree1 itself, " planner_advice, ruling::bounds},
    {"use_maybe_a_tree", robinson_foulds, "use maybe ((A,B),(C,D),(E,F)) for tree2", "error: tree2: 'maybe' between tree2 and ((A,B),(C,D),(E,F)) is not read: write the value of tree2 itself, " planner_advice, ruling::bounds},
    {"set_tree_to_perhaps_a_tree", faith, "set tree to perhaps ((A:1,B:2):3,(C:4,D:5):6)", "error: tree: 'perhaps' between tree and ((A:1,B:2):3,(C:4,D:5):6) is not read: write the value of tree itself, " planner_advice, ruling::bounds},
    {"set_map_to_maybe_kosambi", map_distance, "set map to maybe kosambi", "error: map: 'maybe' between map and kosambi is not read: write the value of map itself, " planner_advice, ruling::bounds},
    {"make_seqs_thankyou", diversity, "make seqs AAAA AATT ATTT thankyou", "error: seqs: 'thankyou' after AAAA AATT ATTT is not read: write the value of seqs alone", ruling::one_list},
    {"set_individual_plss", pedigree, "set individual to X plss", "error: individual: 'plss' after X is not read: write the value of individual alone", ruling::one_list},
    // Words that close a sentence after a tree, or a slip of one, are its root's label to the tree's
    // reader: refused naming both readings. A ";" or "," ends the tree, and a label of another word stays.
    {"tree_then_ta", robinson_foulds, "set tree1 to ((A,B),(C,D),(E,F)) ta", "error: tree1: 'ta' after ((A,B),(C,D),(E,F)) may be read two ways, as the label of the tree's root or as a word without meaning: write the value of tree1 so that it says which", ruling::nothing_dropped},
    {"tree_then_plss", robinson_foulds, "set tree1 to ((A,B),(C,D),(E,F)) plss", "error: tree1: 'plss' after ((A,B),(C,D),(E,F)) may be read two ways, as the label of the tree's root or as a slip of a word without meaning: write the value of tree1 so that it says which", ruling::nothing_dropped},
    {"tree_then_thankyou", robinson_foulds, "set tree1 to ((A,B),(C,D),(E,F)) thankyou", "error: tree1: 'thankyou' after ((A,B),(C,D),(E,F)) may be read two ways, as the label of the tree's root or as a slip of a word without meaning: write the value of tree1 so that it says which", ruling::nothing_dropped},
    {"tree_then_please", robinson_foulds, "set tree2 to ((A,C),(B,D),(E,F)) please", "set tree2 ((A,C),(B,D),(E,F))", ruling::wording_first},
    {"tree_with_please_glued_on", faith, "set tree to ((A:1,B:2):3,(C:4,D:5):6)please", "set tree ((A:1,B:2):3,(C:4,D:5):6)", ruling::wording_first},
    {"fitch_tree_then_thx", fitch, "set tree to ((A,B),(C,D)) thx", "error: tree: 'thx' after ((A,B),(C,D)) may be read two ways, as the label of the tree's root or as a word without meaning: write the value of tree so that it says which", ruling::nothing_dropped},
    {"tree_then_a_semicolon_and_please", robinson_foulds, "set tree1 to ((A,B),(C,D),(E,F)); please", "set tree1 ((A,B),(C,D),(E,F))", ruling::nothing_dropped},
    {"tree_then_a_comma_and_please", robinson_foulds, "set tree1 to ((A,B),(C,D),(E,F)), please", "set tree1 ((A,B),(C,D),(E,F))", ruling::nothing_dropped},
    {"switch_seqs_many_thanks", diversity, "switch seqs to ACGT ACGA ACTA many thanks", "set seqs ACGT ACGA ACTA", ruling::thanks_phrases},
    {"offspring_pleeze", cross, "offspring: aabb pleeze", "set offspring aabb pleeze", nullptr},
    {"tree_with_its_root_label", robinson_foulds, "set tree1 to ((A,B),(C,D),(E,F))root", "set tree1 ((A,B),(C,D),(E,F))root", nullptr},
    // A mark the lexicon knows, glued to a name inside a value of several parts, is named.
    {"taxon_after_less_or_equivalent", faith, "set taxa to A \u2272C", "error: taxa: '\u2272' inside '\u2272C' is not read: write the value of taxa itself, without a mark inside it", ruling::nothing_dropped},
    {"taxon_after_a_times_sign", faith, "set taxa to A \u00d7C", "error: taxa: '\u00d7' inside '\u00d7C' is not read: write the value of taxa itself, without a mark inside it", ruling::nothing_dropped},
    {"pair_after_greater_or_equivalent", pedigree, "set pedigree to [P-S, Q-S, P-D, \u2273Q-D, S-X, D-X]", "error: pedigree: '\u2273' inside '\u2273Q' is not read: write the value of pedigree itself, without a mark inside it", ruling::nothing_dropped},
    {"leaf_state_after_almost_equal", fitch, "set states to A:AACG B:AACG C:ATCG D:\u2248ATCG", "error: states: '\u2248' inside 'D:\u2248ATCG' is not read: write the value of states itself, without a mark inside it", ruling::nothing_dropped},
    // The capability's own check judges a planned value when the page computes, with the inputs the
    // sentence leaves (its messages: the table of refusals when computing, below).
    {"tree_with_a_letter_for_a_length", faith, "set tree to ((A:x,B:2):3,C:4)", "set tree ((A:x,B:2):3,C:4)", nullptr},
    {"seqs_with_an_x", diversity, "set seqs to AAAA AAAT AATX TTTT", "set seqs AAAA AAAT AATX TTTT", nullptr},
    {"two_seqs_where_four_are_needed", tajima, "set seqs to AAAA AAAT", "set seqs AAAA AAAT", nullptr},
    {"seqs_of_unequal_lengths", diversity, "set seqs to AAAA AAT AATT", "set seqs AAAA AAT AATT", nullptr},
    {"offspring_of_three_letters", cross, "set offspring to AaB", "set offspring AaB", nullptr},
    {"parent_with_a_digit", cross, "set parent1 to Aa1b", "set parent1 Aa1b", nullptr},
    {"decrease_vmax_by_all_of_it", kinetics, "decrease Vmax by 100%", "set Vmax 0", nullptr},
    {"tree_without_the_taxa", faith, "set tree to ((X:1,Y:2):1,Z:3)", "set tree ((X:1,Y:2):1,Z:3)", nullptr},
    {"tree_and_its_taxa", faith, "set tree to ((X:1,Y:2):1,Z:3) and taxa to X Y", "set tree ((X:1,Y:2):1,Z:3) | set taxa X Y", nullptr},
    {"tree_computed_before_its_taxa", faith, "set tree to ((X:1,Y:2):1,Z:3), compute and set taxa to X Y", "set tree ((X:1,Y:2):1,Z:3) | compute | set taxa X Y", nullptr},
    {"km_to_zero_then_compute", kinetics, "set Km to 0 and compute", "set Km 0 | compute", nullptr},
    // A change of an integer input takes the new value rounded, halves away from zero; the planner plans
    // the value it reads, and the capability's own checks judge it when the page computes.
    {"raise_n_by_25_percent", moran, "raise N by 25 percent", "set N 13", nullptr},
    {"divide_n_by_4", moran, "divide N by 4", "set N 3", nullptr},
    {"set_n_to_7_and_halve_it", moran, "set N to 7 and halve it", "set N 7 | set N 4", nullptr},
    {"multiply_n_by_2_55", moran, "multiply N by 2.55", "set N 26", nullptr},
    {"decrease_n_by_25_percent_sign", moran, "decrease N by 25%", "set N 8", nullptr},
    {"decrease_i_by_50_percent_sign", moran, "decrease i by 50%", "set i 1", nullptr},
    {"divide_s0_by_two_thousand", chemostat, "divide S0 by two thousand", "set S0 0.005", nullptr},
    {"make_ks_way_bigger", chemostat, "make Ks way bigger", "set Ks 10", nullptr},
    {"open_tajimas_d_and_set_seqs", home, "open Tajima's D and set seqs to ACGT ACGA", "open computational_biology/bio_tajima_d | set seqs ACGT ACGA", nullptr},
    {"multiply_n_by_minus_1", moran, "multiply N by -1", "set N -10", nullptr},
    {"halve_k", kmers, "halve k", "set k 1", nullptr},
    {"make_k_a_bit_bigger", kmers, "make k a bit bigger", "set k 2", nullptr},
    {"multiply_k_by_1_25", kmers, "multiply k by 1.25", "set k 3", nullptr},
    {"multiply_n_by_a_quarter", moran, "multiply N by 0.25", "set N 3", nullptr},
    {"decrease_n_by_15_percent", moran, "decrease N by 15%", "set N 9", nullptr},
    {"halve_an_odd_n", moran_5, "halve N", "set N 3", nullptr},
    {"triple_an_odd_n", moran_5, "triple N", "set N 15", nullptr},
    {"make_an_odd_n_slightly_smaller", moran_5, "make N slightly smaller", "set N 5", nullptr},
    {"halve_a_negative_n", moran_minus_5, "halve N", "set N -3", nullptr},
    {"make_a_negative_n_a_bit_bigger", moran_minus_5, "make N a bit bigger", "error: \"bigger\" has two readings on a value below zero: N -6, larger in size, or N -5, larger in value: write the value you want instead", ruling::size_or_value},
    {"decrease_a_negative_n_by_10_percent", moran_minus_5, "decrease N by 10%", "error: 10% with \"decrease\" has two readings on a value below zero: N -5, smaller in size, or N -6, smaller in value: write the value you want instead", ruling::size_or_value},
    {"lower_n_to_75_percent", moran, "lower N to 75%", "set N 8", ruling::share},
    {"halve_r", moran, "halve r", "set r 0.5", nullptr},
    {"multiply_r_by_2_55", moran, "multiply r by 2.55", "set r 2.55", nullptr},
    {"raise_r_by_25_percent", moran, "raise r by 25 percent", "set r 1.25", nullptr},
    {"set_n_to_12_5", moran, "set N to 12.5", "error: N: expected a whole number written exactly, got '12.5'", ruling::read_for_type},
    {"set_tree_count_past_its_largest", tree_count, "set n to 200", "set n 200", nullptr},
    // Where a value ends is the reader's: an article or a word without meaning after "make the
    // <input>" begins the value, a leaf named like a closing word is the value's wherever it
    // stands, and the sentence's closing words never stay inside a value.
    {"make_the_taxa_a_b", faith, "make the taxa A B", "set taxa A B", ruling::nothing_dropped},
    {"make_the_observed_taxa_a_d", faith, "make the observed taxa A D", "set taxa A D", ruling::nothing_dropped},
    {"make_the_seq_a_gattaca", gc, "make the seq A GATTACA", "error: seq: 'A' before GATTACA may be read two ways, as letters of GATTACA or as an article: write the value of seq so that it says which", ruling::nothing_dropped},
    {"make_the_taxa_leaves_named_now_ta", faith_closing, "make the taxa now ta", "set taxa now ta", ruling::nothing_dropped},
    {"taxa_leaves_named_ty_now_then_please", faith_closing, "set taxa to ty now please", "set taxa ty now", ruling::nothing_dropped},
    {"seq_then_right_away", gc, "set seq to GATTACA right away", "set seq GATTACA", ruling::bounds},
    {"seq_then_much_appreciated_ok", gc, "set seq to GATTACA much appreciated ok", "set seq GATTACA", ruling::bounds},
    {"taxa_then_thank_u", faith, "set taxa to B D thank u", "set taxa B D", ruling::bounds},
    {"map_then_asap", map_distance, "set map to kosambi asap", "set map kosambi", ruling::bounds},
    {"tree_then_right_away", faith, "set tree to ((A:1,B:2):3,C:4) right away", "error: tree: 'right away' after ((A:1,B:2):3,C:4) may be read two ways, as the label of the tree's root or as a word without meaning: write the value of tree so that it says which", ruling::nothing_dropped},
    {"tree_then_cheers_mate", robinson_foulds, "set tree1 to ((A,C),(B,D),(E,F)) cheers mate", "error: tree1: 'cheers mate' after ((A,C),(B,D),(E,F)) may be read two ways, as the label of the tree's root or as a word without meaning: write the value of tree1 so that it says which", ruling::nothing_dropped},
    {"tree_then_lol", robinson_foulds, "set tree1 to ((A,C),(B,D),(E,F)) lol", "error: tree1: 'lol' after ((A,C),(B,D),(E,F)) may be read two ways, as the label of the tree's root or as a word without meaning: write the value of tree1 so that it says which", ruling::nothing_dropped},
    {"seq_then_again", gc, "set seq to GATTACA again", "set seq GATTACA", ruling::bounds},
    {"tree_then_again", robinson_foulds, "set tree1 to ((A,C),(B,D),(E,F)) again", "error: tree1: 'again' after ((A,C),(B,D),(E,F)) may be read two ways, as the label of the tree's root or as a word without meaning: write the value of tree1 so that it says which", ruling::nothing_dropped},
    {"make_taxa_of_leaves_named_ty_thx", faith_closing, "make taxa ty ta", "set taxa ty ta", ruling::own_words},
    {"sodium_in_mmol_per_litre", melting, "set Na to 50 mmol/L", "set Na 50", ruling::one_reader},
    {"sodium_in_micromolar", melting, "set Na to 50 \u00b5M", "error: Na: '\u00b5M' after 50 is not read; write the value in mM, the unit of Na", ruling::one_reader},
    {"sequence_in_numbered_lines", gc, "set seq to 1 acgtacgtac gtacgt", "error: seq: '1 acgtacgtac gtacgt' is written in numbered lines, each after its position ('1'): write the letters alone, without the numbers", ruling::nothing_dropped},
    {"tree_with_a_comment", robinson_foulds, "set tree1 to ((A,C)[&&NHX:S=human],(B,D),(E,F))", "error: tree1: '((A,C)[&&NHX:S=human],(B,D),(E,F))' holds a comment in brackets ('[&&NHX:S=human]'): write the tree without it", ruling::nothing_dropped},
    // The sentence's words as they are cut and stripped before any reader sees them, in lower case,
    // in capitals and with a first capital: a thousands separator goes, politeness is stripped in
    // any case and is never a value, "again" takes no value, "a half" is 0.5.
    {"words_thousands", moran, "set N to 1,000", "set N 1000", nullptr},
    {"words_thousands_in_capitals", moran, "SET N TO 1,000", "set N 1000", nullptr},
    {"words_thousands_first_capital", moran, "Set N to 1,000", "set N 1000", nullptr},
    {"words_millions", moran, "set N to 1,000,000", "set N 1000000", nullptr},
    {"words_millions_in_capitals", moran, "SET N TO 1,000,000", "set N 1000000", nullptr},
    {"words_millions_first_capital", moran, "Set N to 1,000,000", "set N 1000000", nullptr},
    {"words_thousands_after_equals", moran, "N = 2,500", "set N 2500", nullptr},
    {"words_leading_comma", home, ",go home", "home", nullptr},
    {"words_leading_comma_in_capitals", home, ",GO HOME", "home", nullptr},
    {"words_leading_comma_first_capital", home, ",Go home", "home", nullptr},
    {"words_list_of_two_commas", shannon, "set counts to [1,200, 850]", "error: counts: '[1,200, 850]' has commas of two kinds: '1,200' may be one number, written with a thousands separator or a decimal comma, or two numbers; write each number without a comma and put ', ' between the numbers", ruling::comma},
    {"politeness_alone", home, "please", "error: Not understood: \"please\". {help}", nullptr},
    {"politeness_alone_in_capitals", home, "PLEASE", "error: Not understood: \"PLEASE\". {help}", nullptr},
    {"politeness_alone_first_capital", home, "Please", "error: Not understood: \"Please\". {help}", nullptr},
    {"politeness_thank_you", home, "thank you", "error: Not understood: \"thank you\". {help}", nullptr},
    {"politeness_thank_you_in_capitals", home, "THANK YOU", "error: Not understood: \"THANK YOU\". {help}", nullptr},
    {"politeness_thank_you_first_capital", home, "Thank you", "error: Not understood: \"Thank you\". {help}", nullptr},
    {"politeness_around_an_opening", home, "please can you open GC content for me thanks", "open computational_biology/bio_gc_content", nullptr},
    {"politeness_around_an_opening_in_capitals", home, "PLEASE CAN YOU OPEN GC CONTENT FOR ME THANKS", "open computational_biology/bio_gc_content", nullptr},
    {"politeness_around_an_opening_first_capital", home, "Please can you open GC content for me thanks", "open computational_biology/bio_gc_content", nullptr},
    {"politeness_ok_so", home, "ok, so go home please", "home", nullptr},
    {"politeness_ok_so_in_capitals", home, "OK, SO GO HOME PLEASE", "home", nullptr},
    {"politeness_ok_so_first_capital", home, "Ok, so go home please", "home", nullptr},
    {"politeness_as_a_value", edit_distance, "set seq1 to please", "error: Not understood: \"set seq1 to please\". {help}", nullptr},
    {"politeness_as_a_value_in_capitals", edit_distance, "SET SEQ1 TO PLEASE", "error: Not understood: \"SET SEQ1 TO PLEASE\". {help}", nullptr},
    {"politeness_as_a_value_first_capital", edit_distance, "Set seq1 to please", "error: Not understood: \"Set seq1 to please\". {help}", nullptr},
    {"politeness_after_equals", edit_distance, "seq1 = please", "error: Not understood: \"seq1 = please\". {help}", nullptr},
    {"politeness_after_equals_in_capitals", edit_distance, "SEQ1 = PLEASE", "error: Not understood: \"SEQ1 = PLEASE\". {help}", nullptr},
    {"politeness_after_equals_first_capital", edit_distance, "Seq1 = please", "error: Not understood: \"Seq1 = please\". {help}", nullptr},
    {"thanks_as_a_value", edit_distance, "set seq1 to thanks", "error: Not understood: \"set seq1 to thanks\". {help}", nullptr},
    {"thanks_as_a_value_in_capitals", edit_distance, "SET SEQ1 TO THANKS", "error: Not understood: \"SET SEQ1 TO THANKS\". {help}", nullptr},
    {"thanks_as_a_value_first_capital", edit_distance, "Set seq1 to thanks", "error: Not understood: \"Set seq1 to thanks\". {help}", nullptr},
    {"thank_you_as_a_value", edit_distance, "set seq1 to thank you", "error: Not understood: \"set seq1 to thank you\". {help}", nullptr},
    {"thank_you_as_a_value_in_capitals", edit_distance, "SET SEQ1 TO THANK YOU", "error: Not understood: \"SET SEQ1 TO THANK YOU\". {help}", nullptr},
    {"thank_you_as_a_value_first_capital", edit_distance, "Set seq1 to thank you", "error: Not understood: \"Set seq1 to thank you\". {help}", nullptr},
    {"politeness_as_a_protein", protein_mass, "set seq to please", "error: Not understood: \"set seq to please\". {help}", nullptr},
    {"politeness_as_a_protein_in_capitals", protein_mass, "SET SEQ TO PLEASE", "error: Not understood: \"SET SEQ TO PLEASE\". {help}", nullptr},
    {"politeness_as_a_protein_first_capital", protein_mass, "Set seq to please", "error: Not understood: \"Set seq to please\". {help}", nullptr},
    {"thanks_as_a_protein", protein_mass, "set seq to thanks", "error: Not understood: \"set seq to thanks\". {help}", nullptr},
    {"thanks_as_a_protein_in_capitals", protein_mass, "SET SEQ TO THANKS", "error: Not understood: \"SET SEQ TO THANKS\". {help}", nullptr},
    {"thanks_as_a_protein_first_capital", protein_mass, "Set seq to thanks", "error: Not understood: \"Set seq to thanks\". {help}", nullptr},
    {"please_go_home", home, "please go home", "home", nullptr},
    {"please_go_home_in_capitals", home, "PLEASE GO HOME", "home", nullptr},
    {"please_go_home_first_capital", home, "Please go home", "home", nullptr},
    {"kindly_go_home", home, "kindly go home", "home", nullptr},
    {"kindly_go_home_in_capitals", home, "KINDLY GO HOME", "home", nullptr},
    {"kindly_go_home_first_capital", home, "Kindly go home", "home", nullptr},
    {"just_go_home", home, "just go home", "home", nullptr},
    {"just_go_home_in_capitals", home, "JUST GO HOME", "home", nullptr},
    {"just_go_home_first_capital", home, "Just go home", "home", nullptr},
    {"go_home_please", home, "go home please", "home", nullptr},
    {"go_home_please_in_capitals", home, "GO HOME PLEASE", "home", nullptr},
    {"go_home_please_first_capital", home, "Go home please", "home", nullptr},
    {"hide_the_sidebar_please", home, "hide the sidebar please", "nav hide", nullptr},
    {"hide_the_sidebar_please_in_capitals", home, "HIDE THE SIDEBAR PLEASE", "nav hide", nullptr},
    {"hide_the_sidebar_please_first_capital", home, "Hide the sidebar please", "nav hide", nullptr},
    {"copy_the_answer_thanks", gc, "copy the answer thanks", "copy answer", nullptr},
    {"copy_the_answer_thanks_in_capitals", gc, "COPY THE ANSWER THANKS", "copy answer", nullptr},
    {"copy_the_answer_thanks_first_capital", gc, "Copy the answer thanks", "copy answer", nullptr},
    {"next_figure_thanks", gc, "next figure thanks", "next figure", nullptr},
    {"next_figure_thanks_in_capitals", gc, "NEXT FIGURE THANKS", "next figure", nullptr},
    {"next_figure_thanks_first_capital", gc, "Next figure thanks", "next figure", nullptr},
    {"sequence_then_please", edit_distance, "set seq1 to GATTACA please", "set seq1 GATTACA", nullptr},
    {"sequence_then_please_in_capitals", edit_distance, "SET SEQ1 TO GATTACA PLEASE", "set seq1 GATTACA", nullptr},
    {"sequence_then_please_first_capital", edit_distance, "Set seq1 to GATTACA please", "set seq1 GATTACA", nullptr},
    {"a_half", kinetics, "set X to a half", "set X 0.5", nullptr},
    {"a_half_in_capitals", kinetics, "SET X TO A HALF", "set X 0.5", nullptr},
    {"a_half_first_capital", kinetics, "Set X to a half", "set X 0.5", nullptr},
    {"again_after_a_value_set", edit_distance, "set seq1 to KITTEN and set seq2 to AGAIN", "set seq1 KITTEN | set seq2 AGAIN", nullptr},
    {"again_after_a_value_set_in_capitals", edit_distance, "SET SEQ1 TO KITTEN AND SET SEQ2 TO AGAIN", "set seq1 KITTEN | set seq2 AGAIN", nullptr},
    {"again_after_a_value_set_first_capital", edit_distance, "Set seq1 to KITTEN and set seq2 to AGAIN", "set seq1 KITTEN | set seq2 AGAIN", nullptr},
    {"again_after_a_protein_set", blosum62, "set seq1 to HEAGAWGHEE and set seq2 to AGAIN", "set seq1 HEAGAWGHEE | set seq2 AGAIN", nullptr},
    {"again_after_a_protein_set_in_capitals", blosum62, "SET SEQ1 TO HEAGAWGHEE AND SET SEQ2 TO AGAIN", "set seq1 HEAGAWGHEE | set seq2 AGAIN", nullptr},
    {"again_after_a_protein_set_first_capital", blosum62, "Set seq1 to HEAGAWGHEE and set seq2 to AGAIN", "set seq1 HEAGAWGHEE | set seq2 AGAIN", nullptr},
    {"again_as_taxa", faith, "set taxa to again", "set taxa again", nullptr},
    {"again_as_taxa_in_capitals", faith, "SET TAXA TO AGAIN", "set taxa AGAIN", nullptr},
    {"again_as_taxa_first_capital", faith, "Set taxa to again", "set taxa again", nullptr},
    {"again_as_a_protein", protein_mass, "set seq to AGAIN", "set seq AGAIN", nullptr},
    {"again_as_a_protein_in_capitals", protein_mass, "SET SEQ TO AGAIN", "set seq AGAIN", nullptr},
    {"again_as_a_protein_first_capital", protein_mass, "Set seq to AGAIN", "set seq AGAIN", nullptr},
    {"choice_then_ok", map_distance, "set map to kosambi ok", "set map kosambi", nullptr},
    {"choice_then_ok_in_capitals", map_distance, "SET MAP TO KOSAMBI OK", "set map kosambi", nullptr},
    {"choice_then_ok_first_capital", map_distance, "Set map to kosambi ok", "set map kosambi", nullptr},
};

// Puts the program's present help text in place of each "{help}", so that a change to the help
// needs no change to the table. A text without the mark comes back as it was. The text is taken by
// value, because it is changed in place and then returned.
std::string expanded(std::string text) {
    // Copied into a string once, as both the replacement and its length are needed in each round
    // of the loop.
    const std::string help(talvio::intent::help_text());
    // The search goes on behind the text just put in, at + help.size(), and not at the start: if
    // the help itself ever held "{help}", a search from the start would find it again without end.
    // The 6 replaced below is the length of "{help}". After a replacement at the very end the
    // search starts at the end of the text and finds nothing, which ends the loop.
    for (size_t at = text.find("{help}"); at != std::string::npos; at = text.find("{help}", at + help.size()))
        text.replace(at, 6, help);
    // By now each mark of the original text is replaced, including a second one in the same row; a
    // row with two requests that both answer with help would need that.
    return text;
}

// Holds no state of its own: each case takes its row from GetParam and hands the page and the
// sentence to outcome, so no case here relies on another having run before it.
class DescribedSentences : public ::testing::TestWithParam<Example> {};

// Plans the sentence and compares the written form of the whole result, so an extra action, a lost
// one or a changed word of a message all fail. It checks the plan only; what the capability says
// to the planned values is checked by the suite over refused_computing.
TEST_P(DescribedSentences, PlanAsDescribed) {
    const Example& row = GetParam();
    // The result is one text for either case, a plan or a refusal, the latter starting with
    // "error: ". Rows can thus expect both kinds through the same comparison.
    const std::string got = outcome(row.sentence, row.page);
    // A copy that may be changed, since the help text is filled in here and a final "..." may be
    // cut off below.
    std::string want = expanded(row.outcome);
    // The null test has to come first: adding a null char pointer to a std::string is undefined.
    // With a ruling the text is added to the failure message, so that whoever sees the row fail
    // knows which decision the expectation rests on.
    const std::string because = row.ruling ? std::string(" (by the ruling: ") + row.ruling + ")" : std::string();
    // Only dots at the very end open a row up; dots elsewhere are compared as they stand. The row
    // "explain it" uses this, because the explanation that follows "say: " is long and is not
    // under test here.
    if (want.ends_with("...")) {
        // Removes exactly the three dots just found, so the size cannot go below zero. What stays
        // is the required beginning: "tab explanation say: ..." becomes "tab explanation say: ",
        // with its last blank.
        want.resize(want.size() - 3);
        // Prints the full result on failure, since a failed starts_with by itself reports only
        // false and not what was planned.
        EXPECT_TRUE(got.starts_with(want)) << row.sentence << because << "\n got: " << got;
    } else {
        // An exact match, used for nearly all rows. It also guards the wording of the messages, so
        // a message changed on purpose means changing each row that quotes it.
        EXPECT_EQ(got, want) << row.sentence << because;
    }
}

// No name generator is given, so GoogleTest names the cases by their position in the table, from
// 0. A row put in the middle shifts the numbers of the rows after it, which matters to a filter
// that picks a case by number.
INSTANTIATE_TEST_SUITE_P(Examples, DescribedSentences, ::testing::ValuesIn(examples));

// Each ruling named changes at least one row, and every row's name is its own.
TEST(DescribedSentencesTable, RulingsNamedAndRowsDistinct) {
    // Filled in the loop to find a repeated name: insert reports through its second member whether
    // the name was new.
    std::set<std::string> names;
    // Holds strings and not pointers, so rulings are compared by their words; two rows that name
    // the same ruling count once.
    std::set<std::string> rulings;
    // Counts rows and not rulings, so it is at least as large as the set of rulings: a ruling
    // named by three rows adds 3 here and 1 there.
    size_t ruled = 0;
    for (const Example& row : examples) {
        // An expectation and not an assertion, so the loop goes on and one run reports each
        // repeated name.
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        // Rows without a ruling hold a null pointer, which must not reach the set, as a
        // std::string cannot be made from it.
        if (row.ruling) {
            rulings.insert(row.ruling);
            ++ruled;
        }
    }
    // These five rulings have to be named by at least one row, so deleting the last row of one of
    // them fails here. The others are not asked for by name; they show up only in the total
    // printed below.
    for (const char* named :
         {ruling::every_word, ruling::symbol_case, ruling::number_words, ruling::comma, ruling::one_reader})
        EXPECT_TRUE(rulings.contains(named)) << named;
    // For information only: the three counts go to the test output and none is compared with a
    // fixed number, so adding rows needs no change here.
    std::cout << "rows " << std::size(examples) << ", rows with a ruling " << ruled << ", rulings named "
              << rulings.size() << "\n";
}

}  // namespace

// A value planned that the capability does not take is refused where the page computes it, with the
// capability's own message; the plan of each sentence is a row of the table above.
struct RefusedComputing {
    // This type stands outside the unnamed namespace, which is closed above, so its name is
    // visible to the whole test program and must not be used for a different type in another file
    // linked with it. The page constants can still be used, since the rest of this file sees them.
    // In this table the field serves the reader: no test compares it or checks that it is unique.
    const char* name;
    // Matters as much as the sentence: the values the sentence leaves alone come from here and can
    // be the reason for the refusal. A new tree without A fails only because the page's own taxa
    // still name A.
    const char* page;
    // Has to be one that plans. If the planner itself came to refuse it, the capability would not
    // be reached and its message could not be shown.
    const char* sentence;
    // The complete text, compared exactly. It may come with the capability's title in front, as
    // "Tajima's D: at least 4 sequences are needed.", or start with the input alone, as "N: must
    // be at least 2, got -10."
    const char* message;  // what the answer shows
};

// The numbers in the messages follow from the plan. 10 * -1 is -10, below the least N of 2; -5
// halved is -2.5 and is rounded to -3; Km 2 less 2 is 0, which is not positive; and 1200000 is
// above the 100000 that the Moran page allows. Other rows fail through two inputs together, as a
// taxon Z that the tree does not have, which the planner cannot judge by looking at one value.
const RefusedComputing refused_computing[] = {
    {"set_n_to_one_million_two_hundred_thousand", moran, "set N to one million two hundred thousand", "Fixation probability in the Moran process: N must be a whole number of individuals (2 to 100000)."},
    {"set_n_to_two_hundred_thousand", moran, "set N to two hundred thousand", "Fixation probability in the Moran process: N must be a whole number of individuals (2 to 100000)."},
    {"open_tajimas_d_and_set_seqs", home, "open Tajima's D and set seqs to ACGT ACGA", "Tajima's D: at least 4 sequences are needed."},
    {"two_seqs_where_four_are_needed", tajima, "set seqs to AAAA AAAT", "Tajima's D: at least 4 sequences are needed."},
    {"multiply_n_by_minus_1", moran, "multiply N by -1", "N: must be at least 2, got -10."},
    {"halve_a_negative_n", moran_minus_5, "halve N", "N: must be at least 2, got -3."},
    {"set_tree_count_past_its_largest", tree_count, "set n to 200", "n: must be at most 100, got 200."},
    {"set_km_to_5_kinetics", kinetics, "set Km to -5", "Time to reach a conversion in a Michaelis-Menten reaction: Km must be a positive number."},
    {"decrease_km_by_2", kinetics, "decrease Km by 2", "Time to reach a conversion in a Michaelis-Menten reaction: Km must be a positive number."},
    {"km_to_zero_then_compute", kinetics, "set Km to 0 and compute", "Time to reach a conversion in a Michaelis-Menten reaction: Km must be a positive number."},
    {"decrease_vmax_by_all_of_it", kinetics, "decrease Vmax by 100%", "Time to reach a conversion in a Michaelis-Menten reaction: Vmax must be a positive number."},
    {"set_x_to_5", kinetics, "set x to 5", "Time to reach a conversion in a Michaelis-Menten reaction: the fraction converted must lie strictly between 0 and 1."},
    {"set_taxa_not_on_the_tree", faith, "set taxa to A Z", "Faith's phylogenetic diversity: Z is not a leaf of the tree."},
    {"set_individual_not_in_the_pedigree", pedigree, "set individual to Z", "Inbreeding coefficient from a pedigree: Z is not in the pedigree."},
    {"tree_with_a_letter_for_a_length", faith, "set tree to ((A:x,B:2):3,C:4)", "Faith's phylogenetic diversity: a branch length must be a number."},
    {"seqs_with_an_x", diversity, "set seqs to AAAA AAAT AATX TTTT", "Nucleotide diversity: sequences must be DNA (A, C, G, T) without gaps."},
    {"seqs_of_unequal_lengths", diversity, "set seqs to AAAA AAT AATT", "Nucleotide diversity: the sequences must be aligned (equal lengths)."},
    {"offspring_of_three_letters", cross, "set offspring to AaB", "Probability of an offspring genotype in a cross: offspring: 'AaB' must be letter pairs, one pair per locus (e.g. AaBb)."},
    {"parent_with_a_digit", cross, "set parent1 to Aa1b", "Probability of an offspring genotype in a cross: parent1: 'Aa1b' must be letter pairs, one pair per locus (e.g. AaBb)."},
    {"offspring_pleeze", cross, "offspring: aabb pleeze", "Probability of an offspring genotype in a cross: offspring: 'aabb pleeze' must be letter pairs, one pair per locus (e.g. AaBb)."},
    {"tree_without_the_taxa", faith, "set tree to ((X:1,Y:2):1,Z:3)", "Faith's phylogenetic diversity: A is not a leaf of the tree."},
    {"note_after_a_tree", robinson_foulds, "set tree1 to ((A,B),(C,D),(E,F)); // best tree", "Robinson-Foulds distance between two trees: unreadable text after the tree."},
    {"divide_s0_by_two_thousand", chemostat, "divide S0 by two thousand", "Chemostat steady state (Monod kinetics): washout: the steady-state substrate would exceed the feed concentration."},
    {"make_ks_way_bigger", chemostat, "make Ks way bigger", "Chemostat steady state (Monod kinetics): washout: the steady-state substrate would exceed the feed concentration."},
};

// Shares its name with the suite of the plain TEST below. That works because GoogleTest puts the
// instance's prefix before the name of this parameterized suite, so the two stay separate.
class RefusedWhenComputed : public ::testing::TestWithParam<RefusedComputing> {};

// Goes one step further than the suite above: the sentence is planned and the page then computes
// from the planned values. It pins down where a bad value is stopped, in the capability with its
// own message and not in the planner.
TEST_P(RefusedWhenComputed, ShowsTheCapabilitysMessage) {
    const RefusedComputing& row = GetParam();
    // The helper gives no value when the page answers. "(answered)" then takes its place, so a row
    // that is no longer refused fails with a readable comparison instead of reading an empty
    // optional.
    EXPECT_EQ(talvio::planner_test::refused_when_computed(row.sentence, row.page).value_or("(answered)"), row.message)
        << row.sentence;
}

// The prefix Examples is used again here; this is allowed because it has to be unique only for one
// fixture, not across the file.
INSTANTIATE_TEST_SUITE_P(Examples, RefusedWhenComputed, ::testing::ValuesIn(refused_computing));

// The values the page answers with stay answered: a value the planner rounds, a sentence that sets a
// value and the input it depends on, a float input changed.
TEST(RefusedWhenComputed, NotWhereTheCapabilityTakesTheValues) {
    // The element type is written out because a nested braced list gives the loop nothing to
    // deduce it from. The cases are near neighbours of refused ones: N 12.5 is rounded to 13 and i
    // 0.5 to 1, which keeps both in range; r stays 2.55; and the tree that is refused alone passes
    // once the taxa X and Y are set in the same sentence. No refusal is written as nullopt.
    for (const auto& [page, sentence] : std::initializer_list<std::pair<const char*, const char*>>{
             {moran, "raise N by 25 percent"},
             {moran, "halve i"},
             {moran, "multiply r by 2.55"},
             {faith, "set tree to ((X:1,Y:2):1,Z:3) and taxa to X Y"},
         })
        EXPECT_EQ(talvio::planner_test::refused_when_computed(sentence, page), std::nullopt) << sentence;
}

// A value of politeness alone is no value: on pages whose capability computes from any letters, the
// sentence is refused, so carried out it sets nothing and computes nothing.
struct PolitenessAlone {
    // Says which page and which word the row is about. The test below does not print it; its
    // failure message quotes the sentence and what it planned.
    const char* name;
    // The pages used are ones whose inputs could take the words as letters. On a page that takes
    // only DNA, "please" would be refused for its letters, and the row would show nothing about
    // politeness.
    const char* page;
    // The polite word stands where the value belongs. Compare "set seq1 to GATTACA please", where
    // a value is left once the word is taken off and the sentence plans.
    const char* sentence;
};

// Varies what might let the word through: capitals, a point or "!" at the end, "=" in place of
// "to", and the order "use thanks for seq2". The last row adds "and compute": a sentence is
// planned as a whole or not at all, so the second request must not run with the old sequence after
// the first is refused.
const PolitenessAlone politeness_alone[] = {
    {"edit_distance_please", "bio_edit_distance", "set seq1 to please"},
    {"edit_distance_thanks_after_equals", "bio_edit_distance", "seq1 = thanks"},
    {"edit_distance_thank_you", "bio_edit_distance", "set seq2 to thank you"},
    {"edit_distance_please_in_capitals", "bio_edit_distance", "set seq1 to PLEASE"},
    {"edit_distance_please_with_a_point", "bio_edit_distance", "set seq1 to please."},
    {"edit_distance_thanks_with_a_mark", "bio_edit_distance", "set seq2 to thanks!"},
    {"alignment_please", "bio_global_alignment_score", "set seq1 to Please"},
    {"alignment_thanks_for", "bio_global_alignment_score", "use thanks for seq2"},
    {"protein_mass_please", "bio_protein_mass", "set seq to please"},
    {"protein_mass_thanks", "bio_protein_mass", "set seq to thanks"},
    {"protein_mass_thank_you_in_capitals", "bio_protein_mass", "SET SEQ TO THANK YOU"},
    {"protein_mass_please_after_a_computation", "bio_protein_mass", "set seq to please and compute"},
};

// A suite of its own because it expects less than DescribedSentences does: no plan at all,
// whatever the message. A reworded refusal therefore does not touch these rows.
class PolitenessAloneCarriedOut : public ::testing::TestWithParam<PolitenessAlone> {};

// Stops at the plan and computes nothing itself. That is enough, since a refusal carries no list
// of actions that could be carried out.
TEST_P(PolitenessAloneCarriedOut, SetsNothingAndComputesNothing) {
    using namespace talvio;
    // A reference to the parameter, which GoogleTest keeps alive while the test runs.
    const PolitenessAlone& row = GetParam();
    // The result holds either a plan or a refusal. It is kept in a variable because the pointer
    // taken from it next points into it.
    const PlanResult result = plan_sentence(row.sentence, planner_test::page_state(row.page));
    // get_if gives a null pointer when the result holds something other than a Plan, so null is
    // the expected outcome here. If a plan does come back, the message below plans the sentence
    // again to show its actions; GoogleTest evaluates that part only on failure.
    const auto* plan = std::get_if<Plan>(&result);
    // Refused: the step runner carries out nothing of a refused sentence, so nothing is set or computed.
    EXPECT_EQ(plan, nullptr) << row.sentence << " plans " << planner_test::outcome(row.sentence, row.page);
}

// Each row becomes a case of its own, so one polite word that gets through does not hide the
// results for the others.
INSTANTIATE_TEST_SUITE_P(Examples, PolitenessAloneCarriedOut, ::testing::ValuesIn(politeness_alone));
