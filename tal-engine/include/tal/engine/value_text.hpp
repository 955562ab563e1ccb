#pragma once
// value_text: the one reader of the text a person wrote for one input. A question's value (once the
// question reader has found where it stands), a solve request, the window's form and its set step,
// and the planner's sentences all read a value's text here, so the same text gives the same value,
// or the same refusal, whichever way it was written in. Its parts, each reading one kind of text
// (lines and cells, numbers, units, lists, marks and words), stand beside it in src/engine/value_*.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tal/engine/outcome.hpp"
#include "tal/engine/value_marks.hpp"
#include "tal/json.hpp"
#include "tal/lexicon.hpp"
#include "tal/pack.hpp"
#include "tal/units.hpp"

namespace tal {

// What kind of text was not read. Doors build a proposal ("write ...") or choose their frame from
// the kind, never from the words of the reason.
enum class RefusalKind {
    Mark,                 // a comparison, estimate, operator or word before the value ("~2", "about 2")
    UnitNotOfInput,       // a unit that is not one of the input ("5 kg" for a pure number, "%" for Na in mM)
    PercentOnNoFraction,  // "%" for an input that is no fraction, or a whole number
    BlankInsideNumber,    // "5 6", "1e 5"
    CommaInNumber,        // "10,000": a thousands separator or a decimal comma
    TextAfterValue,       // words or signs after a number or around a list ("10 thousand", "[1] // note")
    NotANumber,           // no number at all where one is asked ("inf", "ten")
    Fraction,             // "7/20"
    OutOfRange,           // written non-zero but rounds to zero, or beyond the largest double ("1e-400")
    EmptyItem,            // an empty list item or pair, two tabs of a pasted row ("1,,2")
    NumberedLines,        // "1. 40" lines pasted with their numbering, "1 acgtacgtac gtacgt" of a sequence
    Comment,              // a comment in brackets inside a tree ("[&&NHX:S=human]")
    MixedSeparators,      // a list parted by ',' and ';', or by commas and blanks alone ("[5, 7 10]")
    UnpairedBracket,      // "[1, 2" or "1, 2]"
    CurlyBrackets,        // "{1, 2}"
    ListInList,           // "[[1, 2]]" for a list of numbers
    TooLarge,             // more items, or deeper brackets, than the input takes
    TwoUnits,             // a unit beside the symbol and another after the number
    NoSuchChoice,         // a text that names none of the input's choices
    InvisibleCharacter,   // a soft hyphen or zero-width space inside a value
    TwoReadings,          // a word that may be the value's own or the sentence's ("Ty" after taxa)
    MarkInside,           // a mark glued inside a value of several parts ("~P-D" in a pedigree)
    CommaListReadings,    // "[100,200,300]": commas that may part numbers or group thousands
};

// Why a text is not read, as the end of a message that names the input: "'5 6' has a blank inside
// one number: write 56, or give one value". Each door puts the input's name in front its own way.
struct ValueRefusal {
    RefusalKind kind;
    std::string reason;
    bool operator==(const ValueRefusal&) const = default;
};

// The value read: a number that a unit or "%" came with, as the number it stands for in the
// input's own terms; any other text as written, for the input's type to read with its own checks
// (a list with round brackets is given square ones).
using ValueRead = std::variant<InputValue, ValueRefusal>;

// The whole text written for one input, by the input's type; blanks around it are no part of it.
// A number is read whole: a sign ("-", U+2212 or an en dash), digits, a point and an exponent, then
// only "%" (or "percent" after a blank, for an input that is a fraction) or the input's unit, after
// a blank, glued on or in brackets. Anything else is refused, quoting what was not read: a comma or
// a blank inside one number (an exponent's too), a fraction ("7/20"), a digit group ("10_000"), a
// piece of the symbol that is no unit ("1f" for N_f), a word, a second number. A list is its
// brackets and what stands between them: an empty item, numbers of a comma list parted by blanks
// alone, text before or after the brackets, a list inside the list, and an item that is a number
// with something after it, are refused. An empty pair of a pedigree is refused as an empty item is.
// A number, a list, a matrix or a pedigree that begins with a comparison, an estimate or an
// operator standing apart ("~2", "about 2", "- 5") is refused as that mark after the input's name
// is. A choice is given as the input lists it, however it was spelt ("Bias corrected"), or refused
// naming the choices. The text is read by the same rule whatever door it came through; `door` says
// only which carriers a refused mark's advice names: the door's own (solve and the form, which have
// none, give the question's).
// The same as read_value for a value field: nothing beside it, nothing left out.
ValueRead read_value_text(const Model& model, const ProcedureInput& input, std::string_view text,
                          Door door = Door::Question);

// What a door knows around the text it hands the reader.
struct ValueSetting {
    Door door = Door::Question;
    // The text stands in a sentence (a question, a planner's clause), whose words without meaning
    // after the value ("please", "thank you") are the sentence's; a value field (solve, the form)
    // holds the value alone and refuses them.
    bool in_sentence = false;
    // The texts written for the capability's other inputs, as typed: a tree whose leaves taxa name,
    // a pedigree whose individuals an individual names. A word without meaning that is also a name
    // written there ("Ty", "Now", "the") is the value's, never left out.
    std::vector<std::string> beside;
};

// What a value of the input would read the word as, were the word written as the value itself: the
// name written for another input ("the name 'it' written for another input"), or letters of the
// alphabet the input declares (tal/engine/alphabet.hpp: "letters of a protein", "letters"); nothing
// when the value cannot hold it (a number, a choice, "that" as a DNA sequence). A word that points
// at a value said before ("that", "the same") takes that value only where the input cannot hold the
// word.
std::optional<std::string> word_held_as(const ProcedureInput& input, std::string_view word,
                                        const std::vector<std::string>& beside);

// A text that only points at a value said before: a pronoun or reference of the lexicon ("that",
// "it", "this", "SAME", in any case), alone or after an article ("the same"). `held` is what the
// input would read the word as, were it the value itself (word_held_as; nothing for no input):
// there the text has two readings, and every door that reads a sentence refuses it naming both.
// The planner and the question ask this one judgment.
struct ValueReference {
    std::string word;
    std::optional<std::string> held;
    bool operator==(const ValueReference&) const = default;
};
std::optional<ValueReference> value_reference(const ProcedureInput* input, std::string_view text,
                                              const std::vector<std::string>& beside);

// A part of the text the reader left out of the value, and why.
struct PartLeftOut {
    std::string text;
    std::string reason;
    bool operator==(const PartLeftOut&) const = default;
};

// What the reader read, and every part of the text it left out. Only a word the value cannot hold
// is ever left out: a word without meaning after a value of words, in a sentence. A word the value
// can hold (a name written for another input, letters of the value's own) is read as the value's,
// or the text is refused naming both readings.
struct ValueReading {
    ValueRead read;
    std::vector<PartLeftOut> left_out;
};
ValueReading read_value(const Model& model, const ProcedureInput& input, std::string_view text,
                        const ValueSetting& setting);

// A number input of a kind with a unit, as the number and the unit written with it: a number is in
// `own_unit`; a text the reader handed on for the solve to convert ("2.5 km", "−5 mM") is read
// here, as the reader reads a number, the rest after it being the unit as written. Nothing for a
// text that does not begin with a number, and for JSON values. Whether the unit is one of the
// input's kind is the solve's to say.
struct Quantity {
    double number = 0.0;
    std::string unit;
    bool operator==(const Quantity&) const = default;
};
std::optional<Quantity> read_quantity(const InputValue& value, std::string_view own_unit);

// A number literal that no double holds as written: past the largest ("1e400", 400 digits), or not
// zero but nearer zero than the smallest ("1e-400"). Read as infinity, "no number" or 0 it would
// be another number than the one written, so it is refused naming it. Nothing for any other text.
std::optional<ValueRefusal> number_out_of_range(std::string_view literal);

// The unit an input's meaning names after "in" ("sodium concentration in mM" gives mM); nothing for
// an input without one. A piece of its symbol ("cM" of d_cM) is read as its unit where written, but
// never offered as one.
std::optional<std::string> input_unit_of(const ProcedureInput& input);

// What a door may ask of written numbers without reading a value for an input: where a value ends,
// what kind of quantity it measures, how a written list nests, whether two texts write the same
// numbers, whether a literal is a whole number. The value an input gets is read by read_value_text
// alone, so none of these gives a number back.

// A literal written alone ("-5", "1e-3", ".5") that a double holds as written: no other text, and
// no literal beyond the largest double or rounding to zero from a number that is not zero.
bool is_number_literal(std::string_view literal);

// A number literal that stands for a whole number no further from zero than 2^53, where a double
// still holds every whole number ("12", "1e3"; not "1.5" or "1e300"). Whether the text itself writes
// that number exactly ("3.00000000000000001" does not) is writes_whole_number's to say.
bool is_whole_number_literal(std::string_view literal);

// Whether a number literal, converted as a unit converts it (times `scale`, plus `offset`), stands
// for `number` within a relative `tolerance`: how a documented question's text is matched with the
// values documented for it. False for a text that is no number literal.
bool literal_stands_for(std::string_view literal, double number, double tolerance, double scale = 1.0,
                        double offset = 0.0);

// How a list of numbers is written, by the grammar of number_list_of: array levels along first
// items (a flat or empty list 1, a list of lists 2), the items of the outer list, and whether every
// number is one a double holds ("[1e400]" holds one that is not).
struct NumberListShape {
    size_t depth = 0;
    size_t items = 0;
    bool finite = true;
    bool operator==(const NumberListShape&) const = default;
};
std::optional<NumberListShape> number_list_shape(std::string_view text);

// Whether two texts write the same numbers in the same shape, each pair within a relative
// `tolerance`. Each text is a number literal, a list of numbers (number_list_of), or a matrix written
// in rows (number_rows_of), tried in that order; false when either is none of them. A door matches a
// documented form's fixed items with it.
bool write_same_numbers(std::string_view a, std::string_view b, double tolerance);

// The kind of quantity a unit measures, when a text names one written after a number ("min",
// "mmol/L", "°C"): where a value written with its unit ends, and what it measures. Nothing for a
// text that names no unit. It gives no scale: the number a value stands for is read_value_text's.
std::optional<Dimension> unit_kind_named_by(std::string_view text);

// Whether a number literal written with a unit ("37" and "°C") stands for `number` in SI within a
// relative `tolerance`, converted as a solve converts a quantity: with the unit's offset unless
// `with_offset` is false (a difference of temperatures takes none). False when the literal is no
// number literal or the text names no unit.
bool literal_in_unit_stands_for(std::string_view literal, std::string_view unit, double number, double tolerance,
                                bool with_offset = true);

// How much of a text, from its start, is lines pasted with their own numbering ("1. 40⏎2. 35⏎3. 25"),
// the last to the first "," or ";" after its number: where such a value ends, for a door to hand
// it whole to read_value_text, which refuses it quoting the numbering. 0 when the text does not
// begin with two or more such lines.
size_t numbered_lines_length(std::string_view text);

// A value the reader accepted, in the form a door hands it on: a whole number the reader left as
// text for an integer input as its exact integer, a list of numbers of the nesting the input takes
// as the numbers it holds, written as typed. A text the input's own check refuses stays as written,
// for the solve to refuse it as it refuses that text.
InputValue value_handed_on(const ProcedureInput& input, InputValue read);

}  // namespace tal
