// The kinetics procedures: every worked example and edge case through the engine's JSON solve entry
// (inputs typed as a user types them), and the procedures' own checks by direct calls where the
// engine's coercion answers first.
//
// The solved values were checked against an independent Python computation of the same steps and
// agree bit for bit; the line fits agree with SciPy's linregress to every printed digit. SciPy's
// curve_fit puts the Michaelis-Menten fit of S [0.5, 1, 2, 5] at Vmax 8.50005521207, Km
// 1.40001436946, here 8.50005520631 and 1.40001436689: the exact residual sum of squares is the
// same at both to 16 digits, so the tenth digit is not determined by the data. Its Hill fit of
// S [0.5, 1, 2, 4, 8, 16] (9.58247185285, 2.93749695505, 1.86334907779) agrees with this one
// within 2e-10 relative.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "bio/lib.hpp"
#include "bio_test_util.hpp"
#include "solve_table.hpp"
#include "procedures/kinetics.hpp"
#include "procedures/line_fit.hpp"
#include "tal/engine/solve_json.hpp"

namespace {

// Two tables drive everything here. Each row of k_solve sends a capability key and a JSON inputs
// object through the engine, and the outcome text is trimmed of its engine-owned parts and
// compared character for character. Each row of k_direct holds a small function that calls a
// procedure or shared helper with ready-made values, so that inputs the engine would convert or
// refuse on its own still reach the procedure's checks. The small builder functions above each
// table must stay ahead of it, because the rows use them.
BIO_PRINT_ROWS_BY_NAME()

using namespace bio::test;
using tal::ErrorKind;

// ---- through the engine ----

struct SolveCase {
    // Goes into the generated test name through row_name. GoogleTest requires those names to be
    // unique within the suite and made of letters, digits and underscores, so a new row must not
    // reuse a name or contain spaces or hyphens.
    const char* name;
    // Selects the procedure to run. Several rows share a key and differ in their inputs, and mm1
    // and mm2 are sent to four different keys to compare the fitting methods on the same data.
    const char* key;
    // Most rows give numbers as quoted text, such as "1, 2, 4, 8", while some give real JSON
    // arrays, such as [1e200, 2e200]. Both forms are meant to reach the procedure as the same kind
    // of list, so keep a few of each when changing rows.
    std::string inputs;    // the request's "inputs" object
    // Compared as plain text, so 10.0 and 10 differ, and so do two values listed in another order.
    // A solved row must stop right after the brackets that close "values", without the final
    // brace, because the test cuts the real outcome at that point. A refused row needs its closing
    // brace.
    std::string expected;  // the whole outcome, or for a solved one its text up to "values" included
};

// The rejected outcome of a procedure's own check, as the engine words it.
std::string rejected(const char* capability, const char* message, const char* solved_for) {
    // The capability title and the message are joined as "title: message." and the full stop is
    // added here, so callers pass the message without one. Both texts go into the JSON as they
    // stand, which means a quote or backslash in them would have to arrive already escaped. The
    // result contains "solved_for", unlike refusals that come from the engine's own input
    // conversion, such as "S: needs at least 3 entries, got 2.", which the table therefore spells
    // out in full.
    return std::string(R"({"outcome":"INVALID_INPUT","message":")") + capability + ": " + message +
           R"(.","value":null,"unit":null,"solved_for":")" + solved_for + R"("})";
}

// The refusal of extreme but valid numbers that carry the computation past the float range.
std::string out_of_range(const char* capability, const char* inputs, const char* solved_for) {
    // The inputs argument is the name shown to the user, such as F or S, not the numbers
    // themselves. A typical case is projection_overflow: with fecundities 1e308 and 1e308 and one
    // individual in each class, the first step needs 2e308 births, above the largest double of
    // about 1.8e308. The row expects a refusal that names F rather than an infinite or NaN total.
    const std::string message = std::string("the numbers in ") + inputs +
                                " are too large or too small for this computation (a step of it passes the range of "
                                "floating-point numbers, about 1e-308 to 1e308)";
    // The message is kept in a named string so that the pointer from c_str() stays valid for the
    // whole call. rejected copies the characters into its own result, so nothing refers to this
    // local afterwards.
    return rejected(capability, message.c_str(), solved_for);
}

// Must match the title the engine puts before a refusal, letter for letter. The solved rows of
// this capability can be checked by hand: in projection_worked, classes of 100, 50 and 20 with
// fecundities 0, 1.5 and 1 give 1.5*50 + 1*20 = 95 newborns, survivors 0.5*100 = 50 and 0.8*50 =
// 40, and a total of 185. With t = 0 the starting numbers come back unchanged.
const char* const leslie_projection = "Leslie matrix population projection";
// Also must match the engine's wording exactly. The growth_golden row shows how its values hang
// together: fecundities 1 and 2 with survival 0.5 give lambda^2 = lambda + 1, so lambda1 is
// 1.61803398875, r is its natural logarithm 0.48121182506, and R0 is 1 + 2*0.5 = 2. The stable
// shares add up to 1.
const char* const leslie_growth = "Leslie matrix growth rate and stable age distribution";

// These rates follow v = 10 S / (1 + S), so a correct method must return Vmax 10 and Km 1. On the
// double-reciprocal line, for instance, S = 1 and S = 2 give 1/v of 0.2 and 0.15 at 1/S of 1 and
// 0.5, hence slope 0.1, intercept 0.1, Vmax = 1/0.1 and Km = 0.1/0.1. Two rates are rounded to ten
// decimals, which is why some rows expect 0.999999999997 instead of 1.0.
const char* const mm1 = R"j({"S":"1, 2, 4, 8","v":"5, 6.6666666667, 8, 8.8888888889"})j";
// These rates do not lie exactly on a curve, so the methods weight the errors differently and must
// disagree: Km is 1.40001 from the nonlinear fit, 1.47542 from Lineweaver-Burk, 1.39737 from
// Hanes-Woolf and 1.44637 from Eadie-Hofstee. With mm1 alone, a key wired to the wrong method
// could still give the right-looking answer.
const char* const mm2 = R"j({"S":"0.5, 1, 2, 5","v":"2.2, 3.5, 5.1, 6.6"})j";

// Several rows break two rules at once to fix which check speaks first. For example, lb_unequal
// has both unequal lengths and a negative rate and expects the length message, time_s0_before_x
// has a bad S0 and a bad X and expects S0, and projection_f_before_n0 expects the fecundity
// message ahead of the faults in n0 and t. Reordering checks in a procedure changes these
// outcomes. Limits are tested from both sides where that matters: an extent Vmax t / Km of 600 is
// solved and 600.5 refused, and 500 steps pass in the direct table while 501 fail here.
const SolveCase k_solve[] = {
    // the Michaelis-Menten fit
    {"mm_fit_worked", "bio_michaelis_menten_fit", mm1,
     R"j({"outcome":"SOLVED","message":"","value":0.999999999997,"unit":"","solved_for":"Km","values":[["Vmax",10.0,""],["Km",0.999999999997,""]])j"},
    {"mm_fit_second", "bio_michaelis_menten_fit", mm2,
     R"j({"outcome":"SOLVED","message":"","value":1.40001436689,"unit":"","solved_for":"Km","values":[["Vmax",8.50005520631,""],["Km",1.40001436689,""]])j"},
    {"mm_fit_three_distinct", "bio_michaelis_menten_fit",
     R"j({"S":"2, 2, 4, 8","v":"5, 6.6666666667, 8, 8.8888888889"})j",
     R"j({"outcome":"SOLVED","message":"","value":1.70343968082,"unit":"","solved_for":"Km","values":[["Vmax",10.9635377965,""],["Km",1.70343968082,""]])j"},
    {"mm_fit_two_distinct", "bio_michaelis_menten_fit", R"j({"S":"1, 1, 2, 2","v":"1, 2, 3, 4"})j",
     rejected("Michaelis-Menten nonlinear least-squares fit",
              "at least 3 different substrate concentrations are needed", "Km")},
    {"mm_fit_no_saturation", "bio_michaelis_menten_fit", R"j({"S":"1, 2, 4, 8","v":"1, 2, 4, 8"})j",
     rejected("Michaelis-Menten nonlinear least-squares fit",
              "the data do not determine Km (the best fit lies at the edge of the search range)", "Km")},
    {"mm_fit_saturated", "bio_michaelis_menten_fit", R"j({"S":"1, 2, 4, 8","v":"3, 3, 3, 3"})j",
     rejected("Michaelis-Menten nonlinear least-squares fit",
              "the data do not determine Km (the best fit lies at the edge of the search range)", "Km")},
    {"mm_fit_unequal", "bio_michaelis_menten_fit", R"j({"S":"1, 2, 4, 8","v":"1, 2, 4"})j",
     rejected("Michaelis-Menten nonlinear least-squares fit",
              "S and v must be lists of equal length (at least 3 points)", "Km")},
    {"mm_fit_zero_rate", "bio_michaelis_menten_fit", R"j({"S":"1, 2, 4","v":"1, 0, 4"})j",
     rejected("Michaelis-Menten nonlinear least-squares fit", "every concentration and rate must be a positive number",
              "Km")},
    {"mm_fit_too_few", "bio_michaelis_menten_fit", R"j({"S":"1, 2","v":"1, 2"})j",
     R"j({"outcome":"INVALID_INPUT","message":"S: needs at least 3 entries, got 2.","value":null,"unit":null})j"},
    {"mm_fit_letters", "bio_michaelis_menten_fit", R"j({"S":"a, b, c","v":"1, 2, 3"})j",
     R"j({"outcome":"INVALID_INPUT","message":"S: 'a' is not a number.","value":null,"unit":null})j"},
    {"mm_fit_nan", "bio_michaelis_menten_fit", R"j({"S":"1, 2, nan","v":"1, 2, 3"})j",
     R"j({"outcome":"INVALID_INPUT","message":"S: 'nan' is not a finite number.","value":null,"unit":null})j"},
    {"mm_fit_empty", "bio_michaelis_menten_fit", R"j({"S":"","v":"1, 2, 3"})j",
     R"j({"outcome":"INVALID_INPUT","message":"S: needs at least 3 entries, got 0.","value":null,"unit":null})j"},

    // the linearised fits
    {"lb_worked", "bio_lineweaver_burk", mm1,
     R"j({"outcome":"SOLVED","message":"","value":1.0,"unit":"","solved_for":"Km","values":[["Vmax",10.0,""],["Km",1.0,""],["r2",1.0,""]])j"},
    {"lb_second", "bio_lineweaver_burk", mm2,
     R"j({"outcome":"SOLVED","message":"","value":1.47542149819,"unit":"","solved_for":"Km","values":[["Vmax",8.69516077399,""],["Km",1.47542149819,""],["r2",0.999592776667,""]])j"},
    {"lb_proportional", "bio_lineweaver_burk", R"j({"S":"1, 2","v":"1, 2"})j",
     rejected("Lineweaver-Burk fit of Michaelis-Menten data",
              "the double-reciprocal line must have a positive slope and intercept", "Km")},
    {"lb_equal_rates", "bio_lineweaver_burk", R"j({"S":"1, 2, 4, 8","v":"3, 3, 3, 3"})j",
     rejected("Lineweaver-Burk fit of Michaelis-Menten data",
              "the double-reciprocal line must have a positive slope and intercept", "Km")},
    {"lb_falling", "bio_lineweaver_burk", R"j({"S":"1, 2","v":"3, 2"})j",
     rejected("Lineweaver-Burk fit of Michaelis-Menten data",
              "the double-reciprocal line must have a positive slope and intercept", "Km")},
    {"lb_one_concentration", "bio_lineweaver_burk", R"j({"S":"2, 2, 2","v":"1, 2, 3"})j",
     rejected("Lineweaver-Burk fit of Michaelis-Menten data", "the x values must not all be equal", "Km")},
    {"lb_unequal", "bio_lineweaver_burk", R"j({"S":"1, 2, 3","v":"1, -2"})j",
     rejected("Lineweaver-Burk fit of Michaelis-Menten data",
              "S and v must be lists of equal length (at least 2 points)", "Km")},
    {"hw_worked", "bio_hanes_woolf", mm1,
     R"j({"outcome":"SOLVED","message":"","value":0.999999999997,"unit":"","solved_for":"Km","values":[["Vmax",10.0,""],["Km",0.999999999997,""],["r2",1.0,""]])j"},
    {"hw_second", "bio_hanes_woolf", mm2,
     R"j({"outcome":"SOLVED","message":"","value":1.3973707798,"unit":"","solved_for":"Km","values":[["Vmax",8.47375759387,""],["Km",1.3973707798,""],["r2",0.999394160204,""]])j"},
    {"hw_proportional", "bio_hanes_woolf", R"j({"S":"1, 2","v":"1, 2"})j",
     rejected("Hanes-Woolf fit of Michaelis-Menten data",
              "the Hanes-Woolf line must have a positive slope and intercept", "Km")},
    {"hw_equal_rates", "bio_hanes_woolf", R"j({"S":"1, 2","v":"2, 2"})j",
     rejected("Hanes-Woolf fit of Michaelis-Menten data",
              "the Hanes-Woolf line must have a positive slope and intercept", "Km")},
    {"hw_one_concentration", "bio_hanes_woolf", R"j({"S":"2, 2, 2","v":"1, 2, 3"})j",
     rejected("Hanes-Woolf fit of Michaelis-Menten data", "the x values must not all be equal", "Km")},
    {"eh_worked", "bio_eadie_hofstee", mm1,
     R"j({"outcome":"SOLVED","message":"","value":1.0,"unit":"","solved_for":"Km","values":[["Vmax",10.0,""],["Km",1.0,""],["r2",1.0,""]])j"},
    {"eh_second", "bio_eadie_hofstee", mm2,
     R"j({"outcome":"SOLVED","message":"","value":1.44637496589,"unit":"","solved_for":"Km","values":[["Vmax",8.60595833712,""],["Km",1.44637496589,""],["r2",0.995783676378,""]])j"},
    {"eh_two_points", "bio_eadie_hofstee", R"j({"S":"1, 2","v":"5, 6.6666666667"})j",
     R"j({"outcome":"SOLVED","message":"","value":1.00000000003,"unit":"","solved_for":"Km","values":[["Vmax",10.0000000002,""],["Km",1.00000000003,""],["r2",1.0,""]])j"},
    {"eh_proportional", "bio_eadie_hofstee", R"j({"S":"1, 2, 4","v":"2, 4, 8"})j",
     rejected("Eadie-Hofstee fit of Michaelis-Menten data", "the x values must not all be equal", "Km")},
    {"eh_falling", "bio_eadie_hofstee", R"j({"S":"1, 2, 4, 8","v":"4, 3, 2, 1"})j",
     rejected("Eadie-Hofstee fit of Michaelis-Menten data",
              "the Eadie-Hofstee line must have a negative slope and a positive intercept", "Km")},
    {"hw_huge_concentrations", "bio_hanes_woolf",
     R"j({"S":[1e200, 2e200, 4e200, 8e200],"v":[5, 6.6666666667, 8, 8.8888888889]})j",
     out_of_range("Hanes-Woolf fit of Michaelis-Menten data", "S", "Km")},
    {"eh_huge_rates", "bio_eadie_hofstee", R"j({"S":[1, 2, 4, 8],"v":[1e300, 1e300, 1e300, 1e300]})j",
     out_of_range("Eadie-Hofstee fit of Michaelis-Menten data", "v", "Km")},
    {"hill_fit_huge_rates", "bio_hill_fit", R"j({"S":[1, 2, 4, 8, 16],"v":[1e300, 1e300, 1e300, 1e300, 1e300]})j",
     out_of_range("Hill equation nonlinear least-squares fit", "v", "n")},
    {"eh_unequal", "bio_eadie_hofstee", R"j({"S":"1, 2, 4, 8","v":"4, 3, 2"})j",
     rejected("Eadie-Hofstee fit of Michaelis-Menten data", "S and v must be lists of equal length (at least 2 points)",
              "Km")},
    {"eh_infinite", "bio_eadie_hofstee", R"j({"S":"1, inf","v":"4, 3"})j",
     R"j({"outcome":"INVALID_INPUT","message":"S: 'inf' is not a finite number.","value":null,"unit":null})j"},

    // the Hill plot
    {"hill_plot_worked", "bio_hill_plot", R"j({"S":"1, 2, 4, 8","Y":"0.0588235294118, 0.2, 0.5, 0.8"})j",
     R"j({"outcome":"SOLVED","message":"","value":2.0,"unit":"","solved_for":"n","values":[["n",2.0,""],["K",4.0,""],["r2",1.0,""]])j"},
    {"hill_plot_second", "bio_hill_plot", R"j({"S":"10, 20, 40","Y":"0.1, 0.4, 0.8"})j",
     R"j({"outcome":"SOLVED","message":"","value":2.58496250072,"unit":"","solved_for":"n","values":[["n",2.58496250072,""],["K",23.3965269138,""],["r2",1.0,""]])j"},
    {"hill_plot_two_points", "bio_hill_plot", R"j({"S":"1, 2","Y":"0.2, 0.5"})j",
     R"j({"outcome":"SOLVED","message":"","value":2.0,"unit":"","solved_for":"n","values":[["n",2.0,""],["K",2.0,""],["r2",1.0,""]])j"},
    {"hill_plot_y_one", "bio_hill_plot", R"j({"S":"1, 2","Y":"0.2, 1"})j",
     rejected("Hill coefficient from a Hill plot", "Y must be a fraction between 0 and 1", "n")},
    {"hill_plot_y_zero", "bio_hill_plot", R"j({"S":"1, 2","Y":"0, 0.5"})j",
     rejected("Hill coefficient from a Hill plot", "Y must be a fraction between 0 and 1", "n")},
    {"hill_plot_s_zero_first", "bio_hill_plot", R"j({"S":"0, 2","Y":"0.2, 1"})j",
     rejected("Hill coefficient from a Hill plot", "S must be a positive number", "n")},
    {"hill_plot_equal_s", "bio_hill_plot", R"j({"S":"3, 3, 3","Y":"0.2, 0.4, 0.6"})j",
     rejected("Hill coefficient from a Hill plot", "the x values must not all be equal", "n")},
    {"hill_plot_falling", "bio_hill_plot", R"j({"S":"1, 2, 4","Y":"0.8, 0.5, 0.2"})j",
     rejected("Hill coefficient from a Hill plot", "the Hill plot must rise (positive Hill coefficient)", "n")},
    {"hill_plot_unequal", "bio_hill_plot", R"j({"S":"1, 2, 4","Y":"0.8, 5"})j",
     rejected("Hill coefficient from a Hill plot", "S and Y must be lists of equal length (at least 2 points)", "n")},

    // the integrated Michaelis-Menten law
    {"time_worked", "bio_michaelis_menten_time", R"j({"S0":"10","Vmax":"1","Km":"2","X":"0.5"})j",
     R"j({"outcome":"SOLVED","message":"","value":6.38629436112,"unit":"","solved_for":"t","values":[["t",6.38629436112,""]])j"},
    {"time_second", "bio_michaelis_menten_time", R"j({"S0":"100","Vmax":"5","Km":"1","X":"0.9"})j",
     R"j({"outcome":"SOLVED","message":"","value":18.4605170186,"unit":"","solved_for":"t","values":[["t",18.4605170186,""]])j"},
    {"time_tiny_conversion", "bio_michaelis_menten_time", R"j({"S0":"1","Vmax":"1","Km":"1","X":"1e-300"})j",
     R"j({"outcome":"SOLVED","message":"","value":2e-300,"unit":"","solved_for":"t","values":[["t",2e-300,""]])j"},
    {"time_near_complete", "bio_michaelis_menten_time", R"j({"S0":"1","Vmax":"1","Km":"1","X":"0.999999999999"})j",
     R"j({"outcome":"SOLVED","message":"","value":28.6310432379,"unit":"","solved_for":"t","values":[["t",28.6310432379,""]])j"},
    {"time_percent_as_number", "bio_michaelis_menten_time", R"j({"S0":"100","Vmax":"5","Km":"1","X":"90"})j",
     rejected("Time to reach a conversion in a Michaelis-Menten reaction",
              "the fraction converted must lie strictly between 0 and 1", "t")},
    {"time_vmax_tiny", "bio_michaelis_menten_time", R"j({"S0":"10","Vmax":"5e-324","Km":"2","X":"0.5"})j",
     rejected("Time to reach a conversion in a Michaelis-Menten reaction",
              "the time is too large to compute: Vmax is too small for these S0 and Km", "t")},
    {"time_x_one", "bio_michaelis_menten_time", R"j({"S0":"10","Vmax":"1","Km":"2","X":"1"})j",
     rejected("Time to reach a conversion in a Michaelis-Menten reaction",
              "the fraction converted must lie strictly between 0 and 1", "t")},
    {"time_x_zero", "bio_michaelis_menten_time", R"j({"S0":"10","Vmax":"1","Km":"2","X":"0"})j",
     rejected("Time to reach a conversion in a Michaelis-Menten reaction",
              "the fraction converted must lie strictly between 0 and 1", "t")},
    {"time_s0_before_x", "bio_michaelis_menten_time", R"j({"S0":"-1","Vmax":"1","Km":"2","X":"2"})j",
     rejected("Time to reach a conversion in a Michaelis-Menten reaction", "S0 must be a positive number", "t")},
    {"time_vmax_zero", "bio_michaelis_menten_time", R"j({"S0":"1","Vmax":"0","Km":"2","X":"0.5"})j",
     rejected("Time to reach a conversion in a Michaelis-Menten reaction", "Vmax must be a positive number", "t")},
    {"time_km_zero", "bio_michaelis_menten_time", R"j({"S0":"1","Vmax":"1","Km":"0","X":"0.5"})j",
     rejected("Time to reach a conversion in a Michaelis-Menten reaction", "Km must be a positive number", "t")},
    {"time_x_nan", "bio_michaelis_menten_time", R"j({"S0":"1","Vmax":"1","Km":"1","X":"nan"})j",
     R"j({"outcome":"INVALID_INPUT","message":"X: 'nan' is not a number; write only the value of X (fraction of substrate converted (0 to 1, or a percentage)).","value":null,"unit":null})j"},
    {"progress_worked", "bio_michaelis_menten_progress", R"j({"S0":"10","Vmax":"1","Km":"2","t":"5"})j",
     R"j({"outcome":"SOLVED","message":"","value":6.01624392294,"unit":"","solved_for":"S","values":[["S",6.01624392294,""],["P",3.98375607706,""]])j"},
    {"progress_beyond_half", "bio_michaelis_menten_progress", R"j({"S0":"10","Vmax":"2","Km":"2","t":"5"})j",
     R"j({"outcome":"SOLVED","message":"","value":2.65344933048,"unit":"","solved_for":"S","values":[["S",2.65344933048,""],["P",7.34655066952,""]])j"},
    {"progress_second", "bio_michaelis_menten_progress", R"j({"S0":"1","Vmax":"0.5","Km":"10","t":"2"})j",
     R"j({"outcome":"SOLVED","message":"","value":0.912765271609,"unit":"","solved_for":"S","values":[["S",0.912765271609,""],["P",0.0872347283914,""]])j"},
    {"progress_omega", "bio_michaelis_menten_progress", R"j({"S0":"1","Vmax":"1","Km":"1","t":"1"})j",
     R"j({"outcome":"SOLVED","message":"","value":0.56714329041,"unit":"","solved_for":"S","values":[["S",0.56714329041,""],["P",0.43285670959,""]])j"},
    {"progress_exactly_half", "bio_michaelis_menten_progress",
     R"j({"S0":"1","Vmax":"1","Km":"1","t":"1.1931471805599454"})j",
     R"j({"outcome":"SOLVED","message":"","value":0.5,"unit":"","solved_for":"S","values":[["S",0.5,""],["P",0.5,""]])j"},
    {"progress_no_time", "bio_michaelis_menten_progress",
     R"j({"S0":"10.123456789012344","Vmax":"1","Km":"2","t":"0"})j",
     R"j({"outcome":"SOLVED","message":"","value":10.123456789012344,"unit":"","solved_for":"S","values":[["S",10.123456789012344,""],["P",0.0,""]])j"},
    {"progress_extent_600", "bio_michaelis_menten_progress", R"j({"S0":"1","Vmax":"1","Km":"1","t":"600"})j",
     R"j({"outcome":"SOLVED","message":"","value":7.20452478824e-261,"unit":"","solved_for":"S","values":[["S",7.20452478824e-261,""],["P",1.0,""]])j"},
    {"progress_short_time", "bio_michaelis_menten_progress", R"j({"S0":"10","Vmax":"1","Km":"2","t":"1e-12"})j",
     R"j({"outcome":"SOLVED","message":"","value":10.0,"unit":"","solved_for":"S","values":[["S",10.0,""],["P",8.33333333333e-13,""]])j"},
    // the bracket ends at Vmax t, so the product of a tiny time is resolved rather than halved to 2^-402 S0
    {"progress_tiny_time", "bio_michaelis_menten_progress", R"j({"S0":"10","Vmax":"1","Km":"2","t":"1e-200"})j",
     R"j({"outcome":"SOLVED","message":"","value":10.0,"unit":"","solved_for":"S","values":[["S",10.0,""],["P",8.33333333333e-201,""]])j"},
    {"progress_exhausted", "bio_michaelis_menten_progress", R"j({"S0":"1","Vmax":"1","Km":"1","t":"600.5"})j",
     rejected("Substrate remaining in a Michaelis-Menten reaction",
              "the substrate is exhausted beyond representable precision (Vmax t / Km > 600)", "S")},
    {"progress_negative_time", "bio_michaelis_menten_progress", R"j({"S0":"1","Vmax":"1","Km":"1","t":"-1"})j",
     rejected("Substrate remaining in a Michaelis-Menten reaction", "t must be zero or positive", "S")},
    {"progress_km_zero", "bio_michaelis_menten_progress", R"j({"S0":"10","Vmax":"1","Km":"0","t":"-1"})j",
     rejected("Substrate remaining in a Michaelis-Menten reaction", "Km must be a positive number", "S")},

    // the chemostat
    {"chemostat_yield_overflows", "bio_chemostat_steady_state",
     R"j({"mu_max":"1","Ks":"1","Y":"1e308","D":"0.5","S0":"10"})j",
     rejected("Chemostat steady state (Monod kinetics)",
              "the biomass is too large to compute: Y is too large for this feed", "X")},
    {"chemostat_worked", "bio_chemostat_steady_state", R"j({"mu_max":"1","Ks":"1","Y":"0.5","D":"0.5","S0":"10"})j",
     R"j({"outcome":"SOLVED","message":"","value":4.5,"unit":"","solved_for":"X","values":[["S",1.0,""],["X",4.5,""]])j"},
    {"chemostat_second", "bio_chemostat_steady_state", R"j({"mu_max":"0.6","Ks":"0.2","Y":"0.4","D":"0.3","S0":"5"})j",
     R"j({"outcome":"SOLVED","message":"","value":1.92,"unit":"","solved_for":"X","values":[["S",0.2,""],["X",1.92,""]])j"},
    {"chemostat_third", "bio_chemostat_steady_state", R"j({"mu_max":"2","Ks":"1","Y":"0.5","D":"0.5","S0":"10"})j",
     R"j({"outcome":"SOLVED","message":"","value":4.83333333333,"unit":"","solved_for":"X","values":[["S",0.333333333333,""],["X",4.83333333333,""]])j"},
    {"chemostat_fast_dilution", "bio_chemostat_steady_state",
     R"j({"mu_max":"1","Ks":"1","Y":"0.5","D":"0.79","S0":"10"})j",
     R"j({"outcome":"SOLVED","message":"","value":3.11904761905,"unit":"","solved_for":"X","values":[["S",3.7619047619,""],["X",3.11904761905,""]])j"},
    {"chemostat_d_at_mu_max", "bio_chemostat_steady_state", R"j({"mu_max":"1","Ks":"1","Y":"0.5","D":"1","S0":"10"})j",
     rejected("Chemostat steady state (Monod kinetics)",
              "the dilution rate must be below mu_max (otherwise the culture washes out)", "X")},
    {"chemostat_washout", "bio_chemostat_steady_state", R"j({"mu_max":"1","Ks":"1","Y":"0.5","D":"0.95","S0":"10"})j",
     rejected("Chemostat steady state (Monod kinetics)",
              "washout: the steady-state substrate would exceed the feed concentration", "X")},
    {"chemostat_washout_exact", "bio_chemostat_steady_state", R"j({"mu_max":"2","Ks":"1","Y":"0.5","D":"1","S0":"1"})j",
     rejected("Chemostat steady state (Monod kinetics)",
              "washout: the steady-state substrate would exceed the feed concentration", "X")},
    {"chemostat_zero_yield", "bio_chemostat_steady_state", R"j({"mu_max":"1","Ks":"1","Y":"0","D":"2","S0":"10"})j",
     rejected("Chemostat steady state (Monod kinetics)", "mu_max, Ks, Y, D and S0 must be a positive number", "X")},

    // the Leslie models
    {"projection_worked", "bio_leslie_projection", R"j({"F":"0, 1.5, 1","S":"0.5, 0.8","n0":"100, 50, 20","t":"1"})j",
     R"j({"outcome":"SOLVED","message":"","value":185.0,"unit":"","solved_for":"total","values":[["n_t",[95.0,50.0,40.0],""],["total",185.0,""]])j"},
    {"projection_second", "bio_leslie_projection", R"j({"F":"0, 2","S":"0.5","n0":"10, 0","t":"2"})j",
     R"j({"outcome":"SOLVED","message":"","value":10.0,"unit":"","solved_for":"total","values":[["n_t",[10.0,0.0],""],["total",10.0,""]])j"},
    {"projection_odd_step", "bio_leslie_projection", R"j({"F":"0, 2","S":"0.5","n0":"10, 0","t":"3"})j",
     R"j({"outcome":"SOLVED","message":"","value":5.0,"unit":"","solved_for":"total","values":[["n_t",[0.0,5.0],""],["total",5.0,""]])j"},
    {"projection_no_steps", "bio_leslie_projection", R"j({"F":"0, 1.5, 1","S":"0.5, 0.8","n0":"100, 50, 20","t":"0"})j",
     R"j({"outcome":"SOLVED","message":"","value":170.0,"unit":"","solved_for":"total","values":[["n_t",[100.0,50.0,20.0],""],["total",170.0,""]])j"},
    {"projection_rounded", "bio_leslie_projection", R"j({"F":"0.1, 0.2","S":"0.3","n0":"1, 1","t":"3"})j",
     R"j({"outcome":"SOLVED","message":"","value":0.054,"unit":"","solved_for":"total","values":[["n_t",[0.027,0.027],""],["total",0.054,""]])j"},
    // Fecundities near the float range overflow in the first step and the exact sums give NaN:
    // the input's limit, refused by name, not a defect.
    {"projection_overflow", "bio_leslie_projection", R"j({"F":"1e308, 1e308","S":"0.5","n0":"1, 1","t":"1"})j",
     out_of_range(leslie_projection, "F", "total")},
    {"projection_infinite_beside_zero", "bio_leslie_projection",
     R"j({"F":"1e308, 0","S":"0.5","n0":"10, 10","t":"1"})j", out_of_range(leslie_projection, "F", "total")},
    // Extreme but valid numbers: answered when the answer is a number, otherwise refused naming the
    // input, never an internal error.
    {"growth_smallest_survival", "bio_leslie_growth_rate", R"j({"F":[0, 2],"S":[5e-324]})j",
     out_of_range(leslie_growth, "S", "lambda1")},
    {"growth_subnormal_survival", "bio_leslie_growth_rate", R"j({"F":[0, 2],"S":[1e-310]})j",
     out_of_range(leslie_growth, "S", "lambda1")},
    {"growth_subnormal_fecundities", "bio_leslie_growth_rate", R"j({"F":[1e-310, 1e-310],"S":[0.5]})j",
     out_of_range(leslie_growth, "F", "lambda1")},
    {"growth_smallest_fecundity", "bio_leslie_growth_rate", R"j({"F":[0, 5e-324],"S":[0.5]})j",
     out_of_range(leslie_growth, "F", "lambda1")},
    {"growth_tiny_survival_solves", "bio_leslie_growth_rate", R"j({"F":[0, 2],"S":[1e-300]})j",
     R"j({"outcome":"SOLVED","message":"","value":1.41421356237e-150,"unit":"","solved_for":"lambda1","values":[["lambda1",1.41421356237e-150,""],["r",-345.041190359,""],["R0",2e-300,""],["stable",[1.0,7.07106781187e-151],""]])j"},
    {"projection_too_many_steps", "bio_leslie_projection", R"j({"F":"0, 2","S":"0.5","n0":"10, 0","t":"501"})j",
     rejected("Leslie matrix population projection", "t must be a whole number of time steps (0 to 500)", "total")},
    {"projection_negative_number", "bio_leslie_projection", R"j({"F":"0, 2","S":"0.5","n0":"10, -1","t":"1"})j",
     rejected("Leslie matrix population projection", "population numbers must be zero or positive", "total")},
    {"projection_short_n0", "bio_leslie_projection", R"j({"F":"0, 2, 1","S":"0.5, 0.5","n0":"10, 1","t":"1"})j",
     rejected("Leslie matrix population projection", "n0 needs one number per age class", "total")},
    {"projection_f_before_n0", "bio_leslie_projection", R"j({"F":"0, 0","S":"0.5","n0":"1, 2, 3","t":"900"})j",
     rejected("Leslie matrix population projection", "at least one age class must reproduce", "total")},
    {"projection_n0_before_t", "bio_leslie_projection", R"j({"F":"0, 2","S":"0.5","n0":"1, 2, 3","t":"900"})j",
     rejected("Leslie matrix population projection", "n0 needs one number per age class", "total")},
    {"projection_negative_t", "bio_leslie_projection", R"j({"F":"0, 2","S":"0.5","n0":"10, 0","t":"-1"})j",
     R"j({"outcome":"INVALID_INPUT","message":"t: must be at least 0, got -1.","value":null,"unit":null})j"},
    {"growth_worked", "bio_leslie_growth_rate", R"j({"F":"0, 2","S":"0.5"})j",
     R"j({"outcome":"SOLVED","message":"","value":1.0,"unit":"","solved_for":"lambda1","values":[["lambda1",1.0,""],["r",0.0,""],["R0",1.0,""],["stable",[0.666666666667,0.333333333333],""]])j"},
    {"growth_second", "bio_leslie_growth_rate", R"j({"F":"0, 1.5, 1","S":"0.5, 0.8"})j",
     R"j({"outcome":"SOLVED","message":"","value":1.06151735158,"unit":"","solved_for":"lambda1","values":[["lambda1",1.06151735158,""],["r",0.059699348309,""],["R0",1.15,""],["stable",[0.547643499894,0.257953155019,0.194403345087],""]])j"},
    {"growth_golden", "bio_leslie_growth_rate", R"j({"F":"1, 2","S":"0.5"})j",
     R"j({"outcome":"SOLVED","message":"","value":1.61803398875,"unit":"","solved_for":"lambda1","values":[["lambda1",1.61803398875,""],["r",0.48121182506,""],["R0",2.0,""],["stable",[0.7639320225,0.2360679775],""]])j"},
    {"growth_declining", "bio_leslie_growth_rate", R"j({"F":"0.5, 0","S":"1"})j", R"j({"outcome":"SOLVED","message":"","value":0.5,"unit":"","solved_for":"lambda1","values":[["lambda1",0.5,""],["r",-0.69314718056,""],["R0",0.5,""],["stable",[0.333333333333,0.666666666667],""]])j"},
    {"growth_lower_end_moves", "bio_leslie_growth_rate", R"j({"F":"0.01, 0","S":"1"})j",
     R"j({"outcome":"SOLVED","message":"","value":0.01,"unit":"","solved_for":"lambda1","values":[["lambda1",0.01,""],["r",-4.60517018599,""],["R0",0.01,""],["stable",[0.00990099009901,0.990099009901],""]])j"},
    {"growth_last_class", "bio_leslie_growth_rate", R"j({"F":"0, 0, 5","S":"0.2, 0.5"})j",
     R"j({"outcome":"SOLVED","message":"","value":0.793700525984,"unit":"","solved_for":"lambda1","values":[["lambda1",0.793700525984,""],["r",-0.231049060187,""],["R0",0.5,""],["stable",[0.70885571989,0.178620448566,0.112523831545],""]])j"},
    {"growth_survival_above_one", "bio_leslie_growth_rate", R"j({"F":"0, 0","S":"2"})j",
     rejected("Leslie matrix growth rate and stable age distribution", "survival probabilities must lie in (0, 1]",
              "lambda1")},
    {"growth_no_reproduction", "bio_leslie_growth_rate", R"j({"F":"0, 0","S":"0.5"})j",
     rejected("Leslie matrix growth rate and stable age distribution", "at least one age class must reproduce",
              "lambda1")},
    {"growth_fecundity_first", "bio_leslie_growth_rate", R"j({"F":"-1, 2","S":"2"})j",
     rejected("Leslie matrix growth rate and stable age distribution", "fecundities must be zero or positive",
              "lambda1")},
    {"growth_lengths", "bio_leslie_growth_rate", R"j({"F":"0, 2","S":"0.5, 0.5"})j",
     rejected("Leslie matrix growth rate and stable age distribution",
              "F needs one fecundity per age class (at least 2) and S one survival fewer", "lambda1")},

    // flux balance analysis
    {"fba_worked", "bio_flux_balance_analysis",
     R"j({"S":"1 -1 0 0; 0 1 -1 -1","lb":"0, 0, 0, 0","ub":"10, 8, 100, 3","c":"0, 0, 1, 0"})j",
     R"j({"outcome":"SOLVED","message":"","value":8.0,"unit":"","solved_for":"objective","values":[["objective",8.0,""]])j"},
    {"fba_first_row_varied", "bio_flux_balance_analysis",
     R"j({"S":"1 -2 0 0; 0 1 -1 -1","lb":"0, 0, 0, 0","ub":"10, 8, 100, 3","c":"0, 0, 1, 0"})j",
     R"j({"outcome":"SOLVED","message":"","value":5.0,"unit":"","solved_for":"objective","values":[["objective",5.0,""]])j"},
    {"fba_second_row_varied", "bio_flux_balance_analysis",
     R"j({"S":"1 -1 0 0; 1 1 -1 -1","lb":"0, 0, 0, 0","ub":"10, 8, 100, 3","c":"0, 0, 1, 0"})j",
     R"j({"outcome":"SOLVED","message":"","value":16.0,"unit":"","solved_for":"objective","values":[["objective",16.0,""]])j"},
    {"fba_second_row_weight", "bio_flux_balance_analysis",
     R"j({"S":"1 -1 0 0; 0 1 -2 -1","lb":"0, 0, 0, 0","ub":"10, 8, 100, 3","c":"0, 0, 1, 0"})j",
     R"j({"outcome":"SOLVED","message":"","value":4.0,"unit":"","solved_for":"objective","values":[["objective",4.0,""]])j"},
    {"fba_lower_bound_varied", "bio_flux_balance_analysis",
     R"j({"S":"1 -1 0 0; 0 1 -1 -1","lb":"0, 0, 0, 1","ub":"10, 8, 100, 3","c":"0, 0, 1, 0"})j",
     R"j({"outcome":"SOLVED","message":"","value":7.0,"unit":"","solved_for":"objective","values":[["objective",7.0,""]])j"},
    {"fba_minimised", "bio_flux_balance_analysis",
     R"j({"S":"1 -1 0 0; 0 1 -1 -1","lb":"0, 0, 0, 0","ub":"10, 8, 100, 3","c":"0, 0, -1, 0"})j",
     R"j({"outcome":"SOLVED","message":"","value":0.0,"unit":"","solved_for":"objective","values":[["objective",0.0,""]])j"},
    {"fba_second", "bio_flux_balance_analysis", R"j({"S":"1 -1 -1","lb":"0, 0, 0","ub":"10, 100, 100","c":"0, 1, 2"})j",
     R"j({"outcome":"SOLVED","message":"","value":20.0,"unit":"","solved_for":"objective","values":[["objective",20.0,""]])j"},
    {"fba_second_doubled", "bio_flux_balance_analysis",
     R"j({"S":"2 -1 -1","lb":"0, 0, 0","ub":"10, 100, 100","c":"0, 1, 2"})j",
     R"j({"outcome":"SOLVED","message":"","value":40.0,"unit":"","solved_for":"objective","values":[["objective",40.0,""]])j"},
    {"fba_second_lb", "bio_flux_balance_analysis",
     R"j({"S":"1 -1 -1","lb":"0, 1, 0","ub":"10, 100, 100","c":"0, 1, 2"})j",
     R"j({"outcome":"SOLVED","message":"","value":19.0,"unit":"","solved_for":"objective","values":[["objective",19.0,""]])j"},
    {"fba_second_ub", "bio_flux_balance_analysis",
     R"j({"S":"1 -1 -1","lb":"0, 0, 0","ub":"11, 100, 100","c":"0, 1, 2"})j",
     R"j({"outcome":"SOLVED","message":"","value":22.0,"unit":"","solved_for":"objective","values":[["objective",22.0,""]])j"},
    {"fba_second_c", "bio_flux_balance_analysis",
     R"j({"S":"1 -1 -1","lb":"0, 0, 0","ub":"10, 100, 100","c":"1, 1, 2"})j",
     R"j({"outcome":"SOLVED","message":"","value":30.0,"unit":"","solved_for":"objective","values":[["objective",30.0,""]])j"},
    {"fba_decimal_exact", "bio_flux_balance_analysis", R"j({"S":"1 -1","lb":"0, 0","ub":"0.1, 0.3","c":"0.1, 0.2"})j",
     R"j({"outcome":"SOLVED","message":"","value":0.03,"unit":"","solved_for":"objective","values":[["objective",0.03,""]])j"},
    {"fba_decimal_text", "bio_flux_balance_analysis",
     R"j({"S":"0.3333333333333333 -1","lb":"0, 0","ub":"3, 10","c":"0, 1"})j",
     R"j({"outcome":"SOLVED","message":"","value":0.9999999999999999,"unit":"","solved_for":"objective","values":[["objective",0.9999999999999999,""]])j"},
    {"fba_negative_bounds", "bio_flux_balance_analysis", R"j({"S":"1 -1","lb":"-5, -5","ub":"5, 5","c":"1, 0"})j",
     R"j({"outcome":"SOLVED","message":"","value":5.0,"unit":"","solved_for":"objective","values":[["objective",5.0,""]])j"},
    {"fba_zero_matrix", "bio_flux_balance_analysis", R"j({"S":"0 0","lb":"1, 2","ub":"3, 4","c":"1, 1"})j",
     R"j({"outcome":"SOLVED","message":"","value":7.0,"unit":"","solved_for":"objective","values":[["objective",7.0,""]])j"},
    {"fba_fixed_flux", "bio_flux_balance_analysis", R"j({"S":"1 -1","lb":"2, 0","ub":"2, 5","c":"0, 1"})j",
     R"j({"outcome":"SOLVED","message":"","value":2.0,"unit":"","solved_for":"objective","values":[["objective",2.0,""]])j"},
    {"fba_infeasible", "bio_flux_balance_analysis", R"j({"S":"1 -1","lb":"1, 0","ub":"2, 0.5","c":"1, 0"})j",
     rejected("Flux balance analysis (optimal objective)",
              "no flux distribution satisfies the steady state and the bounds (infeasible)", "objective")},
    {"fba_short_lb", "bio_flux_balance_analysis",
     R"j({"S":"1 -1 0 0; 0 1 -1 -1","lb":"0, 0, 0","ub":"10, 8, 100, 3","c":"0, 0, 1, 0"})j",
     rejected("Flux balance analysis (optimal objective)", "lb needs one value per reaction (4)", "objective")},
    {"fba_reaction_order", "bio_flux_balance_analysis", R"j({"S":"1 -1","lb":"5, 1","ub":"1, 2","c":"0, 0"})j",
     rejected("Flux balance analysis (optimal objective)", "every lower bound must not exceed its upper bound",
              "objective")},
    {"fba_too_many_metabolites", "bio_flux_balance_analysis",
     R"j({"S":"1 -1; 1 -1; 1 -1; 1 -1; 1 -1; 1 -1; 1 -1; 1 -1; 1 -1; 1 -1; 1 -1; 1 -1; 1 -1; 1 -1; 1 -1; 1 -1","lb":"0, 0","ub":"1, 1","c":"1, 0"})j",
     rejected("Flux balance analysis (optimal objective)", "at most 15 metabolites and 20 reactions", "objective")},
    {"fba_largest", "bio_flux_balance_analysis",
     R"j({"S":"1 -1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0; 1 -1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0; 1 -1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0; 1 -1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0; 1 -1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0; 1 -1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0; 1 -1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0; 1 -1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0; 1 -1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0; 1 -1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0; 1 -1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0; 1 -1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0; 1 -1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0; 1 -1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0; 1 -1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0","lb":"0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0","ub":"1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1","c":"1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0"})j",
     R"j({"outcome":"SOLVED","message":"","value":1.0,"unit":"","solved_for":"objective","values":[["objective",1.0,""]])j"},
    {"fba_ragged", "bio_flux_balance_analysis", R"j({"S":"1 -1; 1","lb":"0, 0","ub":"1, 1","c":"1, 0"})j",
     R"j({"outcome":"INVALID_INPUT","message":"S: expected a rectangular matrix (rows of equal length).","value":null,"unit":null})j"},

    // the Hill fit
    {"hill_fit_worked", "bio_hill_fit", R"j({"S":"1, 2, 4, 8, 16","v":"0.588235294118, 2, 5, 8, 9.41176470588"})j",
     R"j({"outcome":"SOLVED","message":"","value":2.0,"unit":"","solved_for":"n","values":[["Vmax",10.0,""],["K",4.0,""],["n",2.0,""]])j"},
    {"hill_fit_second", "bio_hill_fit", R"j({"S":"0.5, 1, 2, 4, 8, 16","v":"0.3, 1.1, 3.2, 6.1, 8.3, 9.2"})j",
     R"j({"outcome":"SOLVED","message":"","value":1.86334907813,"unit":"","solved_for":"n","values":[["Vmax",9.58247185256,""],["K",2.93749695497,""],["n",1.86334907813,""]])j"},
    {"hill_fit_falling", "bio_hill_fit", R"j({"S":"1, 2, 4, 8","v":"4, 3, 2, 1"})j",
     rejected("Hill equation nonlinear least-squares fit", "the Hill fit did not converge", "n")},
    {"hill_fit_three_distinct", "bio_hill_fit", R"j({"S":"1, 1, 2, 4","v":"1, 2, 3, 4"})j",
     rejected("Hill equation nonlinear least-squares fit", "at least 4 different concentrations are needed", "n")},
    {"hill_fit_unequal", "bio_hill_fit", R"j({"S":"1, 2, 4, 8, 16","v":"1, 2, 3, 4"})j",
     rejected("Hill equation nonlinear least-squares fit", "S and v must be lists of equal length (at least 4 points)",
              "n")},
    {"hill_fit_negative", "bio_hill_fit", R"j({"S":"1, 2, 4, 8","v":"1, 2, -3, 4"})j",
     rejected("Hill equation nonlinear least-squares fit", "every concentration and rate must be a positive number",
              "n")},

    // the competitive-inhibition fit
    {"inhibition_worked", "bio_competitive_inhibition_fit",
     R"j({"S":"1, 2, 4, 8, 1, 2, 4, 8","I":"0, 0, 0, 0, 2, 2, 2, 2","v":"5, 6.66666666667, 8, 8.88888888889, 2.5, 4, 5.71428571429, 7.27272727273"})j",
     R"j({"outcome":"SOLVED","message":"","value":1.0,"unit":"","solved_for":"Ki","values":[["Vmax",10.0,""],["Km",1.0,""],["Ki",1.0,""]])j"},
    {"inhibition_interleaved", "bio_competitive_inhibition_fit",
     R"j({"S":"1, 1, 2, 2, 4, 4, 8, 8","I":"0, 2, 0, 2, 0, 2, 0, 2","v":"5, 2.5, 6.66666666667, 4, 8, 5.71428571429, 8.88888888889, 7.27272727273"})j",
     R"j({"outcome":"SOLVED","message":"","value":1.0,"unit":"","solved_for":"Ki","values":[["Vmax",10.0,""],["Km",1.0,""],["Ki",1.0,""]])j"},
    {"inhibition_unequal", "bio_competitive_inhibition_fit",
     R"j({"S":"1, 2, 4, 8, 1, 2, 4, 8","I":"0, 0, 0, 0, 2, 2, 2","v":"5, 6.66666666667, 8, 8.88888888889, 2.5, 4, 5.71428571429, 7.27272727273"})j",
     rejected("Competitive inhibition global fit", "S, I and v must be lists of equal length (at least 4 points)",
              "Ki")},
    {"inhibition_zero_rate", "bio_competitive_inhibition_fit",
     R"j({"S":"1, 2, 4, 8, 1, 2, 4, 8","I":"0, 0, 0, 0, -2, 2, 2, 2","v":"0, 6.66666666667, 8, 8.88888888889, 2.5, 4, 5.71428571429, 7.27272727273"})j",
     rejected("Competitive inhibition global fit", "every substrate concentration and rate must be a positive number",
              "Ki")},
    {"inhibition_negative_i", "bio_competitive_inhibition_fit",
     R"j({"S":"1, 2, 4, 8, 1, 2, 4, 8","I":"0, 0, 0, 0, -1, 2, 2, 2","v":"5, 6.66666666667, 8, 8.88888888889, 2.5, 4, 5.71428571429, 7.27272727273"})j",
     rejected("Competitive inhibition global fit", "inhibitor concentrations must be zero or positive", "Ki")},
    {"inhibition_none", "bio_competitive_inhibition_fit",
     R"j({"S":"1, 2, 4, 8, 1, 2, 4, 8","I":"0, 0, 0, 0, 0, 0, 0, 0","v":"5, 6.66666666667, 8, 8.88888888889, 2.5, 4, 5.71428571429, 7.27272727273"})j",
     rejected("Competitive inhibition global fit", "include rates without inhibitor and with inhibitor", "Ki")},
    {"inhibition_all", "bio_competitive_inhibition_fit",
     R"j({"S":"1, 2, 4, 8, 1, 2, 4, 8","I":"1, 1, 1, 1, 2, 2, 2, 2","v":"5, 6.66666666667, 8, 8.88888888889, 2.5, 4, 5.71428571429, 7.27272727273"})j",
     rejected("Competitive inhibition global fit", "include rates without inhibitor and with inhibitor", "Ki")},
    {"inhibition_two_free_s", "bio_competitive_inhibition_fit",
     R"j({"S":"1, 1, 2, 2, 1, 2, 4, 8","I":"0, 0, 0, 0, 2, 2, 2, 2","v":"5, 6.66666666667, 8, 8.88888888889, 2.5, 4, 5.71428571429, 7.27272727273"})j",
     rejected("Competitive inhibition global fit", "at least 3 different S without inhibitor are needed", "Ki")},
    {"inhibition_saturated_start", "bio_competitive_inhibition_fit",
     R"j({"S":"1, 2, 4, 8, 1, 2, 4, 8","I":"0, 0, 0, 0, 2, 2, 2, 2","v":"5, 5, 5, 5, 2.5, 4, 5.71428571429, 7.27272727273"})j",
     rejected("Competitive inhibition global fit",
              "the data do not determine Km (the best fit lies at the edge of the search range)", "Ki")},
};

// Parameterised over k_solve, one test per row. The fixture holds no per-test state. Its only task
// is to prepare the engine once for the whole suite.
class KineticsSolve : public ::testing::TestWithParam<SolveCase> {
protected:
    // GoogleTest calls this once, before the suite's first test. The rows name their procedure by
    // key, so the model has to be registered before the first solve, and doing it here also covers
    // a run filtered down to a single row.
    static void SetUpTestSuite() { bio::register_model(); }
};

// Solves one row, strips the parts of the outcome that the row does not describe, then compares
// the rest. The expected numbers follow from the model equations: time_worked converts half of S0
// = 10 with Vmax 1 and Km 2, so t = (10*0.5 + 2 ln 2) / 1 = 6.38629436112. In chemostat_worked, S
// = 1*0.5 / (1 - 0.5) = 1 and X = 0.5*(10 - 1) = 4.5.
TEST_P(KineticsSolve, GivesTheExpectedValueOrRefusal) {
    const SolveCase& c = GetParam();
    // Held as a modifiable copy, because the following steps cut pieces out of it. The assertions
    // print it as it stands at that moment, so a failed trim shows the text that could not be
    // trimmed.
    std::string outcome = solve_outcome(c.key, c.inputs);
    // The engine's record of number inputs in SI units is its own business, not the procedure's.
    if (size_t si = outcome.find(R"(,"si":[)"); si != std::string::npos) {
        // The record is a list of lists, so its end is the first pair of closing brackets after
        // its start. The search begins at si because "values" closes with the same pair and may
        // stand earlier in the text.
        size_t end = outcome.find("]]", si);
        // ASSERT leaves the test here when the end is missing. Going on with npos would make the
        // length below wrap round to a huge number, and erase would then drop the whole rest of
        // the outcome and hide the real cause.
        ASSERT_NE(end, std::string::npos) << outcome;
        // The added 2 takes in both closing brackets, and the match at si includes the leading
        // comma, so the remaining text joins up as valid JSON. For a record starting at 100 with
        // its brackets at 130, 32 characters are removed.
        outcome.erase(si, end + 2 - si);
    }
    // A refused outcome is left whole and compared to its last brace. Only a solved one carries
    // further fields after "values" that the rows leave out, so only that kind is shortened.
    if (outcome.starts_with(R"({"outcome":"SOLVED")")) {
        // The leading comma is part of the search text, so the cut falls straight after the
        // brackets that close "values". This relies on "target" being the field that follows them,
        // since anything placed between the two would stay in the text and fail the comparison.
        size_t end = outcome.find(R"(,"target")");
        // Stops the test if a solved outcome has no "target" field. Without it, resize would be
        // asked for npos characters and throw std::length_error, which says much less than the
        // printed outcome.
        ASSERT_NE(end, std::string::npos) << outcome;
        // Drops the target field, whatever follows it and the closing brace. This is why a solved
        // row's expected text is not complete JSON by itself.
        outcome.resize(end);
    }
    // There is no numeric tolerance: the last printed digit must match, as must the field order
    // and the empty unit strings. A worked case is fba_worked, where the steady state makes flux 1
    // equal to flux 2 and flux 2 equal to flux 3 plus flux 4. Flux 2 is capped at 8, so the
    // largest flux 3 is 8, reached with flux 4 at 0, and the text must contain 8.0.
    EXPECT_EQ(outcome, c.expected);
}

// A row added to k_solve becomes a test without any change here. The name function replaces
// GoogleTest's running index, so inserting a row in the middle does not rename the tests after it.
INSTANTIATE_TEST_SUITE_P(Kinetics, KineticsSolve, ::testing::ValuesIn(k_solve), row_name<SolveCase>);

// ---- the shared pieces and the procedures' own checks ----

const double inf_value = std::numeric_limits<double>::infinity();

// Turns the RateData result into a plain value so that one row type can hold both a successful
// conversion, written as its printed form, and a refusal, written as an error kind and message.
// The least argument is the minimum number of points, which the length message also quotes.
ValueResult rate_data(PyValue S, PyValue v, int64_t least) {
    // A refusal ends the function here and is passed on unchanged as the result, which is what the
    // rows with Fails compare against. The line below runs only for accepted data.
    bio::RateData data = TRY(bio::check_rate_data(S, v, least));
    // Returns the lists held in the checked data and not the arguments, so the row sees what a
    // fitting procedure would work with, for example 1.0 where the input was the integer 1.
    return T({data.S, data.v});
}

// Lets a row write its points as two short brace lists. The three fitted numbers come back as one
// tuple, so a single printed text checks slope, intercept and r2 together.
ValueResult line(std::initializer_list<PyValue> x, std::initializer_list<PyValue> y) {
    // The failure path matters here as well: x values that are all equal have no spread, so no
    // slope can be computed, and the refusal leaves through TRY before the tuple is built.
    bio::Line fitted = TRY(bio::fit_line(ValueVector(x), ValueVector(y)));
    // The order is slope, intercept, r2. The expected texts depend on it, so (1.1, 0.0,
    // 0.6914285714285714) means a slope of 1.1 through the origin.
    return T({fitted.slope, fitted.intercept, fitted.r2});
}

// The same concentrations as in mm1, shared by the three profile rows. A function is used because
// a row's run is a plain function pointer and cannot capture a prepared list.
PyValue mm_S() { return L({F(1.0), F(2.0), F(4.0), F(8.0)}); }

// One direct call with its expected result. The call is stored rather than made, so nothing is
// computed while the table is being built, and a fault in one procedure shows up in that row's own
// test.
struct DirectCase {
    // Follows the same naming rules as the names in the other table. Since the two suites are
    // separate, a name may appear once in each, as hill_plot_two_points and hill_plot_tuple could.
    const char* name;
    // A plain function pointer, so only a lambda without captures converts to it. Rows can still
    // use mm_S, inf_value and the helper functions, because names at namespace scope need no
    // capture.
    ValueResult (*run)();
    // Holds either Repr with the printed form of the value, or Fails with the error kind and the
    // exact message. Printed forms carry full double precision, unlike the rounded numbers in the
    // engine's outcome.
    Expected expected;
};

// These rows use values that the JSON entry would convert or refuse beforehand: tuples in place of
// lists, booleans in place of numbers, NaN, infinity, and a float where a whole number is
// required. They also test the shared helpers on their own, which the solve table reaches only
// through a complete procedure.
const DirectCase k_direct[] = {
    {"rate_data_converts",
     [] {
         // Integers are accepted and come back as floats, so 1, 3 and 4 print as 1.0, 3.0 and 4.0.
         // Two points with a minimum of 2 also show that the minimum itself is allowed.
         return rate_data(L({I(1), F(2.5)}), L({I(3), I(4)}), 2);
     },
     Repr("([1.0, 2.5], [3.0, 4.0])")},
    {"rate_data_unequal",
     [] {
         // Three concentrations against two rates. Both lists meet the minimum of 2, so it is the
         // inequality alone that causes the refusal.
         return rate_data(L({F(1.0), F(2.0), F(3.0)}), L({F(1.0), F(2.0)}), 2);
     },
     Fails(ErrorKind::Value, "S and v must be lists of equal length (at least 2 points)")},
    {"rate_data_three_of_four",
     [] {
         // Here the lengths agree and 3 is simply fewer than 4. The message must quote 4, which
         // proves that the number in it comes from the least argument and is not fixed text.
         return rate_data(L({F(1.0), F(2.0), F(3.0)}), L({F(1.0), F(2.0), F(3.0)}), 4);
     },
     Fails(ErrorKind::Value, "S and v must be lists of equal length (at least 4 points)")},
    {"rate_data_tuple",
     [] {
         // A tuple is refused even though its length and numbers are fine, because the check asks
         // for a list. It shares the message of the length check.
         return rate_data(T({F(1.0), F(2.0)}), L({F(1.0), F(2.0)}), 2);
     },
     Fails(ErrorKind::Value, "S and v must be lists of equal length (at least 2 points)")},
    {"rate_data_lengths_before_values",
     [] {
         // The first concentration is negative and the lengths are 2 and 1. The length message
         // must win, which means the shape is settled before the numbers are looked at.
         return rate_data(L({F(-1.0), F(2.0)}), L({F(1.0)}), 2);
     },
     Fails(ErrorKind::Value, "S and v must be lists of equal length (at least 2 points)")},
    {"rate_data_bool",
     [] {
         // A boolean does not count as the number 1. The expected refusal keeps true from slipping
         // into a fit as a rate of 1.0.
         return rate_data(L({F(1.0), F(2.0)}), L({B(true), F(2.0)}), 2);
     },
     Fails(ErrorKind::Value, "every concentration and rate must be a positive number")},
    {"rate_data_infinite",
     [] {
         // Infinity is greater than zero, so a test for positive numbers alone would let it
         // through. The row requires a finiteness check as well.
         return rate_data(L({F(1.0), F(inf_value)}), L({F(1.0), F(2.0)}), 2);
     },
     Fails(ErrorKind::Value, "every concentration and rate must be a positive number")},
    {"line_exact",
     [] {
         // The points lie on y = 2x, which gives slope 2, intercept 0 and r2 1 without rounding
         // error. The integer inputs must still produce float results.
         return line({I(1), I(2), I(3)}, {I(2), I(4), I(6)});
     },
     Repr("(2.0, 0.0, 1.0)")},
    {"line_noisy",
     [] {
         // A case to check by hand: the means are 2.5 and 2.75, the sum of products of deviations
         // is 5.5 and the squared deviations sum to 5 in x and 8.75 in y. The slope is 5.5/5 =
         // 1.1, the intercept 2.75 - 1.1*2.5 = 0, and r2 = 5.5^2 / (5*8.75) = 0.6914.
         return line({I(1), I(2), I(3), I(4)}, {I(1), I(3), I(2), I(5)});
     },
     Repr("(1.1, 0.0, 0.6914285714285714)")},
    {"line_flat",
     [] {
         // With equal y values the spread in y is 0, so the usual formula for r2 becomes 0/0. The
         // expected answer is 1.0, since the flat line passes through every point, and not NaN.
         return line({I(1), I(2), I(3)}, {I(5), I(5), I(5)});
     },
     Repr("(0.0, 5.0, 1.0)")},
    {"line_vertical",
     [] {
         // All x values are 2, so their squared deviations sum to 0 and the slope would need a
         // division by zero. The procedures that fit a line pass this same message on, as
         // lb_one_concentration shows.
         return line({I(2), I(2), I(2)}, {I(1), I(2), I(3)});
     },
     Fails(ErrorKind::Value, "the x values must not all be equal")},
    {"profile_below",
     [] {
         // The results agree with f = S/(Km + S): the first is the sum of v*f, the second the sum
         // of f^2, and their quotient is the best Vmax for this fixed Km, here 24.1438/2.76038 =
         // 8.7465. The third is positive because 0.5 lies below the best Km of 1.
         return bio::profile_vmax(mm_S(), L({F(5.0), F(6.6666666667), F(8.0), F(8.8888888889)}), F(0.5));
     },
     Repr("(24.143790849710328, 2.7603810500234953, 0.9879243090694771)")},
    {"profile_above",
     [] {
         // With Km = 2 the f values are 1/3, 1/2, 2/3 and 0.8. Taking g = S/(Km + S)^2, the third
         // result is 17.4444 * sum(f*g) - 1.44556 * sum(v*g) = 4.1450 - 4.3206 = -0.1756. It is
         // negative above the best Km and positive below it, so its change of sign brackets the
         // solution.
         return bio::profile_vmax(mm_S(), L({F(5.0), F(6.6666666667), F(8.0), F(8.8888888889)}), F(2.0));
     },
     Repr("(17.44444444447, 1.4455555555555557, -0.17561111111234684)")},
    {"profile_exact_data",
     [] {
         // At the true Km of 1 the quotient 21.2457/2.12457 gives Vmax 10. The third result should
         // be 0 but is a rounding remainder of about 1.8e-15, and since the printed form must
         // match exactly, even a reordering of the sums that is harmless in mathematics can change
         // this row.
         return bio::profile_vmax(mm_S(), L({F(5.0), F(6.666666666666667), F(8.0), F(8.88888888888889)}), F(1.0));
     },
     Repr("(21.24567901234568, 2.1245679012345677, 1.7763568394002505e-15)")},
    {"parameters_s0_first", [] { return bio::check_michaelis_menten_parameters(I(0), I(-1), I(1)); },
     Fails(ErrorKind::Value, "S0 must be a positive number")},
    {"parameters_km_zero", [] { return bio::check_michaelis_menten_parameters(I(10), I(1), I(0)); },
     Fails(ErrorKind::Value, "Km must be a positive number")},
    {"parameters_vmax_bool", [] { return bio::check_michaelis_menten_parameters(I(10), B(true), I(1)); },
     Fails(ErrorKind::Value, "Vmax must be a positive number")},
    {"parameters_pass", [] { return bio::check_michaelis_menten_parameters(I(10), F(1.0), I(2)); }, Repr("None")},
    {"hill_plot_y_text",
     [] {
         // The first Y is valid and the second is text. The expected message is about a finite
         // number and not about the range 0 to 1, so the kind of value has to be settled before
         // the range is compared.
         return bio::compute_bio_hill_plot(L({F(1.0), F(2.0)}), L({F(0.5), S("x")}));
     },
     Fails(ErrorKind::Value, "Y must be a finite number")},
    {"hill_plot_tuple",
     [] {
         // The tuple stands only in S, while Y is a proper list of the same length. One wrong
         // container is enough for the length message.
         return bio::compute_bio_hill_plot(T({F(1.0), F(2.0)}), L({F(0.5), F(0.6)}));
     },
     Fails(ErrorKind::Value, "S and Y must be lists of equal length (at least 2 points)")},
    {"mm_fit_tuple",
     [] {
         // The same container rule as in rate_data_tuple, now through the complete fit. The
         // message must say 3 points, the minimum this procedure asks for, where the line fits ask
         // for 2.
         return bio::compute_bio_michaelis_menten_fit(T({F(1.0), F(2.0), F(3.0)}), L({F(1.0), F(2.0), F(3.0)}));
     },
     Fails(ErrorKind::Value, "S and v must be lists of equal length (at least 3 points)")},
    {"progress_t_nan",
     [] { return bio::compute_bio_michaelis_menten_progress(F(1.0), F(1.0), F(1.0), F(std::nan("")), B(false)); },
     Fails(ErrorKind::Value, "t must be a finite number")},
    {"progress_t_bool",
     [] { return bio::compute_bio_michaelis_menten_progress(F(1.0), F(1.0), F(1.0), B(true), B(false)); },
     Fails(ErrorKind::Value, "t must be a finite number")},
    {"time_x_bool", [] { return bio::compute_bio_michaelis_menten_time(F(1.0), F(1.0), F(1.0), B(true), B(false)); },
     Fails(ErrorKind::Value, "X must be a finite number")},
    {"leslie_f_bool",
     [] {
         // True in place of a fecundity is refused by type, although 1 would be an acceptable
         // value. The message names F, so the check knows which list it is reading.
         return bio::check_leslie_inputs(L({F(0.0), B(true)}), L({F(0.5)}));
     },
     Fails(ErrorKind::Value, "F must be a finite number")},
    {"leslie_f_not_list",
     [] {
         // F is a tuple with the right number of classes. The refusal uses the same sentence as a
         // wrong count, so that message covers both the container and the length.
         return bio::check_leslie_inputs(T({F(0.0), F(2.0)}), L({F(0.5)}));
     },
     Fails(ErrorKind::Value, "F needs one fecundity per age class (at least 2) and S one survival fewer")},
    {"leslie_one_class", [] { return bio::check_leslie_inputs(L({F(2.0)}), L({})); },
     Fails(ErrorKind::Value, "F needs one fecundity per age class (at least 2) and S one survival fewer")},
    {"leslie_survival_zero",
     [] {
         // Zero is the excluded end of the range (0, 1]. The fecundities are valid, so the
         // survival check is the one that answers.
         return bio::check_leslie_inputs(L({F(0.0), F(2.0)}), L({F(0.0)}));
     },
     Fails(ErrorKind::Value, "survival probabilities must lie in (0, 1]")},
    {"leslie_survival_one",
     [] {
         // One is the included end of the same range, meaning that every individual survives the
         // step. This check only accepts or refuses, so success is None and carries no converted
         // data.
         return bio::check_leslie_inputs(L({F(0.0), F(2.0)}), L({F(1.0)}));
     },
     Repr("None")},
    {"projection_n0_nan_first",
     [] {
         // NaN comes before a negative number, and the finiteness message is expected. Read it
         // together with the next row, which has the two faults in the opposite order.
         return bio::compute_bio_leslie_projection(L({F(0.0), F(2.0)}), L({F(0.5)}), L({F(std::nan("")), F(-1.0)}),
                                                   I(1), B(false));
     },
     Fails(ErrorKind::Value, "n0 must be a finite number")},
    {"projection_negative_first",
     [] {
         // Now the negative number comes first and its message wins, although a NaN follows. The
         // two rows together show that each entry gets both checks before the next one is read; a
         // separate pass for NaN over the whole list would break this row.
         return bio::compute_bio_leslie_projection(L({F(0.0), F(2.0), F(1.0)}), L({F(0.5), F(0.5)}),
                                                   L({F(5.0), F(-1.0), F(std::nan(""))}), I(1), B(false));
     },
     Fails(ErrorKind::Value, "population numbers must be zero or positive")},
    {"projection_t_float",
     [] {
         // The value 2.0 is whole but has a float type, and the step count must be an integer. The
         // refusal uses the same message as a count out of range.
         return bio::compute_bio_leslie_projection(L({F(0.0), F(2.0)}), L({F(0.5)}), L({F(1.0), F(1.0)}), F(2.0),
                                                   B(false));
     },
     Fails(ErrorKind::Value, "t must be a whole number of time steps (0 to 500)")},
    {"projection_t_negative",
     [] {
         // Through the engine a negative t is stopped earlier with "t: must be at least 0, got
         // -1.", as projection_negative_t shows. Only a direct call reaches the procedure's own
         // lower limit.
         return bio::compute_bio_leslie_projection(L({F(0.0), F(2.0)}), L({F(0.5)}), L({F(1.0), F(1.0)}), I(-1),
                                                   B(false));
     },
     Fails(ErrorKind::Value, "t must be a whole number of time steps (0 to 500)")},
    {"projection_t_500",
     [] {
         // The largest permitted number of steps. Fecundities 0 and 1 with survival 1 make each
         // step swap the two classes, so the numbers 1 and 1 stay as they are and the result after
         // 500 steps is exact, with a total of 2.
         return bio::compute_bio_leslie_projection(L({F(0.0), F(1.0)}), L({F(1.0)}), L({F(1.0), F(1.0)}), I(500),
                                                   B(false));
     },
     Repr("{'n_t': [1.0, 1.0], 'total': 2.0}")},
    {"chemostat_nan",
     [] { return bio::compute_bio_chemostat_steady_state(F(1.0), F(1.0), F(0.5), F(std::nan("")), F(10.0), B(false)); },
     Fails(ErrorKind::Value, "mu_max, Ks, Y, D and S0 must be a positive number")},
    {"fba_ragged_direct",
     [] {
         // The second row of the matrix has one entry where the first has two. The engine words
         // this refusal differently, as in fba_ragged, so this tests the procedure's own check of
         // the shape.
         return bio::compute_bio_flux_balance_analysis(L({L({F(1.0), F(-1.0)}), L({F(1.0)})}), L({F(0.0), F(0.0)}),
                                                       L({F(1.0), F(1.0)}), L({F(1.0), F(0.0)}), B(false));
     },
     Fails(ErrorKind::Value, "S must be a stoichiometric matrix")},
    {"fba_empty",
     [] { return bio::compute_bio_flux_balance_analysis(L({}), L({F(0.0)}), L({F(1.0)}), L({F(1.0)}), B(false)); },
     Fails(ErrorKind::Value, "S must be a stoichiometric matrix")},
    {"fba_nan_entry_first",
     [] {
         // Two faults: a NaN in the matrix and a lower bound of 5 above its upper bound of 1. The
         // matrix message is expected, so the entries of S are read before the bounds.
         return bio::compute_bio_flux_balance_analysis(L({L({F(std::nan("")), F(-1.0)})}), L({F(5.0), F(0.0)}),
                                                       L({F(1.0), F(1.0)}), L({F(1.0), F(0.0)}), B(false));
     },
     Fails(ErrorKind::Value, "S must be a finite number")},
    {"fba_reaction_complete_first",
     [] {
         // The first reaction has its bounds the wrong way round and the second has a NaN bound.
         // The message about the first must win, so one reaction is checked completely before the
         // next, as with the entries of n0 above.
         return bio::compute_bio_flux_balance_analysis(L({L({F(1.0), F(-1.0)})}), L({F(5.0), F(std::nan(""))}),
                                                       L({F(1.0), F(2.0)}), L({F(0.0), F(0.0)}), B(false));
     },
     Fails(ErrorKind::Value, "every lower bound must not exceed its upper bound")},
    {"fba_bound_nan",
     [] {
         // The first reaction is in order, so the check moves on to the NaN in the second. A
         // comparison with NaN is false, so testing lower bound against upper bound would not
         // notice it and a separate finiteness check is needed.
         return bio::compute_bio_flux_balance_analysis(L({L({F(1.0), F(-1.0)})}), L({F(0.0), F(std::nan(""))}),
                                                       L({F(1.0), F(2.0)}), L({F(0.0), F(0.0)}), B(false));
     },
     Fails(ErrorKind::Value, "bounds and objective must be a finite number")},
    {"fba_lb_and_ub_wrong",
     [] {
         // Both bound lists have one value for two reactions. The message names lb, so the lists
         // are checked in that order, and the 2 it quotes is the number of columns in S.
         return bio::compute_bio_flux_balance_analysis(L({L({F(1.0), F(-1.0)})}), L({F(0.0)}), L({F(1.0)}),
                                                       L({F(0.0), F(0.0)}), B(false));
     },
     Fails(ErrorKind::Value, "lb needs one value per reaction (2)")},
    {"inhibition_i_nan",
     [] {
         // Four points satisfy the minimum, and S and v are valid, so the inhibitor list is what
         // gets refused. Its NaN stands before the -1 and is reported first, the same order of
         // checks as for n0.
         return bio::compute_bio_competitive_inhibition_fit(L({F(1.0), F(2.0), F(4.0), F(8.0)}),
                                                            L({F(0.0), F(std::nan("")), F(-1.0), F(2.0)}),
                                                            L({F(1.0), F(2.0), F(3.0), F(4.0)}), S("competitive"));
     },
     Fails(ErrorKind::Value, "I must be a finite number")},
};

// Needs no setup, because its rows call the C++ functions directly and do not look anything up by
// key. A row that went through the engine belongs in the other suite, where the model is
// registered.
class KineticsDirect : public ::testing::TestWithParam<DirectCase> {};

// Runs one stored call and compares its result. A failing row points at the procedure or helper
// itself, because no engine conversion or output formatting lies in between.
TEST_P(KineticsDirect, ChecksItsOwnInputs) {
    const DirectCase& c = GetParam();
    // The call happens here, at the time of the test. A single helper handles both kinds of
    // expectation, so a row that should fail but returns a value is reported as a mismatch, and so
    // is the reverse.
    expect_result(c.run(), c.expected);
}

// Uses the same Kinetics prefix as the first suite, so one test filter on that prefix runs both
// tables. The fixture names keep the two apart.
INSTANTIATE_TEST_SUITE_P(Kinetics, KineticsDirect, ::testing::ValuesIn(k_direct), row_name<DirectCase>);

}  // namespace
