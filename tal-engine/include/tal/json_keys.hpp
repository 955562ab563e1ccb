#pragma once
// json_keys: the JSON reader keeps every member of an object as written, a key given twice included.
// A reader of a document in which a key given twice would drop one of its members (a script, a
// course, a control line) asks this and refuses the document, naming the key.
#include <string>

#include "tal/json.hpp"

namespace tal::json {

// The first key that one object of the document gives twice (objects read depth first, in the
// order written), or null.
const std::string* key_given_twice(const Value& value);

}  // namespace tal::json
