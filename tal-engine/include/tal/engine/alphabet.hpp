#pragma once
// alphabet: the letters a text input is written in, as the model's description of the input
// declares them ("alphabet": "protein"). Only this declaration says which words a value of the
// input could hold as its letters ("ty" as a protein's, "mate" as any letters); the words of the
// input's meaning never do, so a new meaning ("internal", "a genotype's name") cannot change them.
#include <optional>
#include <string_view>

#include "tal/pack.hpp"

namespace tal {

enum class Alphabet {
    None,     // no letters of its own: names, trees, numbers and choices
    Letters,  // any letters: a sequence of no named kind, a genotype
    Protein,  // the twenty standard one-letter amino-acid codes
    Dna,      // A, C, G and T
    Rna,      // A, C, G and U
    Nucleic,  // DNA's or RNA's letters
};

// The alphabet a declaration names ("letters", "protein", "DNA", "RNA", "nucleic acid", compared
// as written), or nothing for another text.
std::optional<Alphabet> alphabet_named(std::string_view declared);

// The alphabet of the input: its declared one when it is a text input; None when it declares none
// or is of another type.
Alphabet input_alphabet(const ProcedureInput& input);

// Whether every character of the word is a letter of the alphabet, in any case ("Ty" and "ty" of a
// protein's; no word of None's).
bool in_alphabet(std::string_view word, Alphabet alphabet);

}  // namespace tal
