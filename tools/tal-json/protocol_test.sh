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

expect 'not json
{"ask": "what is the GC content of ACGT"}
' '{"error":"expected a value at line 1 column 1"}
{"error":"not available"}'

expect '[1] x
{"search": "energy"}
[1]
{"nope": 1}
{"ask": "a", "search": "b"}

{"ask": "last line without a line feed"}' '{"error":"trailing characters at line 1 column 5"}
{"error":"not available"}
{"error":"a request is an object with one member: solve, ask, search or figures"}
{"error":"unknown request kind: nope"}
{"error":"a request is an object with one member: solve, ask, search or figures"}
{"error":"unexpected end of input at line 1 column 1"}
{"error":"not available"}'

# Figure requests answer an array, never an error: empty for an unknown key, an unsolved answer and
# a request that is not an object. A solve after figure requests answers as before.
gc='{"key": "bio_gc_content", "inputs": {"seq": "ATGCGCGA"}}'
gc_answer='{"outcome":"SOLVED","message":"","value":0.625,"unit":"","solved_for":"gc_fraction","values":[["gc_fraction",0.625,""],["gc_count",5,""]],"target":"gc_fraction","phrase":"fraction of G + C","assumptions":["unambiguous DNA or RNA letters"],"name":"GC content of a nucleic acid","equation":"count G and C and divide by the length"}'
expect '{"figures": {}}
{"figures": 5}
{"figures": "text"}
{"figures": {"key": "nope", "clock": false}}
{"figures": {"key": "bio_ace", "inputs": {"counts": "[1, 50]", "rare_threshold": "10"}, "clock": false}}
' '[]
[]
[]
[]
[]'

# The same figure request gives the same bytes, with the answer cached by a solve or not.
figures='{"figures": {"key": "bio_gc_content", "inputs": {"seq": "ATGCGCGA"}, "clock": false}}'
mapfile -t lines < <(printf '%s\n' "$figures" '{"solve": '"$gc"'}' "$figures" "$figures" '{"solve": '"$gc"'}' | "$tool")
if [ "${lines[1]}" != "$gc_answer" ] || [ "${lines[4]}" != "$gc_answer" ] || [ "${lines[0]}" != "${lines[2]}" ] ||
   [ "${lines[2]}" != "${lines[3]}" ] ||
   [[ "${lines[2]}" != '[{"slug":"bio-gc-content-live-1","kind":"series","title":"Fraction of G + C for growing prefixes of seq","svg":"<svg '* ]] ||
   [[ "${lines[2]}" != *'{"slug":"bio-gc-content-live-2","kind":"bars","title":"The computed values side by side"'* ]]; then
  printf 'figures of bio_gc_content:\n%s\n' "${lines[@]}"
  fail=1
fi

# Control characters in a message are escaped, so every answer stays on one line.
expect '{"a\nb": 1}
' '{"error":"unknown request kind: a\nb"}'

exit $fail
