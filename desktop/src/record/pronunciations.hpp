#pragma once
// pronunciations: written forms a voice reads badly ("GC", "5mV") and what it should say instead,
// applied to each narration text just before it is spoken and in the narration script.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tal/json.hpp"
#include "tal/result.hpp"

namespace talvio::record {

// (written, spoken) pairs, longest written form first (in characters), then by its bytes; equal
// written forms keep their order. The written form is never empty.
using Pronunciations = std::vector<std::pair<std::string, std::string>>;

// An object {"written": "spoken"} (keys starting with "_" are comments) or a list of
// ["written", "spoken"] pairs.
tal::Result<Pronunciations> read_pronunciations(const tal::json::Value& table);

// Replaces whole written forms: a match starts at the text's start, after a character that is
// not a letter or digit, or after an ASCII digit ("5mV"), and ends before one that is not a letter
// or digit. The first form in list order wins; spoken forms are never looked at again.
std::string apply_pronunciations(const Pronunciations& list, std::string_view text);

}  // namespace talvio::record
