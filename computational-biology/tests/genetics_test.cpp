// The genetics procedures: every worked example and edge case through the engine's JSON solve entry
// (inputs typed as a user types them), and the procedures' own checks by direct calls where the
// engine's coercion answers first.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "bio/lib.hpp"
#include "bio_test_util.hpp"
#include "procedures/genetics.hpp"
#include "tal/py/builtins_numeric.hpp"
#include "tal/solve_json.hpp"

namespace {

BIO_PRINT_ROWS_BY_NAME()

using namespace bio::test;
using tal::ErrorKind;

// ---- through the engine ----

struct SolveCase {
    const char* name;
    const char* key;
    std::string inputs;     // the request's "inputs" object
    std::string expected;   // a solved answer's "values" list, or the whole message of a refusal
};

std::string values(const char* rows) { return rows; }
std::string refused(const char* name, const char* message) { return std::string(name) + ": " + message + "."; }

const char* const k_map = "Map distance from a recombination fraction";
const char* const k_recombination = "Recombination fraction from a map distance";
const char* const k_sex_ratio = "Effective population size with unequal sex ratio";
const char* const k_fluctuating = "Effective size of a fluctuating population";
const char* const k_coalescent = "Expected coalescence times";
const char* const k_fst = "Fixation index FST from subpopulation allele frequencies";
const char* const k_drift = "Loss of heterozygosity by genetic drift";
const char* const k_moran = "Fixation probability in the Moran process";

// 200 sizes of 1, as typed.
std::string ones_200() {
    std::string text = "\"1";
    for (int i = 1; i < 200; ++i) text += ", 1";
    return R"({"sizes":)" + text + "\"}";
}

const SolveCase k_solve[] = {
    {"map_haldane", "bio_map_distance", R"({"r":"0.2","map":"haldane"})", values(R"([["d_cM",25.5412811883,""]])")},
    {"map_kosambi", "bio_map_distance", R"({"r":"0.2","map":"kosambi"})", values(R"([["d_cM",21.1824465097,""]])")},
    {"map_haldane_037", "bio_map_distance", R"({"r":"0.37","map":"haldane"})", values(R"([["d_cM",67.3536823983,""]])")},
    {"map_kosambi_037", "bio_map_distance", R"({"r":"0.37","map":"kosambi"})", values(R"([["d_cM",47.5239690298,""]])")},
    {"map_haldane_01", "bio_map_distance", R"({"r":"0.1","map":"haldane"})", values(R"([["d_cM",11.1571775657,""]])")},
    {"map_kosambi_01", "bio_map_distance", R"({"r":"0.1","map":"kosambi"})", values(R"([["d_cM",10.1366277027,""]])")},
    {"map_zero", "bio_map_distance", R"({"r":"0","map":"kosambi"})", values(R"([["d_cM",0.0,""]])")},
    {"map_below_half_haldane", "bio_map_distance", R"({"r":"0.49999999999999994","map":"haldane"})", values(R"([["d_cM",1836.84002848,""]])")},
    {"map_below_half_kosambi", "bio_map_distance", R"({"r":"0.49999999999999994","map":"kosambi"})", values(R"([["d_cM",935.748693756,""]])")},
    {"map_tiny", "bio_map_distance", R"({"r":"1e-10","map":"haldane"})", values(R"([["d_cM",1.0000000001e-08,""]])")},
    {"map_half", "bio_map_distance", R"({"r":"0.5","map":"haldane"})", refused(k_map, "the recombination fraction must lie in [0, 0.5)")},
    {"map_above_half", "bio_map_distance", R"({"r":"0.6","map":"haldane"})", refused(k_map, "the recombination fraction must lie in [0, 0.5)")},
    {"map_negative", "bio_map_distance", R"({"r":"-0.1","map":"haldane"})", refused(k_map, "the recombination fraction must lie in [0, 0.5)")},
    {"recombination_haldane", "bio_recombination_fraction", R"({"d_cM":"50","map":"haldane"})", values(R"([["r",0.316060279414,""]])")},
    {"recombination_kosambi", "bio_recombination_fraction", R"({"d_cM":"50","map":"kosambi"})", values(R"([["r",0.380797077978,""]])")},
    {"recombination_51_haldane", "bio_recombination_fraction", R"({"d_cM":"51","map":"haldane"})", values(R"([["r",0.319702529913,""]])")},
    {"recombination_51_kosambi", "bio_recombination_fraction", R"({"d_cM":"51","map":"kosambi"})", values(R"([["r",0.384933267954,""]])")},
    {"recombination_10_haldane", "bio_recombination_fraction", R"({"d_cM":"10","map":"haldane"})", values(R"([["r",0.090634623461,""]])")},
    {"recombination_10_kosambi", "bio_recombination_fraction", R"({"d_cM":"10","map":"kosambi"})", values(R"([["r",0.0986876601125,""]])")},
    {"recombination_zero", "bio_recombination_fraction", R"({"d_cM":"0","map":"haldane"})", values(R"([["r",0.0,""]])")},
    {"recombination_tiny", "bio_recombination_fraction", R"({"d_cM":"1e-08","map":"haldane"})", values(R"([["r",9.999999999e-11,""]])")},
    {"recombination_saturates", "bio_recombination_fraction", R"({"d_cM":"1000000","map":"kosambi"})", values(R"([["r",0.5,""]])")},
    {"recombination_1500", "bio_recombination_fraction", R"({"d_cM":"1500","map":"haldane"})", values(R"([["r",0.5,""]])")},
    {"recombination_huge", "bio_recombination_fraction", R"({"d_cM":"1e300","map":"haldane"})", values(R"([["r",0.5,""]])")},
    {"recombination_round_trip", "bio_recombination_fraction", R"({"d_cM":"25.5412811883","map":"haldane"})", values(R"([["r",0.2,""]])")},
    {"recombination_negative", "bio_recombination_fraction", R"({"d_cM":"-1","map":"haldane"})", refused(k_recombination, "the map distance must be zero or positive")},

    {"sex_ratio_worked", "bio_ne_sex_ratio", R"({"N_m":"10","N_f":"90"})", values(R"([["Ne",36.0,""],["Ne_over_N",0.36,""]])")},
    {"sex_ratio_equal", "bio_ne_sex_ratio", R"({"N_m":"50","N_f":"50"})", values(R"([["Ne",100.0,""],["Ne_over_N",1.0,""]])")},
    {"sex_ratio_unrounded", "bio_ne_sex_ratio", R"({"N_m":"1","N_f":"2"})", values(R"([["Ne",2.6666666666666665,""],["Ne_over_N",0.8888888888888888,""]])")},
    {"sex_ratio_3_7", "bio_ne_sex_ratio", R"({"N_m":"3","N_f":"7"})", values(R"([["Ne",8.4,""],["Ne_over_N",0.84,""]])")},
    {"sex_ratio_one_male", "bio_ne_sex_ratio", R"({"N_m":"1","N_f":"1000000"})", values(R"([["Ne",3.999996000004,""],["Ne_over_N",3.999992000012e-06,""]])")},
    {"fluctuating_worked", "bio_ne_fluctuating_size", R"({"sizes":"1000, 10, 1000"})", values(R"([["Ne",29.4117647059,""],["retained",0.9490502375,""]])")},
    {"fluctuating_constant", "bio_ne_fluctuating_size", R"({"sizes":"20, 20"})", values(R"([["Ne",20.0,""],["retained",0.950625,""]])")},
    {"fluctuating_1_2_3", "bio_ne_fluctuating_size", R"({"sizes":"1, 2, 3"})", values(R"([["Ne",1.63636363636,""],["retained",0.3125,""]])")},
    {"fluctuating_200_ones", "bio_ne_fluctuating_size", ones_200(), values(R"([["Ne",1.0,""],["retained",6.22301527786e-61,""]])")},
    {"fluctuating_whole_floats", "bio_ne_fluctuating_size", R"({"sizes":"10.0, 20.0"})", values(R"([["Ne",13.3333333333,""],["retained",0.92625,""]])")},
    {"fluctuating_zero", "bio_ne_fluctuating_size", R"({"sizes":"10, 0"})", refused(k_fluctuating, "sizes must be a whole number of at least 1")},
    {"fluctuating_fraction", "bio_ne_fluctuating_size", R"({"sizes":"10, 2.5"})", refused(k_fluctuating, "sizes must be a whole number of at least 1")},

    {"coalescent_two", "bio_coalescent_times", R"({"n":"2","Ne":"1000"})", values(R"([["t_mrca",2000.0,""],["total_length",4000.0,""]])")},
    {"coalescent_worked", "bio_coalescent_times", R"({"n":"10","Ne":"10000"})", values(R"([["t_mrca",36000.0,""],["total_length",113158.730159,""]])")},
    {"coalescent_three", "bio_coalescent_times", R"({"n":"3","Ne":"1000"})", values(R"([["t_mrca",2666.66666667,""],["total_length",6000.0,""]])")},
    {"coalescent_eleven", "bio_coalescent_times", R"({"n":"11","Ne":"10000"})", values(R"([["t_mrca",36363.6363636,""],["total_length",117158.730159,""]])")},
    {"coalescent_largest", "bio_coalescent_times", R"({"n":"100000","Ne":"1"})", values(R"([["t_mrca",3.99996,""],["total_length",48.3605445195,""]])")},
    {"coalescent_half", "bio_coalescent_times", R"({"n":"2","Ne":"0.5"})", values(R"([["t_mrca",1.0,""],["total_length",2.0,""]])")},
    {"coalescent_too_many", "bio_coalescent_times", R"({"n":"100001","Ne":"1"})", refused(k_coalescent, "n must be a whole number of sampled gene copies (2 to 100000)")},
    {"coalescent_ne_zero", "bio_coalescent_times", R"({"n":"2","Ne":"0"})", refused(k_coalescent, "Ne must be a positive number")},
    {"coalescent_ne_negative", "bio_coalescent_times", R"({"n":"2","Ne":"-5"})", refused(k_coalescent, "Ne must be a positive number")},

    {"fst_worked", "bio_fst", R"({"p":"0.2, 0.8"})", values(R"([["HS",0.32,""],["HT",0.5,""],["FST",0.36,""]])")},
    {"fst_equal", "bio_fst", R"({"p":"0.5, 0.5, 0.5"})", values(R"([["HS",0.5,""],["HT",0.5,""],["FST",0.0,""]])")},
    {"fst_fixed_apart", "bio_fst", R"({"p":"0.0, 1.0"})", values(R"([["HS",0.0,""],["HT",0.5,""],["FST",1.0,""]])")},
    {"fst_all_absent", "bio_fst", R"({"p":"0.0, 0.0"})", refused(k_fst, "the allele must be polymorphic overall (0 < mean p < 1)")},
    {"fst_all_fixed", "bio_fst", R"({"p":"1.0, 1.0"})", refused(k_fst, "the allele must be polymorphic overall (0 < mean p < 1)")},
    {"fst_above_one", "bio_fst", R"({"p":"0.2, 1.2"})", refused(k_fst, "p must be a fraction between 0 and 1")},

    {"drift_worked", "bio_drift_heterozygosity", R"({"N":"10","i":"10","t":"1"})", values(R"([["H0",0.5,""],["H_t",0.475,""],["retained",0.95,""]])")},
    {"drift_hundred", "bio_drift_heterozygosity", R"({"N":"50","i":"20","t":"100"})", values(R"([["H0",0.32,""],["H_t",0.117130349207,""],["retained",0.366032341273,""]])")},
    {"drift_no_time", "bio_drift_heterozygosity", R"({"N":"1","i":"1","t":"0"})", values(R"([["H0",0.5,""],["H_t",0.5,""],["retained",1.0,""]])")},
    {"drift_one_generation", "bio_drift_heterozygosity", R"({"N":"1","i":"1","t":"1"})", values(R"([["H0",0.5,""],["H_t",0.25,""],["retained",0.5,""]])")},
    {"drift_underflow", "bio_drift_heterozygosity", R"({"N":"1","i":"1","t":"100000"})", values(R"([["H0",0.5,""],["H_t",0.0,""],["retained",0.0,""]])")},
    {"drift_largest", "bio_drift_heterozygosity", R"({"N":"100000","i":"1","t":"100000"})", values(R"([["H0",9.99995e-06,""],["H_t",6.06526868896e-06,""],["retained",0.606529901545,""]])")},
    {"drift_i_below_2n", "bio_drift_heterozygosity", R"({"N":"10","i":"19","t":"0"})", values(R"([["H0",0.095,""],["H_t",0.095,""],["retained",1.0,""]])")},
    {"drift_i_2n", "bio_drift_heterozygosity", R"({"N":"10","i":"20","t":"5"})", refused(k_drift, "i must be a whole number of copies between 1 and 2N - 1")},
    {"drift_n_too_large", "bio_drift_heterozygosity", R"({"N":"100001","i":"300000","t":"1"})", refused(k_drift, "N must be a whole number of diploid individuals (1 to 100000)")},
    {"drift_t_too_large", "bio_drift_heterozygosity", R"({"N":"10","i":"1","t":"100001"})", refused(k_drift, "t must be a whole number of generations")},

    {"moran_neutral", "bio_moran_fixation", R"({"N":"10","i":"1","r":"1"})", values(R"([["rho",0.1,""]])")},
    {"moran_worked", "bio_moran_fixation", R"({"N":"10","i":"1","r":"2"})", values(R"([["rho",0.500488758553,""]])")},
    {"moran_deleterious", "bio_moran_fixation", R"({"N":"10","i":"1","r":"0.5"})", values(R"([["rho",0.000977517106549,""]])")},
    {"moran_five", "bio_moran_fixation", R"({"N":"10","i":"5","r":"3"})", values(R"([["rho",0.995901639344,""]])")},
    {"moran_large_n", "bio_moran_fixation", R"({"N":"100000","i":"1","r":"1.01"})", values(R"([["rho",0.00990099009901,""]])")},
    {"moran_underflow", "bio_moran_fixation", R"({"N":"100000","i":"1","r":"0.99"})", values(R"([["rho",0.0,""]])")},
    {"moran_huge_fitness", "bio_moran_fixation", R"({"N":"10","i":"9","r":"1e300"})", values(R"([["rho",1.0,""]])")},
    {"moran_near_neutral", "bio_moran_fixation", R"({"N":"10","i":"1","r":"1.000000000001"})", values(R"([["rho",0.1,""]])")},
    {"moran_i_n", "bio_moran_fixation", R"({"N":"10","i":"10","r":"2"})", refused(k_moran, "i must be a whole number of mutants between 1 and N - 1")},
    {"moran_n_too_large", "bio_moran_fixation", R"({"N":"100001","i":"1","r":"2"})", refused(k_moran, "N must be a whole number of individuals (2 to 100000)")},
    {"moran_r_zero", "bio_moran_fixation", R"({"N":"10","i":"1","r":"0"})", refused(k_moran, "r must be a positive number")},
    {"moran_r_negative", "bio_moran_fixation", R"({"N":"10","i":"1","r":"-2"})", refused(k_moran, "r must be a positive number")},
};

class GeneticsSolve : public ::testing::TestWithParam<SolveCase> {
protected:
    static void SetUpTestSuite() { bio::register_model(); }
};

TEST_P(GeneticsSolve, GivesThePartsValuesAndMessages) {
    const SolveCase& c = GetParam();
    std::string request = std::string(R"({"key":")") + c.key + R"(","inputs":)" + c.inputs + "}";
    std::string outcome = tal::solve_json(bio::model_entry(), request);
    if (c.expected.starts_with("[")) {
        ASSERT_TRUE(outcome.starts_with(R"({"outcome":"SOLVED")")) << outcome;
        EXPECT_NE(outcome.find(R"("values":)" + c.expected + ","), std::string::npos) << outcome;
    } else {
        EXPECT_TRUE(outcome.starts_with(R"({"outcome":"INVALID_INPUT","message":")" + c.expected + "\""))
            << outcome;
    }
}

INSTANTIATE_TEST_SUITE_P(Genetics, GeneticsSolve, ::testing::ValuesIn(k_solve), row_name<SolveCase>);

// ---- the procedures' own checks ----

const double nan_value = std::numeric_limits<double>::quiet_NaN();
const double inf_value = std::numeric_limits<double>::infinity();

struct DirectCase {
    const char* name;
    ValueResult (*run)();
    Expected expected;
};

// Some rows call a procedure with values the engine never passes (a bool, a text, a float where an
// int is due, an int below the pack's minimum), since every procedure checks its own inputs again.
const DirectCase k_direct[] = {
    {"map_nan", [] { return bio::compute_bio_map_distance(F(nan_value), S("haldane")); }, Fails(ErrorKind::Value, "r must be a finite number")},
    {"map_bool", [] { return bio::compute_bio_map_distance(B(false), S("haldane")); }, Fails(ErrorKind::Value, "r must be a finite number")},
    {"map_capital", [] { return bio::compute_bio_map_distance(F(0.2), S("Haldane")); }, Fails(ErrorKind::Value, "map must be haldane or kosambi")},
    {"map_upper", [] { return bio::compute_bio_map_distance(F(0.2), S("HALDANE")); }, Fails(ErrorKind::Value, "map must be haldane or kosambi")},
    {"map_blank", [] { return bio::compute_bio_map_distance(F(0.2), S(" haldane")); }, Fails(ErrorKind::Value, "map must be haldane or kosambi")},
    {"map_number_before_map", [] { return bio::compute_bio_map_distance(F(0.7), S("other")); }, Fails(ErrorKind::Value, "the recombination fraction must lie in [0, 0.5)")},
    {"map_int", [] { return bio::compute_bio_map_distance(I(0), S("haldane")); }, Repr("{'d_cM': 0.0}")},
    {"recombination_infinite", [] { return bio::compute_bio_recombination_fraction(F(inf_value), S("kosambi")); }, Fails(ErrorKind::Value, "d_cM must be a finite number")},
    {"recombination_text_map", [] { return bio::compute_bio_recombination_fraction(F(5.0), I(1)); }, Fails(ErrorKind::Value, "map must be haldane or kosambi")},
    {"sex_ratio_zero", [] { return bio::compute_bio_ne_sex_ratio(I(0), I(5)); }, Fails(ErrorKind::Value, "N_m and N_f must be whole numbers of breeding males and females (at least 1)")},
    {"sex_ratio_float", [] { return bio::compute_bio_ne_sex_ratio(I(5), F(5.0)); }, Fails(ErrorKind::Value, "N_m and N_f must be whole numbers of breeding males and females (at least 1)")},
    {"sex_ratio_big", [] { return bio::compute_bio_ne_sex_ratio(*tal::py::builtin_int(S("100000000000000000000000")), *tal::py::builtin_int(S("100000000000000000000000"))); },
     Repr("{'Ne': 2e+23, 'Ne_over_N': 1.0}")},
    {"fluctuating_one", [] { return bio::compute_bio_ne_fluctuating_size(L({F(10.0)})); }, Fails(ErrorKind::Value, "give the sizes of at least 2 generations")},
    {"fluctuating_tuple", [] { return bio::compute_bio_ne_fluctuating_size(T({F(10.0), F(10.0)})); }, Fails(ErrorKind::Value, "give the sizes of at least 2 generations")},
    {"fluctuating_nan", [] { return bio::compute_bio_ne_fluctuating_size(L({F(10.0), F(nan_value)})); }, Fails(ErrorKind::Value, "sizes must be a whole number of at least 1")},
    {"coalescent_one", [] { return bio::compute_bio_coalescent_times(I(1), F(1000.0)); }, Fails(ErrorKind::Value, "n must be a whole number of sampled gene copies (2 to 100000)")},
    {"coalescent_n_before_ne", [] { return bio::compute_bio_coalescent_times(I(1), F(0.0)); }, Fails(ErrorKind::Value, "n must be a whole number of sampled gene copies (2 to 100000)")},
    {"coalescent_float_n", [] { return bio::compute_bio_coalescent_times(F(10.0), F(1000.0)); }, Fails(ErrorKind::Value, "n must be a whole number of sampled gene copies (2 to 100000)")},
    {"coalescent_infinite_ne", [] { return bio::compute_bio_coalescent_times(I(2), F(inf_value)); }, Fails(ErrorKind::Value, "Ne must be a positive number")},
    {"fst_int_item", [] { return bio::compute_bio_fst(L({I(0), F(0.5)})); }, Repr("{'HS': 0.25, 'HT': 0.375, 'FST': 0.333333333333}")},
    {"fst_one_item", [] { return bio::compute_bio_fst(L({F(0.5)})); }, Fails(ErrorKind::Value, "give the allele frequency in at least 2 subpopulations")},
    {"fst_nan", [] { return bio::compute_bio_fst(L({F(0.5), F(nan_value)})); }, Fails(ErrorKind::Value, "p must be a finite number")},
    {"fst_bool", [] { return bio::compute_bio_fst(L({B(true), F(0.5)})); }, Fails(ErrorKind::Value, "p must be a finite number")},
    {"fst_tiny_not_zero", [] { return bio::compute_bio_fst(L({F(0.1), F(0.1), F(0.1)})); }, Repr("{'HS': 0.18, 'HT': 0.18, 'FST': 1.54197642309e-16}")},
    {"drift_float_n", [] { return bio::compute_bio_drift_heterozygosity(F(10.0), I(1), I(1)); }, Fails(ErrorKind::Value, "N must be a whole number of diploid individuals (1 to 100000)")},
    {"drift_i_zero", [] { return bio::compute_bio_drift_heterozygosity(I(10), I(0), I(1)); }, Fails(ErrorKind::Value, "i must be a whole number of copies between 1 and 2N - 1")},
    {"drift_t_negative", [] { return bio::compute_bio_drift_heterozygosity(I(10), I(1), I(-1)); }, Fails(ErrorKind::Value, "t must be a whole number of generations")},
    {"moran_infinite", [] { return bio::compute_bio_moran_fixation(I(10), I(1), F(inf_value)); }, Fails(ErrorKind::Value, "r must be a positive number")},
    {"moran_bool", [] { return bio::compute_bio_moran_fixation(I(10), I(1), B(true)); }, Fails(ErrorKind::Value, "r must be a positive number")},
    {"moran_n_one", [] { return bio::compute_bio_moran_fixation(I(1), I(1), F(2.0)); }, Fails(ErrorKind::Value, "N must be a whole number of individuals (2 to 100000)")},
    {"moran_int_fitness", [] { return bio::compute_bio_moran_fixation(I(10), I(1), I(1)); }, Repr("{'rho': 0.1}")},
};

class GeneticsDirect : public ::testing::TestWithParam<DirectCase> {};

TEST_P(GeneticsDirect, ChecksItsOwnInputs) {
    const DirectCase& c = GetParam();
    expect_result(c.run(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Genetics, GeneticsDirect, ::testing::ValuesIn(k_direct), row_name<DirectCase>);

}  // namespace
