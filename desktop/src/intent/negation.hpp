#pragma once
// negation: the words by which a sentence says what not to do ("no", "not", "never", every "n't",
// "without", "avoid", "no longer", "rather not", "skip", "get rid of", "anything but", ...). The
// planner carries out only what it is asked, so a clause that holds one is never read as the
// request it negates.
#include <cstddef>
#include <optional>
#include <vector>

#include "intent/words.hpp"

namespace talvio::intent {

// How many words the negation at `at` takes (1, or 2 and 3 for "hold off", "anything but", "get rid
// of"), or 0 when none stands there. Only whole words count: "NotI", "non-coding" and "Nobody" negate
// nothing; nor do "never mind" (an idiom that closes) and a "no" with nothing after it, or a number
// ("set log to no", "no 2"). A mark written against the word (":", "...", "…") changes nothing.
size_t negation_length(const std::vector<Word>& words, size_t at);
inline bool is_negation(const std::vector<Word>& words, size_t at) { return negation_length(words, at) > 0; }
// Whether any word of the list begins a negation.
bool holds_negation(const std::vector<Word>& words);
// Where the request of a negation begins when one stands at `from`, past the words without meaning
// and joiners before it ("please", "but", "though") and the words and marks that carry it on
// ("want", "need to", "longer", ":"): "never switch to dark mode" negates "switch to dark mode".
// None when no negation stands there.
std::optional<size_t> negated_request_at(const std::vector<Word>& words, size_t from);
// Whether the word joins a clause's parts ("but", "though", "yet", "except", "however"), after
// which a negation of its own may stand.
bool is_joiner(const Word& word);

}  // namespace talvio::intent
