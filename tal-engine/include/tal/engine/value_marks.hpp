#pragma once
// value_marks: what may stand between an input's name and the value written for it. "=", ":" and
// the carrier words a door reads ("is", "to", "equals") carry the value; nothing else is passed
// over. A comparison ("<", "at least"), an approximation ("~", "about"), "±" or an arithmetic
// operator ("+", "*=", "÷") says the number is not the value, so the value is refused, quoting the
// mark. The question reader and the planner ask this one rule, and the reader of a value's text
// asks it of a value that begins with such a mark.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tal {

struct ValueMark {
    enum class Kind {
        None,     // nothing stands before the value
        Carrier,  // "=", ":" or carrier words, and nothing else
        Refused,  // a mark that changes what the number means
    };
    Kind kind = Kind::None;
    // Where the value begins: after the carriers (None, Carrier), or after the refused mark.
    size_t value_at = 0;
    // The refused mark as written ("<", ">=", "at least", "+=").
    std::string mark;
};

// Reads the marks at the start of `after_name`, the text written right after an input's name (a
// blank before it when one was written). `carrier_words` are the door's own words that carry a
// value, in lower case. A sign written against the number ("-0.5") is the value's own, after a
// blank or a carrier; after a carrier it is the value's own even standing apart ("= - 0.5").
ValueMark read_value_mark(std::string_view after_name, std::span<const std::string_view> carrier_words);

// The refused mark a value's own text begins with ("~2", "about 2", "<1, 2, 3>", "- 5", "+= 3",
// "x 3"), with where the value after it begins; nothing when the text begins otherwise, or when
// nothing follows the mark. A sign ("-", U+2212 or an en dash) written against the number ("-5")
// is the number's own.
std::optional<ValueMark> leading_refused_mark(std::string_view value_text);

// Why a value after a refused mark is not read, as the end of a message: "'>' between Km and 3 is
// not read: write the value of Km itself, with only \"=\" or \":\" before it".
std::string refused_mark_reason(std::string_view symbol, std::string_view mark, std::string_view value);

}  // namespace tal
