#pragma once
// typed_input: an input after it has been read by its pack type. Number holds the SI value and is
// made only by the number path of the procedure run; the other kinds come from input coercion.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tal {

struct Edge {
    std::string from;              // trimmed, not empty
    std::string to;                // trimmed, not empty
    std::optional<double> weight;  // finite; within one edge list every edge has one or none has
    bool operator==(const Edge&) const = default;
};

using Matrix = std::vector<std::vector<double>>;  // at least one row, all rows of one length >= 1

struct TypedInput {
    // The alternatives in the order of Kind.
    enum class Kind : uint8_t { Number, Int, Text, Bool, Vector, Matrix, Edges };
    std::variant<double, int64_t, std::string, bool, std::vector<double>, tal::Matrix, std::vector<Edge>> value;

    Kind kind() const { return static_cast<Kind>(value.index()); }

    static TypedInput number(double x) { return {decltype(value)(std::in_place_index<0>, x)}; }
    static TypedInput integer(int64_t x) { return {decltype(value)(std::in_place_index<1>, x)}; }
    static TypedInput text(std::string s) { return {decltype(value)(std::in_place_index<2>, std::move(s))}; }
    static TypedInput boolean(bool b) { return {decltype(value)(std::in_place_index<3>, b)}; }
    static TypedInput vector(std::vector<double> v) { return {decltype(value)(std::in_place_index<4>, std::move(v))}; }
    static TypedInput matrix(tal::Matrix m) { return {decltype(value)(std::in_place_index<5>, std::move(m))}; }
    static TypedInput edges(std::vector<Edge> e) { return {decltype(value)(std::in_place_index<6>, std::move(e))}; }

    bool operator==(const TypedInput&) const = default;
};

// The inputs of one solve after reading, by input name; what the compute entry receives.
using TypedInputs = std::map<std::string, TypedInput, std::less<>>;

}  // namespace tal
