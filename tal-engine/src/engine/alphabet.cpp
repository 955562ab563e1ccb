/*
 * Maps the alphabet name declared for a text input to an Alphabet, and tests whether a word is
 * spelled wholly in that alphabet. An input that is not text, or whose name is not in the table,
 * gets None from input_alphabet, and in_alphabet answers false for None and for an empty word.
 */
#include "tal/engine/alphabet.hpp"

#include <array>
#include <utility>

#include "tal/text.hpp"

namespace tal {

namespace {

constexpr std::array<std::pair<std::string_view, Alphabet>, 5> declared_names = {{
    {"letters", Alphabet::Letters},
    {"protein", Alphabet::Protein},
    {"DNA", Alphabet::Dna},
    {"RNA", Alphabet::Rna},
    {"nucleic acid", Alphabet::Nucleic},
}};

std::string_view letters_of(Alphabet alphabet) {
    switch (alphabet) {
    case Alphabet::Protein: return "ACDEFGHIKLMNPQRSTVWY";
    case Alphabet::Dna: return "ACGT";
    case Alphabet::Rna: return "ACGU";
    case Alphabet::Nucleic: return "ACGTU";
    case Alphabet::None:
    case Alphabet::Letters: return {};
    }
    return {};
}

}  // namespace

std::optional<Alphabet> alphabet_named(std::string_view declared) {
    for (const auto& [name, alphabet] : declared_names)
        if (name == declared) return alphabet;
    return std::nullopt;
}

Alphabet input_alphabet(const ProcedureInput& input) {
    if (input.type != "text") return Alphabet::None;
    return alphabet_named(input.alphabet).value_or(Alphabet::None);
}

bool in_alphabet(std::string_view word, Alphabet alphabet) {
    if (alphabet == Alphabet::None || word.empty()) return false;
    const std::string_view letters = letters_of(alphabet);
    for (char32_t c : text::code_points(word)) {
        if (!text::is_alphabetic(c)) return false;
        if (alphabet == Alphabet::Letters) continue;
        const char32_t upper = c >= U'a' && c <= U'z' ? c - U'a' + U'A' : c;
        // Folding covers ASCII alone, so "acgu" passes as Rna. The 0x80 test must come before the
        // narrowing cast: U+0141 would narrow to 'A' and pass.
        if (upper >= 0x80 || letters.find(static_cast<char>(upper)) == std::string_view::npos) return false;
    }
    return true;
}

}  // namespace tal
