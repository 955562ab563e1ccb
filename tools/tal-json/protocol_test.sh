#!/usr/bin/env bash
# Runs the built tal-json on a few request lines and compares its answers line by line.
set -euo pipefail
tool=$1
fail=0

expect() {  # expect <input lines> <expected output lines>
  local got
  got=$(printf '%s' "$1" | "$tool")
  if [ "$got" != "$2" ]; then
    printf 'input:\n%s\nexpected:\n%s\ngot:\n%s\n\n' "$1" "$2" "$got"
    fail=1
  fi
}

# Solve requests go to the registered biology model through the engine's JSON solve entry.
expect '{"solve": {"key": "x", "inputs": {}}}
{"solve": 5}
' '{"outcome":"INVALID_INPUT","message":"unknown capability '"'x'"'","value":null,"unit":null}
{"outcome":"INVALID_INPUT","message":"unknown capability '"''"'","value":null,"unit":null}'

# Ask requests are read by the question reader against the same model.
expect 'not json
{"ask": "ACE richness estimator: rare_threshold = 10"}
{"ask": 5}
' '{"error":"expected a value at line 1 column 1"}
{"outcome":"NEEDS_INPUT","capability":null,"inputs":{},"target":null,"message":"This documented question is not answered by the package: see the capability'"'"'s guide for what it computes.","reading":"form"}
{"error":"an ask request is a text"}'

expect '[1] x
{"search": "energy"}
{"figures": {}}
[1]
{"nope": 1}
{"ask": "a", "search": "b"}

{"ask": " "}' '{"error":"trailing characters at line 1 column 5"}
[]
{"error":"not available"}
{"error":"a request is an object with one member: solve, ask, search or figures"}
{"error":"unknown request kind: nope"}
{"error":"a request is an object with one member: solve, ask, search or figures"}
{"error":"unexpected end of input at line 1 column 1"}
{"outcome":"UNRECOGNIZED_FORMAT","capability":null,"inputs":{},"target":null,"message":"Type a question, e.g. one of the documented examples."}'

# Search requests rank the registered model's capabilities (the rankings themselves are tested with
# the model, as their scores move with every capability that lands).
expect '{"search": "xyzzy plugh"}
{"search": "the "}
{"search": ["gc"]}
' '[]
[]
{"error":"a search request is a text"}'

# Control characters in a message are escaped, so every answer stays on one line.
expect '{"a\nb": 1}
' '{"error":"unknown request kind: a\nb"}'

exit $fail
