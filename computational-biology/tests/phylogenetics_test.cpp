// The phylogenetics procedures: every worked example and edge case through the engine's JSON solve
// entry (inputs typed as a user types them), the Newick reader's trees and messages, the
// procedures' own checks by direct calls where the engine's coercion answers first, and trees
// nested as deep as a tree text allows, read, walked and released on a compute thread.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "bio/lib.hpp"
#include "bio_test_util.hpp"
#include "solve_table.hpp"
#include "procedures/newick.hpp"
#include "procedures/phylogenetics.hpp"
#include "tal/ask/question_reader.hpp"
#include "tal/engine/solve_json.hpp"
#include "tal/json.hpp"
#include "tal/num.hpp"
#include "tal/thread.hpp"

namespace {

// Drives the phylogenetics code from three tables and a handful of separate tests. A solve row's
// key and JSON inputs go through the engine and come back as a values list or a refusal message, a
// reader row's text is parsed and printed back as a nested tuple, and a direct row runs a lambda
// that calls a procedure without the engine. Small builder functions paste the rows' fragments
// into JSON text, so a row shows only what differs between cases. The deep-tree test is the one
// place where order matters: its worker thread fills strings that the test reads after joining it.
// The last tests call the clustering and joining functions themselves and compare the joins they
// return.
BIO_PRINT_ROWS_BY_NAME()

using namespace bio::test;
using tal::ErrorKind;

// ---- through the engine ----

struct SolveCase {
    // Feeds the generated test name. GoogleTest accepts only letters, digits and underscores there
    // and requires the names within one instantiation to differ, so a new row needs a fresh name
    // in that form.
    const char* name;
    const char* key;
    // The builders below quote every value, numbers and matrices included, so reading a number or
    // a matrix out of typed text is part of what each row tests.
    std::string inputs;    // the request's "inputs" object
    // A values list begins with "[[", while a refusal begins with a procedure title or an input
    // symbol, so the two forms cannot be mistaken for each other.
    std::string expected;  // a solved answer's "values" list, or the whole message of a refusal
};

// Adds the title in front and the full stop at the end, so rows give the bare message:
// refused(k_rf, "at least 4 taxa are needed") becomes "Robinson-Foulds distance between two trees:
// at least 4 taxa are needed." A refusal that opens with an input symbol instead, as the bracket
// comment in tree1 does, has to be written out whole in its row.
std::string refused(const char* name, const char* message) { return std::string(name) + ": " + message + "."; }

// The titles that refusals open with. They are compared as part of the full message, so rewording
// one of them fails every refusal row of that procedure at once.
const char* const k_count = "Number of possible phylogenetic trees";
const char* const k_rf = "Robinson-Foulds distance between two trees";
const char* const k_pd = "Faith's phylogenetic diversity";
const char* const k_fitch = "Parsimony score of a tree (Fitch)";
const char* const k_upgma = "UPGMA tree heights";
const char* const k_nj = "Neighbour-joining branch lengths";
const char* const k_jc = "Jukes-Cantor distance";
const char* const k_kimura = "Kimura two-parameter distance";

// Gives {"n":"5","rooted":"unrooted"} for count("5", "unrooted"). The number is passed as text,
// the way a form field delivers it.
std::string count(const char* n, const char* rooted) {
    return std::string(R"({"n":")") + n + R"(","rooted":")" + rooted + R"("})";
}
// The expected count is text because the values outgrow every built-in integer: 19 rooted taxa
// already give 221643095476699771875, which is past 64 bits, and 100 taxa need 185 digits.
// Comparing text also shows a count that was rounded through a double.
std::string count_is(const char* digits) { return std::string(R"([["count",)") + digits + R"(,""]])"; }
// Both trees go in unescaped, so a tree containing a double quote or a backslash would need JSON
// escaping in its row. The order matters when both trees are faulty, because the first tree's
// message is the one expected.
std::string trees(const char* tree1, const char* tree2) {
    return std::string(R"({"tree1":")") + tree1 + R"(","tree2":")" + tree2 + R"("})";
}
// The normalized value is the distance divided by the number of inner splits of both trees
// together. ((A,B),(C,D),(E,F)) and ((A,C),(B,D),(E,F)) have three splits each and share only EF,
// so the distance is 4 and the ratio 4/6. Two star trees have no inner split, which would make the
// ratio 0/0, and are expected to be refused. The distance is written as an integer and the ratio
// as a float, hence "0" beside "0.0".
std::string rf_is(const char* rf, const char* normalized) {
    return std::string(R"([["rf",)") + rf + R"(,""],["rf_normalized",)" + normalized + R"(,""]])";
}
// The text is pasted between the quotes unescaped, so a row that writes \\t in C++ puts the JSON
// escape \t into the request, and the procedure receives a real tab between the names.
std::string observed(const char* tree, const char* taxa) {
    return std::string(R"({"tree":")") + tree + R"(","taxa":")" + taxa + R"("})";
}
// The expected value sums the branches from the observed leaves up to the root, counting a shared
// branch once: in pd_tree, A and B give 1 + 2 + 3 = 6, while A and C give 1 + 3 + 4 + 6 = 14.
// Decimals are summed exactly, so 0.1 and 0.2 must give 0.3 and not the 0.30000000000000004 that
// adding doubles produces.
std::string pd_is(const char* pd) { return std::string(R"([["pd",)") + pd + R"(,""]])"; }
// The leaves argument is a blank-separated list of name:SEQUENCE pairs. Names are matched with
// their case, so a:AC does not answer leaf A, while the letters of a sequence may be in either
// case.
std::string states(const char* tree, const char* leaves) {
    return std::string(R"({"tree":")") + tree + R"(","states":")" + leaves + R"("})";
}
// The score is the sum over alignment columns of the fewest changes the tree needs. An identical
// alignment gives 0, and four different letters in one column on four leaves give 3.
std::string score_is(const char* score) { return std::string(R"([["score",)") + score + R"(,""]])"; }
// Takes the matrix either as typed rows ("0 3; 3 0") or as a bracketed list like nj5; both forms
// are expected to reach the procedure as the same kind of matrix.
std::string matrix(const char* rows) { return std::string(R"({"D":")") + rows + R"("})"; }
// Heights are listed in the order of the joins and the last join makes the root, so the first
// argument repeats the last entry of the list. Each height is half the distance at which its two
// clusters meet. Longer values are written in the rows with 12 significant digits.
std::string heights_is(const char* root, const char* heights) {
    return std::string(R"([["root_height",)") + root + R"(,""],["heights",)" + heights + R"(,""]])";
}
// The total counts the inner branches too, while the list holds only the branch that ends at each
// taxon, in the order of the matrix rows. For nj5 the listed branches add up to 12 and the inner
// ones, 3 and 2, bring the total to 17.
std::string joined_is(const char* total, const char* branch) {
    return std::string(R"([["total_length",)") + total + R"(,""],["branch",)" + branch + R"(,""]])";
}
// The two sequences must be aligned already. Rows that break several rules at once show the order
// of the checks: a bad letter in seq1 is reported before one in seq2, and a bad letter before
// unequal lengths.
std::string pair(const char* seq1, const char* seq2) {
    return std::string(R"({"seq1":")") + seq1 + R"(","seq2":")" + seq2 + R"("})";
}
// Two differing positions in ten give 0.2, and -3/4 * ln(1 - 4 * 0.2 / 3) = 0.232616196228. At
// 0.75 the logarithm's argument reaches 0, so three differences in four positions must be refused
// rather than answered.
std::string jc_is(const char* p, const char* d) {
    return std::string(R"([["p",)") + p + R"(,""],["d",)" + d + R"(,""]])";
}
std::string d_is(const char* d) { return std::string(R"([["d",)") + d + R"(,""]])"; }

// n x n taxa, every pair at distance 1.
std::string all_ones(int n) {
    // Grows into the typed form of the matrix; for n = 3 it ends as "0 1 1; 1 0 1; 1 1 0".
    std::string rows;
    for (int i = 0; i < n; ++i) {
        // The separator goes in front of every row but the first, so the text never ends in "; "
        // and cannot be read as having an extra empty row.
        if (i > 0) rows += "; ";
        // The explicit std::string is needed for the concatenation: both conditionals yield plain
        // character pointers, and two pointers cannot be added.
        for (int j = 0; j < n; ++j) rows += (j > 0 ? " " : "") + std::string(i == j ? "0" : "1");
    }
    // Passing the pointer is fine here because matrix copies the characters into the string it
    // returns before rows is destroyed.
    return matrix(rows.c_str());
}

// Fits a clock-like tree exactly: the closest pair at 2 joins at height 1, the third taxon is 4
// from both and joins at 2, and the last is 6 from all and joins at 3. No averaging error can hide
// behind this case, since every averaged distance equals its parts.
const char* const d4 = "0 2 4 6; 2 0 4 6; 4 4 0 6; 6 6 6 0";
// Here the averages do differ. The joins are at 17, then (23 + 21) / 2 = 22, then 28 for the third
// and fourth taxa, and last the mean of the six remaining pairs, 198 / 6 = 33, which gives the
// heights 8.5, 11, 14 and 16.5.
const char* const d5 = "0 17 21 31 23; 17 0 30 34 21; 21 30 0 28 39; 31 34 28 0 43; 23 21 39 43 0";
// The row sums are 31, 34, 34, 30 and 27, so the first pair scores 3 * 5 - 31 - 34 = -50, lower
// than any other, and joins first although the closest pair by distance is the last two taxa at 3.
// A method that simply joined the nearest pair would fail on this matrix. The first branch is 5/2
// + (31 - 34) / 6 = 2 and its partner 3.
const char* const nj5 = "[[0, 5, 9, 9, 8], [5, 0, 10, 10, 9], [9, 10, 0, 8, 7], [9, 10, 8, 0, 3], [8, 9, 7, 3, 0]]";
// All lengths differ, except that none lies on the root, so a wrong or missing branch shows up in
// the sum: leaving out the inner branch above A and B would turn 6 into 3.
const char* const pd_tree = "((A:1,B:2):3,(C:4,D:5):6);";
// Only leaf A lacks a length. Observing B or C must still work, because a length is required just
// for the branches that are counted; observing A must be refused.
const char* const pd_gap = "((A,B:2):3,(C:4,D:5):6);";
// Used where the shape has to be valid so that the states decide the outcome. Its two inner pairs
// make it strictly bifurcating.
const char* const fitch_tree = "((A,B),(C,D));";
// Each of the four columns costs one change on fitch_tree. In the third, A has C and B has T, so
// their parent takes the set {C, T} at a cost of 1; C and D both have C, and the root's
// intersection {C} adds nothing. The other columns cost 1 each in the same way, 4 in all.
const char* const fitch_states = "A:AACG B:AATG C:GACT D:GGCT";
// Expected for one child as well as for three, at the root or below it. The shape is checked
// before the states are read, so "A=A" on a three-way tree must still produce this message.
const char* const not_bifurcating = "the tree must be rooted and strictly bifurcating (two children per internal node)";
// Also expected when the tie only appears after a merge, as when a merged cluster's average of 4
// and 6 meets another pair at 5. What counts as a tie depends on the scale of the matrix: a gap of
// 1e-10 between the two closest pairs separates them when the largest distance is 5, but is a tie
// when it is 1000.
const char* const upgma_tie = "two pairs tie at the closest distance: the tree is not unique";
// With four clusters left, a pair and the pair made of the other two always score alike, yet both
// lead to the same tree, so that tie must not be refused: in nj_complementary_tie both score -36.
// Four taxa all at distance 1 tie across different trees and are refused. Three taxa have only one
// tree, so even equal distances give an answer.
const char* const nj_tie = "two pairs tie in the neighbour-joining criterion: the tree is not unique";

// The product 1 * 3 * 5 * ... * 197, the number of rooted trees with 100 labelled leaves. It is
// written as two adjacent literals, which the compiler joins into one.
const char* const digits_197 =
    "33499038543080169569905603048919769664947182862685370534488366606763428435059781499570984498910193087389318179438074"
    "841768050020177221992901536014079962018282756437045037746429443359375";
// The same product stopped at 195, for unrooted trees with 100 leaves. Multiplying it by 197 gives
// the rooted count above, because a root can be placed on any of the 2 * 100 - 3 branches of an
// unrooted tree.
const char* const digits_195 =
    "1700458809293409622837847870503541607357725018410424900227835868363625808886283324851319010096964116111132902509546"
    "94628264213300391989811682923929339908722247494604289531707763671875";

// Grouped by procedure. Rows with two faults at once fix which check answers first: different taxa
// before too few taxa, the first tree before the second, the tree's shape before the states, an
// uneven pair before a later bad diagonal, a bad letter before unequal lengths. Reordering checks
// in a procedure therefore fails rows even if each single check still works.
const SolveCase
    k_solve
        [] =
            {
                // Tree counts
                {"count_5_unrooted", "bio_tree_count", count("5", "unrooted"), count_is("15")},
                {"count_6_unrooted", "bio_tree_count", count("6", "unrooted"), count_is("105")},
                {"count_7_rooted", "bio_tree_count", count("7", "rooted"), count_is("10395")},
                {"count_8_rooted", "bio_tree_count", count("8", "rooted"), count_is("135135")},
                {"count_2_rooted", "bio_tree_count", count("2", "rooted"), count_is("1")},
                {"count_3_rooted", "bio_tree_count", count("3", "rooted"), count_is("3")},
                {"count_3_unrooted", "bio_tree_count", count("3", "unrooted"), count_is("1")},
                {"count_4_unrooted", "bio_tree_count", count("4", "unrooted"), count_is("3")},
                {"count_19_rooted_past_64_bits", "bio_tree_count", count("19", "rooted"),
                 count_is("221643095476699771875")},
                {"count_100_rooted", "bio_tree_count", count("100", "rooted"), count_is(digits_197)},
                {"count_100_unrooted", "bio_tree_count", count("100", "unrooted"), count_is(digits_195)},
                {"count_2_unrooted", "bio_tree_count", count("2", "unrooted"),
                 refused(k_count, "n must be a whole number of taxa from 3 to 100")},
                // Robinson-Foulds distance
                {"rf_worked", "bio_robinson_foulds", trees("((A,B),(C,D),(E,F));", "((A,C),(B,D),(E,F));"),
                 rf_is("4", "0.6666666666666666")},
                // The trees are compared unrooted: as rooted clusters these two would differ in two.
                {"rf_rooted_elsewhere", "bio_robinson_foulds", trees("(((A,B),C),(D,E));", "((A,B),(C,(D,E)));"),
                 rf_is("0", "0.0")},
                {"rf_ladder", "bio_robinson_foulds", trees("((A,B),(C,D));", "(A,(B,(C,D)));"), rf_is("0", "0.0")},
                {"rf_four_taxa", "bio_robinson_foulds", trees("((A,B),(C,D));", "((A,C),(B,D));"), rf_is("2", "1.0")},
                {"rf_star_against_resolved", "bio_robinson_foulds", trees("(A,B,C,D,E);", "((A,B),(C,D,E));"),
                 rf_is("1", "1.0")},
                {"rf_identical", "bio_robinson_foulds", trees("((A,B),(C,(D,E)));", "((A,B),(C,(D,E)));"),
                 rf_is("0", "0.0")},
                {"rf_lengths_and_labels", "bio_robinson_foulds", trees("((A:1,B:2)x:3,(C,D)y);", "((A,C),(B,D));"),
                 rf_is("2", "1.0")},
                {"rf_two_stars", "bio_robinson_foulds", trees("(A,B,C,D);", "(D,C,B,A);"),
                 refused(k_rf, "both trees are unresolved stars")},
                {"rf_three_taxa", "bio_robinson_foulds", trees("(A,B,C);", "(A,B,C);"),
                 refused(k_rf, "at least 4 taxa are needed")},
                {"rf_other_taxa", "bio_robinson_foulds", trees("((A,B),(C,D));", "((A,B),(C,E));"),
                 refused(k_rf, "both trees must have the same taxa")},
                {"rf_taxa_before_count", "bio_robinson_foulds", trees("(A,B,C);", "(A,B,D);"),
                 refused(k_rf, "both trees must have the same taxa")},
                {"rf_first_tree_first", "bio_robinson_foulds", trees("(A,(B,C)", "(A:x,B)"),
                 refused(k_rf, "unbalanced parentheses in the tree")},
                {"rf_second_tree", "bio_robinson_foulds", trees("(A,B)", "(A,B))"),
                 refused(k_rf, "unreadable text after the tree")},
                // Random trees of 40 to 120 leaves against themselves with a few leaves swapped, the splits
                // counted by a separate walk in Python sets.
                {"rf_random_0", "bio_robinson_foulds",
                 trees(
                     "(((((((X,((J,Y),(E,F))),C),h),a),((B,(d,Q)),(((R,T),M),((l,D),((m,Z),(i,A)))))),(k,((N,g),(V,(c,f))))),(P,(((G,I),W),((H,e),((b,K),((O,((j,n),(S,U))),L))))))",
                     "(((((((X,((J,O),(E,F))),C),h),a),((B,(d,Q)),(((R,T),n),((l,D),((m,Z),(i,A)))))),(k,((N,g),(V,(c,f))))),(P,(((G,I),W),((H,e),((b,K),((Y,((j,M),(S,U))),L))))))"),
                 rf_is("36", "0.4864864864864865")},
                {"rf_random_1", "bio_robinson_foulds",
                 trees(
                     "(((P,C1),(((I,S,x),((o,u),(q,(M,A)),(((U,Q),(f,z),(B1,v)),T,(l,k,(Z,B,H1))))),X,((j,t),(((h,(A1,N)),((F,(W,C)),G,c)),K,(F1,(V,p,g))),(d,(O,e,y),a))),n),(D,((s,(i,b,(G1,L))),((J,((r,(m,E,R)),H)),w,(D1,Y,E1)))))",
                     "(((y,c),(((I,S,x),((o,u),(q,(M,A)),(((U,H1),(f,z),(B1,v)),T,(l,k,(Z,B,Q))))),X,((j,t),(((h,(A1,N)),((F,(W,C)),G,C1)),K,(F1,(V,p,g))),(d,(O,e,P),a))),n),(D,((s,(i,b,(G1,L))),((J,((r,(m,E,R)),H)),w,(D1,Y,E1)))))"),
                 rf_is("24", "0.3076923076923077")},
                {"rf_random_2", "bio_robinson_foulds",
                 trees(
                     "((((R1,D1,q,n1),e1),((L1,N1,(A1,m1,(o1,I),J)),(((v1,p1,((I2,O2),h,M1)),G2,Y,K1),g1,I1,u),t1,s),x1,(H2,(c,(C1,(k1,C),G),(Z1,B1,(o,V1))),F1)),((g,D),(i1,(B,E,L2,(O,U)),H,J1),(X,b,V)),(T,q1,(((w1,(l,W1,F),d,P),p),((y,l1),(b1,C2,D2),(z,(A,(c1,(N2,d1),a1,(O1,z1))))),((M2,k),f1),(i,X1,(((L,(((u1,(B2,S,M)),((v,P2,R),J2,a),(K,((K2,x),(A2,j1,w,T1),(Q,e),r1),(n,U1,(f,E2),(P1,E1,r))),W),((Y1,F2,G1,h1),N,(y1,s1,Z),t))),Q1,H1),S1,m),j))))",
                     "((((R1,D1,q,n1),e1),((o1,N1,(A1,m1,(L1,I),J)),(((v1,p1,((I2,O2),h,M1)),G2,Y,K1),g1,I1,u),t1,s),x1,(H2,(c,(C1,(k1,C),G),(Z1,B1,(o,V1))),F1)),((h1,D),(i1,(B,E,L2,(O,U)),H,J1),(V,b,X)),(T,q1,(((w1,(l,W1,F),d,P),p),((y,l1),(b1,C2,D2),(z,(A,(c1,(N2,d1),a1,(O1,z1))))),((M2,k),f1),(i,j,(((L,(((K,(B2,S,M)),((v,P2,R),J2,a),(u1,((K2,x),(A2,j1,w,T1),(Q,e),r1),(n,U1,(f,E2),(P1,E1,r))),W),((Y1,F2,G1,g),N,(y1,s1,Z),t))),Q1,H1),S1,m),X1))))"),
                 rf_is("30", "0.25")},
                // The reader's messages as the tree procedures pass them on
                {"newick_unbalanced", "bio_faith_pd", observed("(A,(B,C)", "A"),
                 refused(k_pd, "unbalanced parentheses in the tree")},
                {"newick_length", "bio_faith_pd", observed("(A:x,B)", "A"),
                 refused(k_pd, "a branch length must be a number")},
                {"newick_unique", "bio_faith_pd", observed("(A,B,A)", "A"), refused(k_pd, "leaf names must be unique")},
                {"newick_trailing", "bio_faith_pd", observed("(A,B))", "A"),
                 refused(k_pd, "unreadable text after the tree")},
                {"newick_comment", "bio_robinson_foulds", trees("((A,B)[&&NHX:S=human],(C,D));", "((A,C),(B,D));"),
                 "tree1: '((A,B)[&&NHX:S=human],(C,D));' holds a comment in brackets ('[&&NHX:S=human]'): write "
                 "the tree without it."},
                {"newick_unnamed", "bio_fitch_parsimony", states("(A,,B)", "A:A B:A"),
                 refused(k_fitch, "every leaf needs a name")},
                // Faith's phylogenetic diversity
                {"pd_two", "bio_faith_pd", observed(pd_tree, "A B"), pd_is("6.0")},
                {"pd_across_the_root", "bio_faith_pd", observed(pd_tree, "A C"), pd_is("14.0")},
                {"pd_all", "bio_faith_pd", observed(pd_tree, "A B C D"), pd_is("21.0")},
                {"pd_order", "bio_faith_pd", observed(pd_tree, "B A"), pd_is("6.0")},
                {"pd_root_length_ignored", "bio_faith_pd", observed("((A:1,B:2):3,(C:4,D:5):6):100;", "A B"),
                 pd_is("6.0")},
                {"pd_exact_decimals", "bio_faith_pd", observed("(A:0.1,B:0.2);", "A B"), pd_is("0.3")},
                {"pd_one_leaf", "bio_faith_pd", observed("A:5;", "A"), pd_is("0.0")},
                {"pd_unused_branch_without_length", "bio_faith_pd", observed(pd_gap, "C"), pd_is("10.0")},
                {"pd_sister_without_length", "bio_faith_pd", observed(pd_gap, "B"), pd_is("5.0")},
                {"pd_missing_length", "bio_faith_pd", observed(pd_gap, "A"),
                 refused(k_pd, "every branch needs a length")},
                {"pd_missing_inner_length", "bio_faith_pd", observed("((A:1,B:2),(C:4,D:5):6);", "A"),
                 refused(k_pd, "every branch needs a length")},
                {"pd_negative_length", "bio_faith_pd", observed("(A:-1,B:2);", "A B"), pd_is("1.0")},
                {"pd_unknown_taxon", "bio_faith_pd", observed(pd_tree, "A X Y"),
                 refused(k_pd, "X is not a leaf of the tree")},
                {"pd_repeated_taxon", "bio_faith_pd", observed(pd_tree, "A A"),
                 refused(k_pd, "give the observed taxa as distinct names separated by spaces")},
                {"pd_blank_taxa", "bio_faith_pd", observed(pd_tree, " "),
                 refused(k_pd, "give the observed taxa as distinct names separated by spaces")},
                {"pd_tabs_and_breaks", "bio_faith_pd", observed(pd_tree, "A\\tB\\n"), pd_is("6.0")},
                {"pd_label_is_no_leaf", "bio_faith_pd", observed("((A:1,B:2)AB:3,C:4);", "AB"),
                 refused(k_pd, "AB is not a leaf of the tree")},
                {"pd_case", "bio_faith_pd", observed(pd_tree, "a"), refused(k_pd, "a is not a leaf of the tree")},
                {"pd_unused_infinite", "bio_faith_pd", observed("(A:1e999,B:1);", "B"), pd_is("1.0")},
                {"pd_infinite", "bio_faith_pd", observed("(A:1e999,B:1);", "A"),
                 refused(k_pd, "Invalid literal for Fraction: 'inf'")},
                {"pd_minus_infinite", "bio_faith_pd", observed("(A:-1e999,B:1);", "A"),
                 refused(k_pd, "Invalid literal for Fraction: '-inf'")},
                {"pd_commas", "bio_faith_pd", observed(pd_tree, "A, B"), refused(k_pd, "A, is not a leaf of the tree")},
                // Fitch parsimony
                {"fitch_worked", "bio_fitch_parsimony", states(fitch_tree, fitch_states), score_is("4")},
                {"fitch_two_changes", "bio_fitch_parsimony", states("((A,C),(B,D));", "A:A B:A C:G D:G"),
                 score_is("2")},
                {"fitch_one_change", "bio_fitch_parsimony", states(fitch_tree, "A:A B:A C:G D:G"), score_is("1")},
                {"fitch_three_children", "bio_fitch_parsimony", states("(A,B,C);", "A:A B:A C:A"),
                 refused(k_fitch, not_bifurcating)},
                {"fitch_one_child", "bio_fitch_parsimony", states("((A),B);", "A:A B:A"),
                 refused(k_fitch, not_bifurcating)},
                {"fitch_three_at_root", "bio_fitch_parsimony", states("((A,B),(C,D),(E,F));", "A:A"),
                 refused(k_fitch, not_bifurcating)},
                {"fitch_tree_before_states", "bio_fitch_parsimony", states("(A,B,C);", "A=A"),
                 refused(k_fitch, not_bifurcating)},
                {"fitch_no_change", "bio_fitch_parsimony", states("((A,B),C);", "A:ACGT B:ACGT C:ACGT"), score_is("0")},
                {"fitch_one_leaf", "bio_fitch_parsimony", states("A;", "A:ACGT"), score_is("0")},
                {"fitch_lengths_ignored", "bio_fitch_parsimony", states("((A:1,B:2):3,C:4);", "A:ACGT B:ACGA C:TCGT"),
                 score_is("2")},
                {"fitch_lower_case", "bio_fitch_parsimony", states("((a,B),C);", "a:acgt B:ACGA C:TCGT"),
                 score_is("2")},
                {"fitch_lower_case_sequence", "bio_fitch_parsimony", states("((A,B),C);", "A:acgt B:ACGA C:TCGT"),
                 score_is("2")},
                {"fitch_no_colon", "bio_fitch_parsimony", states("(A,B);", "A=ACGT"),
                 refused(k_fitch, "cannot read 'A=ACGT': write name:SEQUENCE")},
                {"fitch_gap", "bio_fitch_parsimony", states("(A,B);", "A:AC-G B:ACGT"),
                 refused(k_fitch, "cannot read 'A:AC-G': write name:SEQUENCE")},
                {"fitch_digit_name", "bio_fitch_parsimony", states("(A,B);", "1A:ACGT"),
                 refused(k_fitch, "cannot read '1A:ACGT': write name:SEQUENCE")},
                // A refusal quotes at most 80 characters of what was typed.
                {"fitch_long_token", "bio_fitch_parsimony",
                 states(
                     "(A,B);",
                     "QQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQ"),
                 refused(
                     k_fitch,
                     "cannot read 'QQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQ…': write name:SEQUENCE")},
                {"fitch_long_name_twice", "bio_fitch_parsimony",
                 states(
                     "(A,B);",
                     "QQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQ:A QQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQ:A"),
                 refused(k_fitch,
                         "QQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQ… is given twice")},
                {"pd_long_taxon", "bio_faith_pd",
                 observed(
                     "((A:1,B:2):3,(C:4,D:5):6);",
                     "QQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQ"),
                 refused(k_pd,
                         "QQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQ… is not a leaf of the tree")},
                {"fitch_empty_sequence", "bio_fitch_parsimony", states("(A,B);", "A:"),
                 refused(k_fitch, "cannot read 'A:': write name:SEQUENCE")},
                {"fitch_twice", "bio_fitch_parsimony", states("(A,B);", "A:AC A:GT B:AC"),
                 refused(k_fitch, "A is given twice")},
                {"fitch_missing_leaf", "bio_fitch_parsimony", states("(A,B);", "A:AC"),
                 refused(k_fitch, "give one sequence for every leaf of the tree, and no others")},
                {"fitch_extra_leaf", "bio_fitch_parsimony", states("(A,B);", "A:AC B:AC C:AC"),
                 refused(k_fitch, "give one sequence for every leaf of the tree, and no others")},
                {"fitch_other_case", "bio_fitch_parsimony", states("(A,B);", "a:AC B:AC"),
                 refused(k_fitch, "give one sequence for every leaf of the tree, and no others")},
                {"fitch_blank_states", "bio_fitch_parsimony", states("(A,B);", "   "),
                 refused(k_fitch, "give one sequence for every leaf of the tree, and no others")},
                {"fitch_unaligned", "bio_fitch_parsimony", states("(A,B);", "A:ACG B:AC"),
                 refused(k_fitch, "all sequences must have the same length (aligned)")},
                {"fitch_commas", "bio_fitch_parsimony", states(fitch_tree, "A:AACG, B:AATG"),
                 refused(k_fitch, "cannot read 'A:AACG,': write name:SEQUENCE")},
                {"fitch_any_letters", "bio_fitch_parsimony", states(fitch_tree, "A:W B:W C:Z D:Z"), score_is("1")},
                {"fitch_four_letters", "bio_fitch_parsimony", states(fitch_tree, "A:W B:X C:Y D:Z"), score_is("3")},
                // UPGMA
                {"upgma_worked", "bio_upgma", matrix(d4), heights_is("3.0", "[1.0,2.0,3.0]")},
                // Clusters weigh by their sizes: averaging the two parts alike (WPGMA) would put the root at 17.5.
                {"upgma_five", "bio_upgma", matrix(d5), heights_is("16.5", "[8.5,11.0,14.0,16.5]")},
                {"upgma_two", "bio_upgma", matrix("0 3; 3 0"), heights_is("1.5", "[1.5]")},
                {"upgma_average", "bio_upgma", matrix("0 0.1 0.2; 0.1 0 0.3; 0.2 0.3 0"),
                 heights_is("0.125", "[0.05,0.125]")},
                {"upgma_tie", "bio_upgma", matrix("0 2 2; 2 0 2; 2 2 0"), refused(k_upgma, upgma_tie)},
                {"upgma_disjoint_tie", "bio_upgma", matrix("0 1 3 3; 1 0 3 3; 3 3 0 1; 3 3 1 0"),
                 refused(k_upgma, upgma_tie)},
                {"upgma_tie_after_merge", "bio_upgma", matrix("0 2 4 8; 2 0 6 8; 4 6 0 5; 8 8 5 0"),
                 refused(k_upgma, upgma_tie)},
                {"upgma_tolerance_small_scale", "bio_upgma",
                 matrix("0 1 1.0000000001 5; 1 0 4 5; 1.0000000001 4 0 5; 5 5 5 0"),
                 heights_is("2.5", "[0.5,1.25000000003,2.5]")},
                {"upgma_tolerance_large_scale", "bio_upgma",
                 matrix("0 1 1.0000000001 1000; 1 0 4 1000; 1.0000000001 4 0 1000; 1000 1000 1000 0"),
                 refused(k_upgma, upgma_tie)},
                {"upgma_asymmetric", "bio_upgma", matrix("0 2; 3 0"), refused(k_upgma, "D must be symmetric")},
                {"upgma_one_taxon", "bio_upgma", matrix("0"),
                 refused(k_upgma, "D must be a square matrix of 2 to 30 taxa")},
                {"upgma_not_square", "bio_upgma", matrix("0 1 2; 1 0 3"),
                 refused(k_upgma, "D must be a square matrix of 2 to 30 taxa")},
                {"upgma_diagonal", "bio_upgma", matrix("1 2; 2 0"), refused(k_upgma, "D: the diagonal must be 0")},
                {"upgma_zero", "bio_upgma", matrix("0 0; 0 0"),
                 refused(k_upgma, "D: distances between different taxa must be positive")},
                {"upgma_negative", "bio_upgma", matrix("0 -1; -1 0"),
                 refused(k_upgma, "D: distances between different taxa must be positive")},
                {"upgma_pair_before_diagonal", "bio_upgma", matrix("0 2 5; 3 0 4; 5 4 1"),
                 refused(k_upgma, "D must be symmetric")},
                {"upgma_positive_before_symmetric", "bio_upgma", matrix("0 0 4; 0 0 4; 5 4 0"),
                 refused(k_upgma, "D: distances between different taxa must be positive")},
                {"upgma_last_bit", "bio_upgma", matrix("0 0.30000000000000004; 0.3 0"),
                 refused(k_upgma, "D must be symmetric")},
                // Neighbour joining
                {"nj_worked", "bio_neighbor_joining", matrix(nj5), joined_is("17.0", "[2.0,3.0,4.0,2.0,1.0]")},
                {"nj_three", "bio_neighbor_joining", matrix("0 3 4; 3 0 5; 4 5 0"), joined_is("6.0", "[1.0,2.0,3.0]")},
                {"nj_three_equal", "bio_neighbor_joining", all_ones(3), joined_is("1.5", "[0.5,0.5,0.5]")},
                {"nj_four_equal", "bio_neighbor_joining", all_ones(4), refused(k_nj, nj_tie)},
                {"nj_five_equal", "bio_neighbor_joining", all_ones(5), refused(k_nj, nj_tie)},
                {"nj_complementary_tie", "bio_neighbor_joining", matrix("0 3 8 9; 3 0 9 10; 8 9 0 9; 9 10 9 0"),
                 joined_is("15.0", "[1.0,2.0,4.0,5.0]")},
                // A negative branch stays as computed; clamping it to 0 would change both outputs.
                {"nj_negative_branch", "bio_neighbor_joining", matrix("0 1 5; 1 0 1; 5 1 0"),
                 joined_is("3.5", "[2.5,-1.5,2.5]")},
                {"nj_two_taxa", "bio_neighbor_joining", matrix("0 1; 1 0"),
                 refused(k_nj, "D must be a square matrix of 3 to 30 taxa")},
                // Finite distances whose row sums overflow: the criterion is NaN everywhere, nothing to join by.
                {"nj_overflowing_sums", "bio_neighbor_joining",
                 matrix("0 1e308 1e308 1e308; 1e308 0 1e308 1e308; 1e308 1e308 0 1e308; 1e308 1e308 1e308 0"),
                 refused(k_nj, "D: the distances are too large to build a tree from")},
                {"nj_asymmetric", "bio_neighbor_joining", matrix("0 2 5; 3 0 4; 5 4 0"),
                 refused(k_nj, "D must be symmetric")},
                // Random matrices of 5 to 12 taxa, their values frozen from the same steps taken in Python
                // floats (the row and tree sums compensated as the runtime's sum() is).
                {"upgma_random_0", "bio_upgma",
                 matrix(
                     "0 2.119 2.873 0.629 0.243 2.482 1.033 1.149 2.454 0.591 2.734 1.499; 2.119 0 0.26 2.758 1.74 0.282 2.524 2.336 2.233 1.99 2.978 0.086; 2.873 0.26 0 2.925 1.946 0.796 1.857 1.047 1.968 2.128 1.596 0.341; 0.629 2.758 2.925 0 1.206 0.941 2.261 2.797 2.338 1.615 0.552 2.137; 0.243 1.74 1.946 1.206 0 0.832 2.992 0.56 2.906 0.094 2.35 1.072; 2.482 0.282 0.796 0.941 0.832 0 1.744 1.277 0.958 1.341 2.457 1.09; 1.033 2.524 1.857 2.261 2.992 1.744 0 1.115 2.355 0.574 1.104 1.574; 1.149 2.336 1.047 2.797 0.56 1.277 1.115 0 1.576 0.551 2.305 1.493; 2.454 2.233 1.968 2.338 2.906 0.958 2.355 1.576 0 0.32 1.048 0.219; 0.591 1.99 2.128 1.615 0.094 1.341 0.574 0.551 0.32 0 1.064 0.387; 2.734 2.978 1.596 0.552 2.35 2.457 1.104 2.305 1.048 1.064 0 0.8; 1.499 0.086 0.341 2.137 1.072 1.09 1.574 1.493 0.219 0.387 0.8 0"),
                 heights_is(
                     "0.951075",
                     "[0.043,0.047,0.15025,0.2085,0.276,0.361333333333,0.376666666667,0.67225,0.71425,0.87744,0.951075]")},
                {"nj_random_0", "bio_neighbor_joining",
                 matrix(
                     "0 2.119 2.873 0.629 0.243 2.482 1.033 1.149 2.454 0.591 2.734 1.499; 2.119 0 0.26 2.758 1.74 0.282 2.524 2.336 2.233 1.99 2.978 0.086; 2.873 0.26 0 2.925 1.946 0.796 1.857 1.047 1.968 2.128 1.596 0.341; 0.629 2.758 2.925 0 1.206 0.941 2.261 2.797 2.338 1.615 0.552 2.137; 0.243 1.74 1.946 1.206 0 0.832 2.992 0.56 2.906 0.094 2.35 1.072; 2.482 0.282 0.796 0.941 0.832 0 1.744 1.277 0.958 1.341 2.457 1.09; 1.033 2.524 1.857 2.261 2.992 1.744 0 1.115 2.355 0.574 1.104 1.574; 1.149 2.336 1.047 2.797 0.56 1.277 1.115 0 1.576 0.551 2.305 1.493; 2.454 2.233 1.968 2.338 2.906 0.958 2.355 1.576 0 0.32 1.048 0.219; 0.591 1.99 2.128 1.615 0.094 1.341 0.574 0.551 0.32 0 1.064 0.387; 2.734 2.978 1.596 0.552 2.35 2.457 1.104 2.305 1.048 1.064 0 0.8; 1.499 0.086 0.341 2.137 1.072 1.09 1.574 1.493 0.219 0.387 0.8 0"),
                 joined_is(
                     "5.2564140625",
                     "[0.20328125,0.20845,0.05155,0.31025,0.03971875,0.0393035714286,0.6671171875,0.388953125,0.383958333333,-0.2119140625,0.24175,-0.164958333333]")},
                {"upgma_random_1", "bio_upgma",
                 matrix(
                     "0 0.934 1.417 1.564 1.778; 0.934 0 2.725 0.689 2.331; 1.417 2.725 0 1.685 2.689; 1.564 0.689 1.685 0 2.071; 1.778 2.331 2.689 2.071 0"),
                 heights_is("1.108625", "[0.3445,0.6245,0.971166666667,1.108625]")},
                {"nj_random_1", "bio_neighbor_joining",
                 matrix(
                     "0 0.934 1.417 1.564 1.778; 0.934 0 2.725 0.689 2.331; 1.417 2.725 0 1.685 2.689; 1.564 0.689 1.685 0 2.071; 1.778 2.331 2.689 2.071 0"),
                 joined_is("4.13375", "[0.24175,0.456166666667,1.17525,0.232833333333,1.35375]")},
                {"upgma_random_2", "bio_upgma",
                 matrix(
                     "0 1.798 1.15 0.609 2.114; 1.798 0 2.572 0.145 1.298; 1.15 2.572 0 2.251 2.223; 0.609 0.145 2.251 0 0.583; 2.114 1.298 2.223 0.583 0"),
                 heights_is("0.963916666667", "[0.0725,0.47025,0.575,0.963916666667]")},
                {"nj_random_2", "bio_neighbor_joining",
                 matrix(
                     "0 1.798 1.15 0.609 2.114; 1.798 0 2.572 0.145 1.298; 1.15 2.572 0 2.251 2.223; 0.609 0.145 2.251 0 0.583; 2.114 1.298 2.223 0.583 0"),
                 joined_is("3.10575", "[0.154166666667,0.44,0.995833333333,-0.295,0.65075]")},
                {"upgma_random_3", "bio_upgma",
                 matrix(
                     "0 2.239 1.882 0.719 0.616 2.522 1.022 1.182 2.646; 2.239 0 1.067 2.98 0.591 2.562 0.919 0.455 1.414; 1.882 1.067 0 2.482 0.352 1.805 2.575 0.14 1.498; 0.719 2.98 2.482 0 0.971 1.429 2.502 1.34 0.947; 0.616 0.591 0.352 0.971 0 0.65 2.46 0.493 2.16; 2.522 2.562 1.805 1.429 0.65 0 2.987 2.091 2.708; 1.022 0.919 2.575 2.502 2.46 2.987 0 0.419 1.844; 1.182 0.455 0.14 1.34 0.493 2.091 0.419 0 1.844; 2.646 1.414 1.498 0.947 2.16 2.708 1.844 1.844 0"),
                 heights_is("1.047125",
                            "[0.07,0.21125,0.352166666667,0.3595,0.796625,0.8608,0.882357142857,1.047125]")},
                {"nj_random_3", "bio_neighbor_joining",
                 matrix(
                     "0 2.239 1.882 0.719 0.616 2.522 1.022 1.182 2.646; 2.239 0 1.067 2.98 0.591 2.562 0.919 0.455 1.414; 1.882 1.067 0 2.482 0.352 1.805 2.575 0.14 1.498; 0.719 2.98 2.482 0 0.971 1.429 2.502 1.34 0.947; 0.616 0.591 0.352 0.971 0 0.65 2.46 0.493 2.16; 2.522 2.562 1.805 1.429 0.65 0 2.987 2.091 2.708; 1.022 0.919 2.575 2.502 2.46 2.987 0 0.419 1.844; 1.182 0.455 0.14 1.34 0.493 2.091 0.419 0 1.844; 2.646 1.414 1.498 0.947 2.16 2.708 1.844 1.844 0"),
                 joined_is(
                     "5.2903125",
                     "[0.393541666667,0.537125,0.3104375,0.352714285714,-0.34915,0.99915,0.628458333333,-0.1704375,0.594285714286]")},
                {"upgma_random_4", "bio_upgma",
                 matrix(
                     "0 0.77 0.988 0.179 0.355; 0.77 0 2.674 1.154 0.652; 0.988 2.674 0 2.273 2.223; 0.179 1.154 2.273 0 2.872; 0.355 0.652 2.223 2.872 0"),
                 heights_is("1.01975", "[0.0895,0.326,0.643875,1.01975]")},
                {"nj_random_4", "bio_neighbor_joining",
                 matrix(
                     "0 0.77 0.988 0.179 0.355; 0.77 0 2.674 1.154 0.652; 0.988 2.674 0 2.273 2.223; 0.179 1.154 2.273 0 2.872; 0.355 0.652 2.223 2.872 0"),
                 joined_is("3.098875", "[-0.594375,0.184,1.395625,0.773375,0.468]")},
                {"upgma_random_5", "bio_upgma",
                 matrix(
                     "0 2.827 2.763 1.762 1.587 2.559 1.826; 2.827 0 0.705 2.794 0.648 1.697 1.661; 2.763 0.705 0 2.31 1.129 1.923 0.665; 1.762 2.794 2.31 0 2.103 0.527 1.081; 1.587 0.648 1.129 2.103 0 1.587 2.193; 2.559 1.697 1.923 0.527 1.587 0 2.73; 1.826 1.661 0.665 1.081 2.193 2.73 0"),
                 heights_is("1.11033333333", "[0.2635,0.324,0.3325,0.711,1.0140625,1.11033333333]")},
                {"nj_random_5", "bio_neighbor_joining",
                 matrix(
                     "0 2.827 2.763 1.762 1.587 2.559 1.826; 2.827 0 0.705 2.794 0.648 1.697 1.661; 2.763 0.705 0 2.31 1.129 1.923 0.665; 1.762 2.794 2.31 0 2.103 0.527 1.081; 1.587 0.648 1.129 2.103 0 1.587 2.193; 2.559 1.697 1.923 0.527 1.587 0 2.73; 1.826 1.661 0.665 1.081 2.193 2.73 0"),
                 joined_is("4.8506875", "[1.1915625,0.51775,0.2235,0.2189,0.13025,0.3081,0.4415]")},
                // Jukes-Cantor distance
                {"jc_worked", "bio_jukes_cantor_distance", pair("AAAAAAAAAA", "AAAAAAAACC"),
                 jc_is("0.2", "0.232616196228")},
                {"jc_identical", "bio_jukes_cantor_distance", pair("ACGT", "ACGT"), jc_is("0.0", "0.0")},
                {"jc_saturated", "bio_jukes_cantor_distance", pair("ACGT", "CAGA"),
                 refused(k_jc, "p >= 0.75: the sequences are saturated and the Jukes-Cantor distance is undefined")},
                {"jc_half", "bio_jukes_cantor_distance", pair("ACGT", "CAGT"), jc_is("0.5", "0.823959216501")},
                {"jc_lower_case", "bio_jukes_cantor_distance", pair("acgt", "acga"), jc_is("0.25", "0.304098831081")},
                {"jc_hyphen", "bio_jukes_cantor_distance", pair("ACGT", "AC-T"),
                 refused(k_jc, "seq2 must be a DNA sequence of A, C, G and T only")},
                {"jc_n", "bio_jukes_cantor_distance", pair("ACNT", "ACGT"),
                 refused(k_jc, "seq1 must be a DNA sequence of A, C, G and T only")},
                {"jc_u", "bio_jukes_cantor_distance", pair("ACGU", "ACGT"),
                 refused(k_jc, "seq1 must be a DNA sequence of A, C, G and T only")},
                {"jc_blank", "bio_jukes_cantor_distance", pair("AC GT", "ACGTA"),
                 refused(k_jc, "seq1 must be a DNA sequence of A, C, G and T only")},
                {"jc_both_bad", "bio_jukes_cantor_distance", pair("ACNT", "AC-T"),
                 refused(k_jc, "seq1 must be a DNA sequence of A, C, G and T only")},
                {"jc_lengths", "bio_jukes_cantor_distance", pair("ACGT", "ACG"),
                 refused(k_jc, "the two aligned sequences must have the same length (no gaps)")},
                // Kimura distance
                {"kimura_transitions_and_transversion", "bio_kimura_distance", pair("AAAAAAAAAA", "AAAAAAAGGC"),
                 d_is("0.402359478109")},
                {"kimura_one_transition", "bio_kimura_distance", pair("ACGTACGTAC", "GCGTACGTAC"),
                 d_is("0.111571775657")},
                {"kimura_identical", "bio_kimura_distance", pair("ACGTACGT", "ACGTACGT"), d_is("0.0")},
                {"kimura_quarter_each", "bio_kimura_distance", pair("AAAA", "GCAA"), d_is("0.8664339757")},
                {"kimura_half_transitions", "bio_kimura_distance", pair("AC", "GC"),
                 refused(k_kimura, "too many differences: the Kimura distance is undefined")},
                {"kimura_all_transversions", "bio_kimura_distance", pair("AA", "CC"),
                 refused(k_kimura, "too many differences: the Kimura distance is undefined")},
                {"kimura_second_test", "bio_kimura_distance", pair("AAAA", "CTAA"),
                 refused(k_kimura, "too many differences: the Kimura distance is undefined")},
                {"kimura_gap_after_checks", "bio_kimura_distance", pair("ACGT", "AC-"),
                 refused(k_kimura, "seq2 must be a DNA sequence of A, C, G and T only")},
};

// An empty fixture, needed only so that TEST_P can hand each row to the test body through
// GetParam.
class PhylogeneticsSolve : public ::testing::TestWithParam<SolveCase> {};

TEST_P(PhylogeneticsSolve, GivesTheExpectedValueOrRefusal) {
    const SolveCase& c = GetParam();
    // One assertion serves both kinds of row, so a row that should be refused but is solved, or
    // the reverse, fails as a plain mismatch against the expected text.
    expect_values_or_refusal(solve_outcome(c.key, c.inputs), c.expected);
}

// Makes one test per row, so a failure is reported under its own row and the remaining rows still
// run. A row added to k_solve is picked up without further change.
INSTANTIATE_TEST_SUITE_P(Phylogenetics, PhylogeneticsSolve, ::testing::ValuesIn(k_solve), row_name<SolveCase>);

// A plain TEST may reuse the fixture's name here because the instantiated suite is called
// Phylogenetics/PhylogeneticsSolve. GoogleTest sees two suites and does not complain about mixed
// fixtures.
TEST(PhylogeneticsSolve, TreeCountsKeepEveryDigit) {
    // Tests the literals and not the procedure: a digit dropped where a literal is split would
    // show here as a wrong length. 3.35e184 has 185 digits and 1.70e182 has 183.
    EXPECT_EQ(std::string(digits_197).size(), 185u);
    EXPECT_EQ(std::string(digits_195).size(), 183u);
}

// ---- questions ----

// The documented questions take changed numbers, matrices included, as their slots.
TEST(PhylogeneticsAsk, ChangedNumbersAreRead) {
    // A question as the user would type it and the inputs that must be read from it. The numbers
    // have to leave the problem solvable, because the outcome is checked as well: a changed matrix
    // with a tie would be read correctly and still fail the test.
    struct Case {
        const char* question;
        // Compared as written JSON, so types count: the whole number comes out bare as 12, while a
        // matrix stays one quoted text with its brackets and blanks as typed.
        const char* inputs;
    };
    // The first matrix joins at 3, 4 and 6 and the second has just three taxa, so neither has a
    // tie that would block the answer.
    const Case cases[] = {
        {"Number of phylogenetic trees: n = 12, rooted = unrooted", R"({"n":12,"rooted":"unrooted"})"},
        {"UPGMA tree heights: D = [[0, 3, 4, 6], [3, 0, 4, 6], [4, 4, 0, 6], [6, 6, 6, 0]]",
         R"({"D":"[[0, 3, 4, 6], [3, 0, 4, 6], [4, 4, 0, 6], [6, 6, 6, 0]]"})"},
        {"Neighbour-joining branch lengths: D = [[0, 3, 5], [3, 0, 5], [5, 5, 0]]",
         R"({"D":"[[0, 3, 5], [3, 0, 5], [5, 5, 0]]"})"},
    };
    for (const Case& c : cases) {
        tal::json::Value out = tal::ask::read_question(bio::model_entry(), c.question);
        // Writing the member back to JSON keeps its quotes, which is why the expected text has
        // them inside a raw string. The value "form" sets apart a question that was matched to a
        // documented form.
        EXPECT_EQ(tal::json::write(*out.find("reading")), R"("form")") << c.question;
        EXPECT_EQ(tal::json::write(*out.find("inputs")), c.inputs) << c.question;
        EXPECT_EQ(tal::json::write(*out.find("outcome")), R"("SOLVED")") << c.question;
    }
}

// ---- the Newick reader ----

// A node as the tuple (name, length, children) prints in Python.
std::string node_text(const bio::NewickNode& node) {
    // A missing length prints as None and a given one as a float, so a branch without a length and
    // one of length 0 stay distinguishable. Leaf A:1 prints as ('A', 1.0, []), and an overflowing
    // length prints as inf.
    std::string text = "('" + node.name + "', " + (node.length ? tal::format_float_repr(*node.length) : "None") + ", [";
    // Calls itself once per child, so the stack it needs grows with the depth of the tree. For the
    // chain thousands of levels deep it is run on the worker thread.
    for (size_t i = 0; i < node.children.size(); ++i) text += (i > 0 ? ", " : "") + node_text(node.children[i]);
    return text + "])";
}

// Reduces a parse to one line that a table can hold: either "error " and the message, or the tree
// as a tuple followed by " leaves " and the names.
std::string read_text(const char* newick) {
    auto tree = bio::read_newick(S(newick));
    // Checked before the tree is used, since a failed parse has an error and no tree to walk.
    if (!tree) return "error " + tree.error().message;
    std::string leaves;
    // The reader's own leaf list is printed beside the tree, so the two are checked against each
    // other. Labels of inner nodes must not appear in it: ((A,B)A,C) gives leaves A B C, and its
    // repeated A is no duplicate.
    for (const std::string& leaf : tree->leaves) leaves += (leaves.empty() ? "" : " ") + leaf;
    return node_text(tree->root) + " leaves " + leaves;
}

// One text for the reader and the complete line that read_text must return for it.
struct ReaderCase {
    const char* name;
    const char* text;
    const char* expected;
};

// Several faults end in this message, among them an empty text, empty parentheses, and a leaf name
// that starts with a digit or contains a dot.
const char* const unnamed = "error every leaf needs a name";
// Also expected when something unreadable follows a leaf where a comma or closing parenthesis
// should stand, so (A-B,C) and (A:1e,B) get this message although their parentheses match.
const char* const unbalanced = "error unbalanced parentheses in the tree";
// For text left over once a complete tree has been read, such as an extra parenthesis or a second
// tree. Repeated semicolons and blanks at the end are accepted and do not lead here.
const char* const trailing = "error unreadable text after the tree";
// The word inf is refused with this message, while 1e999 is accepted as a number and becomes
// infinite. A bad length is also reported before a bad name in the same leaf, as (1A:x,B) shows.
const char* const bad_length = "error a branch length must be a number";

// Many rows come in near pairs that mark a boundary: one extra semicolon passes but a second tree
// does not, a no-break space counts as a blank but an accented letter does not count as a letter,
// and a blank inside a name is dropped while a blank inside a length is refused.
const ReaderCase k_reader[] = {
    {"lengths", "((A:1,B:2):3,(C:4,D:5):6);",
     "('', None, [('', 3.0, [('A', 1.0, []), ('B', 2.0, [])]), ('', 6.0, [('C', 4.0, []), ('D', 5.0, [])])]) leaves A B C D"},
    {"three_children", "((A,B),(C,D),(E,F));",
     "('', None, [('', None, [('A', None, []), ('B', None, [])]), ('', None, [('C', None, []), ('D', None, [])]), "
     "('', None, [('E', None, []), ('F', None, [])])]) leaves A B C D E F"},
    {"blanks_and_semicolons", "( A , B ) ; ;", "('', None, [('A', None, []), ('B', None, [])]) leaves A B"},
    {"blank_inside_name", "(A B,C)", "('', None, [('AB', None, []), ('C', None, [])]) leaves AB C"},
    {"root_name_and_length", "(A,B)root:0.5;", "('root', 0.5, [('A', None, []), ('B', None, [])]) leaves A B"},
    {"root_support_label", "(A,B)0.95", "('0.95', None, [('A', None, []), ('B', None, [])]) leaves A B"},
    {"single_leaf", "A;", "('A', None, []) leaves A"},
    {"only_semicolon", ";", unnamed},
    {"only_blanks", "   ", unnamed},
    {"single_children", "((A))", "('', None, [('', None, [('A', None, [])])]) leaves A"},
    {"empty_leaf", "(A,,B)", unnamed},
    {"empty_parentheses", "()", unnamed},
    {"dotted_name", "(A.1,B)", unnamed},
    {"digit_first", "(1A,B)", unnamed},
    {"percent", "(A,%)", unnamed},
    {"unclosed", "(A,(B,C)", unbalanced},
    {"extra_close", "(A,B))", trailing},
    {"two_trees", "(A,B);(C,D);", trailing},
    {"hyphen", "(A-B,C)", unbalanced},
    {"letter_length", "(A:x,B)", bad_length},
    {"empty_length", "(A:,B)", bad_length},
    {"length_before_name", "(1A:x,B)", bad_length},
    {"signed_lengths", "(A:-1,B:+2.5e1)", "('', None, [('A', -1.0, []), ('B', 25.0, [])]) leaves A B"},
    {"point_forms", "(A:5.,B:.5)", "('', None, [('A', 5.0, []), ('B', 0.5, [])]) leaves A B"},
    {"exponent_without_digits", "(A:1e,B)", unbalanced},
    {"no_inf", "(A:inf,B)", bad_length},
    {"huge_length", "(A:1e999,B)", "('', None, [('A', inf, []), ('B', None, [])]) leaves A B"},
    {"repeated_leaf", "(A,B,A)", "error leaf names must be unique"},
    {"case_matters", "(A,a)", "('', None, [('A', None, []), ('a', None, [])]) leaves A a"},
    {"label_repeats_leaf", "((A,B)A,C)",
     "('', None, [('A', None, [('A', None, []), ('B', None, [])]), ('C', None, [])]) leaves A B C"},
    {"unicode_blank", "(A,\u00a0B)", "('', None, [('A', None, []), ('B', None, [])]) leaves A B"},
    // A blank inside one branch length is refused, as a blank inside any number is; blanks around it are not.
    {"blank_inside_length", "((A:2 5,B:1):4,(C:3,D:5):2)",
     "error the branch length '2 5' has a blank inside one number: write 25"},
    {"blank_after_colon_and_inside", "(A: 1.5\t0,B)", "error the branch length '1.5 0' has a blank inside one number: write 1.50"},
    {"blanks_around_length", "(A : 2 ,B)", "('', None, [('A', 2.0, []), ('B', None, [])]) leaves A B"},
    {"unicode_letter", "(A,\u00e9)", unnamed},
};

// Carries the rows of k_reader into the test below; it needs no set-up, since each parse starts
// from its own text.
class NewickReader : public ::testing::TestWithParam<ReaderCase> {};

// Comparing the entire line means that a change in nesting, a length, a name or the leaf order
// fails the row, not only a change between success and error.
TEST_P(NewickReader, ReadsTheTreeOrSaysWhatIsWrong) { EXPECT_EQ(read_text(GetParam().text), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Phylogenetics, NewickReader, ::testing::ValuesIn(k_reader), row_name<ReaderCase>);

// Covers what the table cannot, because its rows are all texts: a value of another type must give
// an ordinary error of kind Value.
TEST(NewickReader, OnlyTextIsATree) {
    auto tree = bio::read_newick(I(1));
    // An ASSERT and not an EXPECT, because the next lines read the error, which exists only if the
    // read failed.
    ASSERT_FALSE(tree.has_value());
    EXPECT_EQ(tree.error().kind, ErrorKind::Value);
    EXPECT_EQ(tree.error().message, "the tree must be a Newick string");
}

// ---- the procedures' own checks ----

const double nan_value = std::numeric_limits<double>::quiet_NaN();

// A call with its arguments built in, and either the error or the printed result it must give.
struct DirectCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything. The
    // arguments are built when the test runs the row, not while the table is being initialized.
    ValueResult (*run)();
    Expected expected;
};

// Builds [[a, b], [c, d]] with every entry a float. The order is row by row, so b and c are the
// two mirrored distances that the symmetry check compares.
PyValue rows2(double a, double b, double c, double d) { return L({L({F(a), F(b)}), L({F(c), F(d)})}); }

// Rows call a procedure with values the engine never passes: choice texts it would have lowered,
// floats where it passes ints, texts where it passes trees, ragged and empty matrices.
const DirectCase k_direct[] = {
    {"count_capital_rooted", [] { return bio::compute_bio_tree_count(I(5), S("Rooted")); },
     Fails(ErrorKind::Value, "rooted must be rooted or unrooted")},
    {"count_rooted_checked_first", [] { return bio::compute_bio_tree_count(I(500), S("Rooted")); },
     Fails(ErrorKind::Value, "rooted must be rooted or unrooted")},
    {"count_float_rooted", [] { return bio::compute_bio_tree_count(F(5.0), S("rooted")); },
     Fails(ErrorKind::Value, "n must be a whole number of taxa from 2 to 100")},
    {"count_float_unrooted", [] { return bio::compute_bio_tree_count(F(5.0), S("unrooted")); },
     Fails(ErrorKind::Value, "n must be a whole number of taxa from 3 to 100")},
    {"count_above_range", [] { return bio::compute_bio_tree_count(I(101), S("rooted")); },
     Fails(ErrorKind::Value, "n must be a whole number of taxa from 2 to 100")},
    {"count_exact", [] { return bio::compute_bio_tree_count(I(20), S("unrooted")); },
     Repr("{'count': 221643095476699771875}")},
    {"rf_tree_not_text", [] { return bio::compute_bio_robinson_foulds(I(1), S("(A,B)"), B(false)); },
     Fails(ErrorKind::Value, "the tree must be a Newick string")},
    {"pd_taxa_not_text", [] { return bio::compute_bio_faith_pd(S("(A:1,B:1);"), I(3), B(false)); },
     Fails(ErrorKind::Value, "give the observed taxa as distinct names separated by spaces")},
    {"pd_exact_total",
     [] { return bio::compute_bio_faith_pd(S("((A:0.1,B:0.2):0.7,C:1e-17);"), S("A B C"), B(false)); },
     Repr("{'pd': 1.0}")},
    {"fitch_states_not_text", [] { return bio::compute_bio_fitch_parsimony(S("(A,B);"), I(1), B(false)); },
     Fails(ErrorKind::Value, "states must be written as name:SEQUENCE pairs")},
    {"upgma_ragged",
     [] {
         // The second row is one entry short. The typed route cannot be relied on to let such a
         // matrix through, so the procedure has to find it by itself before it indexes a missing
         // entry.
         return bio::compute_bio_upgma(L({L({F(0), F(1)}), L({F(1)})}), S("average"));
     },
     Fails(ErrorKind::Value, "D must be a square matrix of 2 to 30 taxa")},
    {"upgma_empty", [] { return bio::compute_bio_upgma(L({}), S("average")); },
     Fails(ErrorKind::Value, "D must be a square matrix of 2 to 30 taxa")},
    {"upgma_nan", [] { return bio::compute_bio_upgma(rows2(0, nan_value, nan_value, 0), S("average")); },
     Fails(ErrorKind::Value, "D must be symmetric")},
    {"upgma_ints",
     [] {
         // Whole-number distances must give the same answer as floats: 3 joins at 1.5, so halving
         // must not be done in integers, which would give 1.
         return bio::compute_bio_upgma(L({L({I(0), I(3)}), L({I(3), I(0)})}), S("average"));
     },
     Repr("{'root_height': 1.5, 'heights': [1.5]}")},
    {"upgma_minus_zero_diagonal", [] { return bio::compute_bio_upgma(rows2(-0.0, 3, 3, 0), S("average")); },
     Repr("{'root_height': 1.5, 'heights': [1.5]}")},
    {"matrix_validated_as_floats",
     [] {
         // Checks the value the shared check hands back and not just that it passes: the caller
         // gets a matrix of floats even from whole numbers. The last two arguments are the
         // smallest and largest number of taxa.
         return bio::check_distance_matrix(L({L({I(0), I(2)}), L({I(2), I(0)})}), S("D"), I(2), I(30));
     },
     Repr("[[0.0, 2.0], [2.0, 0.0]]")},
    {"nj_ragged",
     [] {
         // Only the middle row is short and the first has the right length, so a check that looked
         // at the first row alone would let this matrix through.
         return bio::compute_bio_neighbor_joining(L({L({F(0), F(1), F(1)}), L({F(1), F(0)}), L({F(1), F(1), F(0)})}),
                                                  B(true));
     },
     Fails(ErrorKind::Value, "D must be a square matrix of 3 to 30 taxa")},
    {"jc_not_text", [] { return bio::compute_bio_jukes_cantor_distance(I(1), S("ACGT")); },
     Fails(ErrorKind::Value, "seq1 must be a sequence of letters")},
    {"kimura_empty", [] { return bio::compute_bio_kimura_distance(S("ACGT"), S("")); },
     Fails(ErrorKind::Value, "seq2 must be a sequence of letters")},
};

// Kept apart from the solve fixture because its rows carry a call and an Expected instead of JSON
// text.
class PhylogeneticsDirect : public ::testing::TestWithParam<DirectCase> {};

TEST_P(PhylogeneticsDirect, ChecksItsOwnInputs) {
    const DirectCase& c = GetParam();
    // The call happens here, within the test body, so whatever goes wrong in it is reported under
    // this row.
    expect_result(c.run(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Phylogenetics, PhylogeneticsDirect, ::testing::ValuesIn(k_direct), row_name<DirectCase>);

// ---- the largest trees ----

std::string solve(const char* key, const std::string& inputs) {
    // The inputs must already be a JSON object, since they are inserted as they are. Returning the
    // raw answer lets the caller work on another thread and leave the assertions to the test's own
    // thread.
    return tal::solve_json(bio::model_entry(), std::string(R"({"key":")") + key + R"(","inputs":)" + inputs + "}");
}

// Distinct leaf names of one or two characters.
std::string short_name(size_t i) {
    // Only letters may start a name, because the reader refuses a leaf that begins with a digit.
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // The first 52 indices give A to Z and a to z. Using short names first helps to keep the whole
    // ladder within the text limit.
    if (i < letters.size()) return letters.substr(i, 1);
    // Two-character names count on from here, so index 52 becomes 0 and gives "AA".
    size_t k = i - letters.size();
    // The second character comes from 63 choices, the first from the 52 letters: index 115 gives k
    // = 63 and "BA". That makes 52 + 52 * 63 = 3328 distinct names, enough for the 3300 leaves.
    // From index 3328 on the first character would be empty and names would repeat.
    return letters.substr(k / 63, 1) + (letters + "0123456789_").substr(k % 63, 1);
}

// A 20000-character text nested 9999 levels deep (and one of 9996 levels around four leaves), and
// a bifurcating ladder 3299 levels deep: each is read, walked by its procedure and released on a
// thread with the compute stack, as the compute job runs it.
TEST(PhylogeneticsDeepTrees, ReadWalkedAndReleasedOnTheComputeStack) {
    // 9999 + 1 + 9999 = 19999 characters, with one node on each level, so almost all of the text
    // is spent on depth.
    std::string chain = std::string(9999, '(') + "A" + std::string(9999, ')');
    // Again 19999 characters: 2 * 9996 parentheses and the seven of "A,B,C,D". Four leaves are
    // kept because the Robinson-Foulds procedure refuses fewer.
    std::string four = std::string(9996, '(') + "A,B,C,D" + std::string(9996, ')');
    // Leaves alternate between A and C down the ladder: every second leaf costs one change.
    const size_t ladder_leaves = 3300;
    // Starts as a bare leaf that the loop wraps again and again, so the first leaf ends up
    // deepest.
    std::string ladder = short_name(0);
    std::string leaves = short_name(0) + ":A";
    for (size_t i = 1; i < ladder_leaves; ++i) {
        // Puts the tree so far on the left and one new leaf on the right, which adds exactly one
        // level per leaf and keeps two children at every inner node, as the Fitch procedure
        // demands.
        ladder = "(" + ladder + "," + short_name(i) + ")";
        // Going up the ladder, an odd leaf with C meets the set {A} and costs one change, leaving
        // {A, C}; the next leaf with A then intersects to {A} at no cost. The odd indices from 1
        // to 3299 make 1650 changes.
        leaves += " " + short_name(i) + (i % 2 == 0 ? ":A" : ":C");
    }
    // These limits are checked before the thread starts, so a text that has grown too long is
    // reported as such and not as a puzzling answer from a procedure.
    ASSERT_LE(chain.size(), 20000u);
    ASSERT_LE(four.size(), 20000u);
    ASSERT_LE(ladder.size(), 20000u);
    // Declared outside the lambda, which writes them by reference; they stay alive until after the
    // join below.
    std::string pd, rf, fitch, read_chain;
    auto thread = tal::Thread::start([&] {
        // The parsed tree lives inside read_text, so reading it, printing it and releasing all its
        // nested nodes happen on this thread before the call returns.
        read_chain = read_text(chain.c_str());
        pd = solve("bio_faith_pd", R"({"tree":")" + chain + R"(","taxa":"A"})");
        // The raw string needs the delimiter j because its text contains a parenthesis followed by
        // a quote, at the end of the second tree, which would close an ordinary raw string early.
        rf = solve("bio_robinson_foulds", R"({"tree1":")" + four + R"j(","tree2":"((A,B),(C,D))"})j");
        fitch = solve("bio_fitch_parsimony", R"({"tree":")" + ladder + R"(","states":")" + leaves + R"("})");
    });
    // If the thread could not start, the test stops here, before there is anything to join and
    // before empty strings are compared.
    ASSERT_TRUE(thread.has_value()) << thread.error().message;
    // Must come before the checks below: only after the join are the strings complete and free to
    // be read from this thread.
    thread->join();
    // Prints just the start of the text on failure, because the nested tuple runs to many
    // thousands of characters.
    EXPECT_TRUE(read_chain.ends_with("leaves A")) << read_chain.substr(0, 100);
    // The chain has no lengths, so a refusal is the right answer here; what matters is that the
    // procedure reaches it on so deep a tree.
    EXPECT_TRUE(pd.starts_with(
        R"({"outcome":"INVALID_INPUT","message":"Faith's phylogenetic diversity: every branch needs a length.")"))
        << pd;
    // Levels with a single child add no split, so the deep tree counts as a star of four leaves.
    // The other tree has one inner split, AB against CD, which gives a distance of 1 out of 1.
    EXPECT_NE(rf.find(R"("values":[["rf",1,""],["rf_normalized",1.0,""]])"), std::string::npos) << rf;
    EXPECT_NE(fitch.find(R"("values":[["score",1650,""]])"), std::string::npos) << fitch.substr(0, 300);
}

}  // namespace

// The joins the tree figures draw: the procedures' clustering and joining, under each caller's rules.
using Pair = std::pair<size_t, size_t>;

// Also fixes how clusters are numbered: the taxa are 0 to 2 and the first join creates cluster 3.
TEST(DistanceTrees, UpgmaJoinsClosestClustersAtHalfTheirDistance) {
    const bio::DistanceMatrix d = {{0, 2, 4}, {2, 0, 4}, {4, 4, 0}};
    // A margin of 0 makes the exact closest pair win, as in the procedure.
    tal::PyResult<std::vector<bio::UpgmaJoin>> joins = bio::upgma_joins(d, 0.0);
    // Checked before the joins are opened, since a refused matrix gives an error and no list.
    ASSERT_TRUE(joins);
    ASSERT_EQ(joins->size(), 2u);
    EXPECT_EQ(std::pair((*joins)[0].a, (*joins)[0].b), Pair(0, 1));
    EXPECT_EQ((*joins)[0].height, 1.0);
    // Cluster 2 is the taxon left over and 3 is the pair joined before it. The smaller number
    // comes first.
    EXPECT_EQ(std::pair((*joins)[1].a, (*joins)[1].b), Pair(2, 3));
    EXPECT_EQ((*joins)[1].height, 2.0);
}

TEST(DistanceTrees, UpgmaMarginKeepsTheFirstScannedOfTinyDistances) {
    // Distances far below the margin: the procedure takes the exact closest pair, the drawing's
    // margin the first pair scanned.
    const bio::DistanceMatrix d = {{0, 3e-300, 4e-300}, {3e-300, 0, 1e-300}, {4e-300, 1e-300, 0}};
    // With no margin the last pair wins, because 1e-300 is the smallest of the three however
    // slight the difference.
    tal::PyResult<std::vector<bio::UpgmaJoin>> exact = bio::upgma_joins(d, 0.0);
    // With a margin, a later pair must be closer by more than 1e-12 to replace the one held. None
    // of these distances can be, so the first pair scanned, 0 and 1, stays.
    tal::PyResult<std::vector<bio::UpgmaJoin>> drawn = bio::upgma_joins(d, 1e-12);
    ASSERT_TRUE(exact);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(std::pair((*exact)[0].a, (*exact)[0].b), Pair(1, 2));
    EXPECT_EQ(std::pair((*drawn)[0].a, (*drawn)[0].b), Pair(0, 1));
}

// All three pairs are at distance 2, so any first join would be arbitrary. The result converts to
// false when it holds an error instead of joins.
TEST(DistanceTrees, UpgmaRefusesATie) { EXPECT_FALSE(bio::upgma_joins({{0, 2, 2}, {2, 0, 2}, {2, 2, 0}}, 0.0)); }

// Runs the same matrix under the default rules and under the drawing's rules. Both must describe
// one tree, so the branches that end at the taxa and the total length have to agree even though
// the joining stops at a different point.
TEST(DistanceTrees, NeighbourJoiningEndsAtTheMeetingPointOrTheLastBranch) {
    // Holds the same distances as nj5, so the lengths expected here can be checked against the
    // nj_worked row.
    const bio::DistanceMatrix d = {
        {0, 5, 9, 9, 8}, {5, 0, 10, 10, 9}, {9, 10, 0, 8, 7}, {9, 10, 8, 0, 3}, {8, 9, 7, 3, 0}};
    tal::PyResult<bio::NeighbourJoining> answer = bio::neighbour_joining(d, bio::NjRules{});
    // Sets three rules away from the defaults at once. The last of them ends the joining while
    // three clusters remain, which changes how many joins are recorded.
    tal::PyResult<bio::NeighbourJoining> drawn = bio::neighbour_joining(
        d, bio::NjRules{.margin = 1e-12, .plain_sums = true, .meet_at_three = true});
    ASSERT_TRUE(answer);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(answer->terminal, (std::vector<double>{2, 3, 4, 2, 1}));
    // Compared exactly, without a tolerance: the two ways of finishing must give identical doubles
    // for this matrix.
    EXPECT_EQ(drawn->terminal, answer->terminal);
    EXPECT_EQ(answer->joins.size(), 3u);  // down to two clusters and the branch between them
    EXPECT_EQ(drawn->joins.size(), 2u);   // down to three, which meet at one point
    // The three clusters present before the final step must be the same under both rules,
    // otherwise the drawing would show another tree than the one the procedure measured.
    EXPECT_EQ(drawn->last_three, answer->last_three);
    // Summed separately because the two results finish differently; only the totals must match.
    // The branches add up to 12 at the taxa and 3 + 2 inside, and such small values are exact in a
    // double, so comparing with == is sound.
    double answer_total = 0, drawn_total = 0;
    for (double x : answer->branches) answer_total += x;
    for (double x : drawn->branches) drawn_total += x;
    EXPECT_EQ(answer_total, 17.0);
    EXPECT_EQ(drawn_total, 17.0);
}
