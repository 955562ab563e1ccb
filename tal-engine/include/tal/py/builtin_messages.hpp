#pragma once
// py/builtin_messages: the texts of the built-in calls, subscripts, sorting, iteration and methods.
// Templates use {} for the inserted part (filled with `fill`, py/messages.hpp).
#include <string_view>

namespace tal::py::msg {

inline constexpr std::string_view not_callable = "object is not callable";
inline constexpr std::string_view not_subscriptable = "object is not subscriptable";
inline constexpr std::string_view slice_step_zero = "slice step cannot be zero";
inline constexpr std::string_view no_len = "object has no len()";
// min() and max() share the text, with min.
inline constexpr std::string_view empty_sequence = "min() arg is an empty sequence";
inline constexpr std::string_view str_required = "a str is required";
inline constexpr std::string_view dict_element_length = "dictionary update sequence element has the wrong length";

inline constexpr std::string_view missing_method_argument = "{}() missing an argument";
inline constexpr std::string_view unknown_method = "method .{}";
inline constexpr std::string_view unknown_set_method = "method set.{}";
inline constexpr std::string_view unknown_pattern_method = "re.{}";
inline constexpr std::string_view unknown_expr_method = "expression method .{}";
inline constexpr std::string_view unknown_poly_method = "polynomial method .{}";
inline constexpr std::string_view unknown_str_method = "str.{}";
inline constexpr std::string_view pattern_call_arguments = "{}()";

inline constexpr std::string_view list_remove_missing = "list.remove(x): x not in list";
inline constexpr std::string_view not_in_list = "{} is not in list";
inline constexpr std::string_view dict_update_non_dict = "dict.update with a non-dict";
inline constexpr std::string_view chr_range = "chr() arg not in range";
inline constexpr std::string_view character_mapping = "character mapping must return integer, None or str";
// A Key error carries the repr of the missing key; set.pop of an empty set carries this text.
inline constexpr std::string_view pop_empty_set = "'pop from an empty set'";

}  // namespace tal::py::msg
