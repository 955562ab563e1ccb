#pragma once
// sequence_check: the one validator of every sequence input. A sequence is accepted as the
// upper-cased text when all of it is drawn from the alphabet of its kind; otherwise the Value
// error names the input and says what the input must be.
#include <cstdint>
#include <string_view>

#include "tal/py/value.hpp"

namespace bio {

// Sequence validation: the input's name, then one of these phrases.
namespace msg {
inline constexpr std::string_view sequence_of_letters = " must be a sequence of letters";
inline constexpr std::string_view too_many_letters = ": at most 100000 letters";
inline constexpr std::string_view dna_sequence = " must be a DNA sequence of A, C, G and T only";
inline constexpr std::string_view rna_sequence = " must be an RNA sequence of A, C, G and U only";
inline constexpr std::string_view nucleic_sequence =
    " must be a DNA (A, C, G, T) or RNA (A, C, G, U) sequence, not a mixture";
inline constexpr std::string_view protein_sequence =
    " must be a protein sequence of the 20 standard one-letter amino-acid codes";
inline constexpr std::string_view letters_only = " must be letters only";

}  // namespace msg

// The sequence kinds the procedures pass; any other kind text takes the letters-only rule.
namespace kind {
inline constexpr std::string_view dna = "DNA";
inline constexpr std::string_view rna = "RNA";
inline constexpr std::string_view nuc = "NUC";  // all DNA letters or all RNA letters
inline constexpr std::string_view protein = "PROTEIN";
inline constexpr std::string_view any = "ANY";
}  // namespace kind

// The longest sequence any procedure accepts, in characters.
inline constexpr int64_t max_sequence_letters = 100000;

// The 20 standard one-letter amino-acid codes in alphabetical order, this thread's copy.
tal::py::ValueResult AMINO_ACIDS();

// seq upper-cased, or a Value error beginning with the text form of name. seq may be any value;
// kind is compared with the kind texts above.
tal::py::ValueResult check_sequence(const tal::py::PyValue& seq, const tal::py::PyValue& name,
                                    const tal::py::PyValue& kind);
// The same with the name and kind as texts.
tal::py::ValueResult check_sequence(const tal::py::PyValue& seq, std::string_view name, std::string_view kind);

}  // namespace bio
