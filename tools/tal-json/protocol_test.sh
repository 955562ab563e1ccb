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
{"error":"a solve request is an object with key, inputs and target, got a number"}'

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
[]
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

# Figure requests answer an array: empty for an unknown key and an unsolved answer; a request that is
# not an object is refused. A solve after figure requests answers as before.
gc='{"key": "bio_gc_content", "inputs": {"seq": "ATGCGCGA"}}'
gc_answer='{"outcome":"SOLVED","message":"","value":0.625,"unit":"","solved_for":"gc_fraction","values":[["gc_fraction",0.625,""],["gc_count",5,""]],"target":"gc_fraction","phrase":"fraction of G + C","assumptions":["unambiguous DNA or RNA letters"],"name":"GC content of a nucleic acid","equation":"count G and C and divide by the length"}'
expect '{"figures": {}}
{"figures": 5}
{"figures": "text"}
{"figures": {"key": "nope", "clock": false}}
{"figures": {"key": "bio_ace", "inputs": {"counts": "[1, 50]", "rare_threshold": "10"}, "clock": false}}
' '[]
{"error":"a figures request is an object with key, inputs, target, budget, ms and clock, got a number"}
{"error":"a figures request is an object with key, inputs, target, budget, ms and clock, got a text"}
[]
[]'

# The same figure request gives the same bytes, with the answer cached by a solve or not; the model's
# own figures come before the engine's; the fraction and the count, both without a unit, stand side by side.
figures='{"figures": {"key": "bio_gc_content", "inputs": {"seq": "ATGCGCGA"}, "clock": false}}'
mapfile -t lines < <(printf '%s\n' "$figures" '{"solve": '"$gc"'}' "$figures" "$figures" '{"solve": '"$gc"'}' | "$tool")
if [ "${lines[1]}" != "$gc_answer" ] || [ "${lines[4]}" != "$gc_answer" ] || [ "${lines[0]}" != "${lines[2]}" ] ||
   [ "${lines[2]}" != "${lines[3]}" ] ||
   [[ "${lines[2]}" != '[{"slug":"bio-gc-content-profile","kind":"profile","title":"GC fraction in a sliding window along a sequence","svg":"<svg '* ]] ||
   [[ "${lines[2]}" != *'{"slug":"bio-gc-content-sequence","kind":"sequence","title":"GC content of a DNA sequence, base by base"'* ]] ||
   [[ "${lines[2]}" != *'{"slug":"bio-gc-content-live-1","kind":"series","title":"Fraction of G + C for growing prefixes of seq","svg":"<svg '* ]] ||
   [[ "${lines[2]}" != *'{"slug":"bio-gc-content-live-2","kind":"bars","title":"The computed values side by side"'* ]] ||
   [[ "${lines[2]}" != *'"caption":"Every answer of one unit for your inputs: gc_fraction (fraction of G + C) = 0.625; gc_count (number of G and C bases) = 5. Your inputs: seq = ATGCGCGA."}]' ]]; then
  printf 'figures of bio_gc_content:\n%s\n' "${lines[@]}"
  fail=1
fi

# Control characters in a message are escaped, so every answer stays on one line.
expect '{"a\nb": 1}
' '{"error":"unknown request kind: a\nb"}'

# What cannot be computed is refused as a property of the question, with a message, in a short
# answer: never an internal error, and never "solved" with no number.
answers() {  # answers <start of the answer> <request line>: the answer so begins, under 1 KB
  local got
  got=$(printf '%s\n' "$2" | "$tool")
  if [ "${got#"$1"}" = "$got" ] || [ ${#got} -ge 1024 ]; then
    printf 'expected an answer beginning %s (under 1 KB) for %.200s\ngot %d bytes: %.300s\n\n' \
      "$1" "$2" "${#got}" "$got"
    fail=1
  fi
}
refusal='{"outcome":"INVALID_INPUT","message":"'

for counts in '"[300000]"' '"1e18"' '"9223372036854775807"' '"[9223372036854775807, 9223372036854775807]"' '[100000, 100001]'; do
  answers "${refusal}Brillouin diversity index: at most 200000 individuals." \
    '{"solve": {"key": "bio_brillouin_diversity", "inputs": {"counts": '"$counts"'}}}'
done
answers "$refusal" '{"solve": {"key": "bio_global_alignment_score", "inputs": {"seq1": "ACGT", "seq2": "ACGA", "match": "1e308", "mismatch": "-1", "gap": "-2"}}}'
answers "$refusal" '{"solve": {"key": "bio_global_alignment_affine", "inputs": {"seq1": "ACGT", "seq2": "AC", "match": "1", "mismatch": "-1", "open": "-1e308", "extend": "-1"}}}'
answers "$refusal" '{"solve": {"key": "bio_local_alignment_affine", "inputs": {"seq1": "ACGT", "seq2": "AC", "match": "1e308", "mismatch": "-1", "open": "-1", "extend": "-1"}}}'
answers "$refusal" '{"solve": {"key": "bio_protein_global_blosum62", "inputs": {"seq1": "WW", "seq2": "W", "open": "-1", "extend": "-1e308"}}}'
answers "$refusal" '{"solve": {"key": "bio_protein_local_blosum62", "inputs": {"seq1": "WW", "seq2": "W", "open": "-1e308", "extend": "-1"}}}'
# A text longer than any input of its capability takes is measured before it is read; a shorter one is
# read and refused for what it is.
long=$(head -c 1000000 /dev/zero | tr '\0' N)
answers "${refusal}Na: its text is at most 100,000 characters, got 1,000,000." '{"solve": {"key": "bio_tm_nearest_neighbor", "inputs": {"seq": "ACGTACGTACGT", "Na": "'"$long"'", "dnac1": "250", "dnac2": "250"}}}'
answers "${refusal}Na: 'NNNN" '{"solve": {"key": "bio_tm_nearest_neighbor", "inputs": {"seq": "ACGTACGTACGT", "Na": "'"${long:0:100000}"'", "dnac1": "250", "dnac2": "250"}}}'
answers "${refusal}unknown capability 'NNNN" '{"solve": {"key": "'"$long"'", "inputs": {}}}'

# Counts whose squares pass the float range are still computed.
for counts in '"[1e155]"' '"1e308"'; do
  answers '{"outcome":"SOLVED","message":"","value":1.0,"unit":"","solved_for":"berger_parker","values":[["berger_parker",1.0,""],["mcintosh",0.0,""]]' \
    '{"solve": {"key": "bio_dominance_indices", "inputs": {"counts": '"$counts"'}}}'
done

# A count beyond every float's digits is written as its exact whole number, all 185 digits.
answers '{"outcome":"SOLVED","message":"","value":3.349903854308017e+184,"unit":"","solved_for":"count","values":[["count",33499038543080169569905603048919769664947182862685370534488366606763428435059781499570984498910193087389318179438074841768050020177221992901536014079962018282756437045037746429443359375,""]]' \
  '{"solve": {"key": "bio_tree_count", "inputs": {"n": "100", "rooted": "rooted"}}}'

# Limits are checked while a line is read: a list far over its input's item limit is counted, not built,
# and refused by the limit (before any item is read, so a bad item past the limit does not change it);
# a line nested too deep is refused where the nesting passes the limit, even inside such a list.
ones=$(printf '1, %.0s' $(seq 1 19999))
answers "${refusal}counts: allows at most 500 entries, got 20000.\"" \
  '{"solve": {"key": "bio_shannon_diversity", "inputs": {"counts": ['"$ones"'1]}}}'
answers "${refusal}counts: allows at most 500 entries, got 20001.\"" \
  '{"solve": {"key": "bio_shannon_diversity", "inputs": {"counts": ['"$ones"'"x", 1]}}}'
answers "${refusal}counts: allows at most 500 entries, got 501.\"" \
  '{"solve": {"key": "bio_shannon_diversity", "inputs": {"counts": ['"${ones:0:1500}"'"x"]}}}'
deep=$(head -c 200000 /dev/zero | tr '\0' '[')
expect '{"solve": {"key": "bio_shannon_diversity", "inputs": {"counts": '"$deep"']}}}
{"solve": {"key": "bio_shannon_diversity", "inputs": {"counts": ['"$ones"'1, '"$deep"']}}}
' '{"error":"more than 128 levels of nesting at line 1 column 190"}
{"error":"more than 128 levels of nesting at line 1 column 60190"}'

# No limit drops part of a request that is then answered: past 10,000 [name, value] pairs a request is
# refused naming the limit, never answered from the pairs kept (here all AAAA, while the last one given
# is GGGG); at the limit the request is read whole, and its seq given twice is refused, naming it. Figure
# requests take 64 inputs, and say so.
aaaa=$(printf '["seq","AAAA"],%.0s' $(seq 1 10000))
expect '{"solve": {"key": "bio_gc_content", "inputs": ['"$aaaa"'["seq","GGGG"]]}}
{"figures": {"key": "bio_gc_content", "inputs": ['"$aaaa"'["seq","GGGG"]]}}
{"solve": {"key": "bio_gc_content", "inputs": ['"${aaaa#'["seq","AAAA"],'}"'["seq","GGGG"]]}}
{"solve": {"key": "bio_shannon_diversity", "inputs": {"counts": {"10": 999, "20": 999, "30": 999}, "base": "e"}}}
{"solve": {"key": "bio_upgma", "inputs": {"D": {"0": [0]}}}}
' '{"outcome":"INVALID_INPUT","message":"inputs: at most 10,000 pairs, got 10,001.","value":null,"unit":null}
{"error":"inputs: at most 64 pairs, got 10,001"}
{"outcome":"INVALID_INPUT","message":"inputs: seq is given twice: give each input once.","value":null,"unit":null}
{"outcome":"INVALID_INPUT","message":"counts: a list, got an object.","value":null,"unit":null}
{"outcome":"INVALID_INPUT","message":"D: a list, got an object.","value":null,"unit":null}'

# Every kind of request is read once, under the same limits: a long list is counted, not built, and an
# object of too many members is refused where it passes its limit, whatever the kind.
members=$(printf '"k%d": 1, ' $(seq 1 10000))
expect '{"ask": ['"$ones"'1]}
{"search": ['"$ones"'1]}
{"nope": ['"$ones"'1]}
['"$ones"'1]
{"solve": ['"$ones"'1], "ask": "x"}
{"figures": {"key": "bio_shannon_diversity", "inputs": {"counts": ['"$ones"'1]}}}
{"ask": {'"$members"'"k": 1}}
{"solve": {"key": "bio_upgma", "inputs": {"D": ['"$ones"'[1]]}}}
' '{"error":"an ask request is a text"}
{"error":"a search request is a text"}
{"error":"unknown request kind: nope"}
{"error":"a request is an object with one member: solve, ask, search or figures"}
{"error":"a request is an object with one member: solve, ask, search or figures"}
[]
{"error":"more than 10,000 members in an object at line 1 column 118903"}
{"outcome":"INVALID_INPUT","message":"D: allows at most 200 rows, got 20000.","value":null,"unit":null}'

# A line longer than 64 MiB is refused without being held, and the next line is read as usual; a line
# of exactly 64 MiB is read.
got=$({ printf '['; head -c $((64 * 1024 * 1024 - 2)) /dev/zero | tr '\0' ' '; printf ']\n['
        head -c $((64 * 1024 * 1024 - 1)) /dev/zero | tr '\0' ' '; printf ']\n{"search": "xyzzy plugh"}\n'; } | "$tool")
want='{"error":"a request is an object with one member: solve, ask, search or figures"}
{"error":"a request line is at most 67,108,864 bytes, got 67,108,865"}
[]'
if [ "$got" != "$want" ]; then
  printf 'lines of 64 MiB and one byte more:\nexpected:\n%s\ngot:\n%s\n\n' "$want" "$got"
  fail=1
fi

# A line the process finds no memory for is answered "out of memory", and the next line is read as usual:
# once the driver has answered a first line, its address space is held where it stands, so the buffer for
# a 3 MB line cannot be had. Once the third line is answered the hold is lifted and the input ends, and
# only then does the driver exit 0. The hold is the soft limit alone, which any user may lift again.
# Built with AddressSanitizer, the driver is let have an allocation fail as it would otherwise (that
# allocator ends the process by default); a build without it ignores the option.
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkfifo "$dir/in"
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}allocator_may_return_null=1" "$tool" < "$dir/in" > "$dir/out" &
pid=$!
exec 3> "$dir/in"
answered() {  # answered <lines>: waits up to 30 s for that many answer lines while the driver runs
  for _ in $(seq 300); do
    [ "$(wc -l < "$dir/out")" -ge "$1" ] && return 0
    kill -0 "$pid" 2> /dev/null || return 1
    sleep 0.1
  done
  return 1
}
printf '{"search": "xyzzy plugh"}\n' >&3
answered 1 || true
hard=$(prlimit --pid "$pid" --as --noheadings --output HARD)
# In whole bytes: the address space of a sanitized build is beyond what awk prints as an integer.
size=$(awk '/^VmSize/ { print $2 }' "/proc/$pid/status")
prlimit --pid "$pid" --as="$((size * 1024)):"
# Written by a shell of its own, which a driver that died ends (a pipe without a reader) while this one
# goes on to tell what came.
( printf '['; head -c 2999998 /dev/zero | tr '\0' ' '; printf ']\n{"search": "xyzzy plugh"}\n' ) >&3 || true
answered 3 && prlimit --pid "$pid" --as="$hard:"
exec 3>&-
status=0
wait "$pid" || status=$?
want='[]
{"error":"out of memory: a line of 3,000,000 bytes could not be held"}
[]'
got=$(cat "$dir/out")
if [ "$got" != "$want" ] || [ "$status" != 0 ]; then
  printf 'a line without memory:\nexpected:\n%s\ngot (status %s):\n%s\n\n' "$want" "$status" "$got"
  fail=1
fi

# A solve reads a value's text as every door does: a whole number's comma is offered only the whole
# readings, and a word that points at another value is the letters typed, since a value field holds
# the value itself; a question of the same word names both readings.
expect '{"solve": {"key": "bio_moran_fixation", "inputs": {"N": "1,5", "i": 1, "r": 2}}}
{"solve": {"key": "bio_moran_fixation", "inputs": {"N": "1,500", "i": 1, "r": 2}}}
{"solve": {"key": "bio_edit_distance", "inputs": {"seq1": "KITTEN", "seq2": "same"}}}
' '{"outcome":"INVALID_INPUT","message":"N: '"'1,5'"' has a comma between digits, and no reading of it is a whole number: write the whole number meant, without commas.","value":null,"unit":null}
{"outcome":"INVALID_INPUT","message":"N: '"'1,500'"' has a comma between digits, which may be a thousands separator or a decimal comma: write 1500.","value":null,"unit":null}
{"outcome":"SOLVED","message":"","value":5.0,"unit":"","solved_for":"distance","values":[["distance",5,""]],"target":"distance","phrase":"edit distance (unit costs)","assumptions":["letters only"],"name":"Edit (Levenshtein) distance between sequences","equation":"dynamic programming over prefixes (Wagner-Fischer)"}'

# A request is read whole or refused: a member its kind does not read, a target other than what the
# capability answers, and a kind's value of the wrong shape are refused, naming them; the answer's own
# target is read. Refused the same at 50 MB, without the value in the message.
expect '{"solve": {"key": "bio_gc_content", "inputs": {"seq": "ATGCGCGA"}, "target": "zz"}}
{"solve": {"key": "bio_gc_content", "inputs": {"seq": "ATGCGCGA"}, "target": "gc_count"}}
{"solve": {"key": "bio_gc_content", "inputs": {"seq": "ATGCGCGA"}, "zz": 1}}
{"solve": {"key": "bio_gc_content", "inputs": {"seq": "ATGCGCGA"}, "clock": false}}
{"figures": {"key": "bio_gc_content", "inputs": {"seq": "ATGCGCGA"}, "width": 3}}
{"figures": {"key": "bio_gc_content", "inputs": {"seq": "ATGCGCGA"}, "target": 1}}
{"solve": {"key": "bio_gc_content", "inputs": {"seq": "ATGCGCGA"}, "target": ["gc_fraction"]}}
{"solve": "bio_gc_content"}
{"figures": ["gggg"]}
{"solve": {"key": "bio_gc_content", "inputs": {"seq": "ATGCGCGA"}, "target": "gc_fraction"}}
{"solve": {"key": "bio_gc_content", "inputs": {"seq": "ATGCGCGA"}, "target": null}}
' '{"error":"target: bio_gc_content answers gc_fraction, not zz"}
{"error":"target: bio_gc_content answers gc_fraction, not gc_count"}
{"error":"a solve request has no member zz: it has key, inputs and target"}
{"error":"a solve request has no member clock: it has key, inputs and target"}
{"error":"a figures request has no member width: it has key, inputs, target, budget, ms and clock"}
{"error":"target: a text naming what to compute, got a number"}
{"error":"target: a text naming what to compute, got a list"}
{"error":"a solve request is an object with key, inputs and target, got a text"}
{"error":"a figures request is an object with key, inputs, target, budget, ms and clock, got a list"}
'"$gc_answer"'
'"$gc_answer"

big_value() { head -c 50000000 /dev/zero | tr '\0' g; }
got=$({ printf '{"solve": {"key": "bio_gc_content", "inputs": {"seq": "ATGC"}, "target": "'; big_value; printf '"}}\n'
        printf '{"solve": {"key": "bio_gc_content", "inputs": {"seq": "ATGC"}, "'; big_value; printf '": 1}}\n'
        printf '{"figures": "'; big_value; printf '"}\n{"search": "xyzzy plugh"}\n'; } | "$tool")
mapfile -t lines <<< "$got"
if [[ ${#lines[@]} != 4 || ${lines[0]} != '{"error":"target: bio_gc_content answers gc_fraction, not ggg'* ||
      ${lines[1]} != '{"error":"a solve request has no member ggg'*': it has key, inputs and target"}' ||
      ${lines[2]} != '{"error":"a figures request is an object with key, inputs, target, budget, ms and clock, got a text"}' ||
      ${lines[3]} != '[]' || ${#got} -gt 2000 ]]; then
  printf 'requests of 50 MB:\ngot:\n%s\n\n' "${got:0:3000}"
  fail=1
fi

# A text longer than any capability takes is counted as the line is read, not built: a request that
# holds one is refused as above, naming what it names, or naming the input past its capability's limit,
# or else the member that holds the text and the limit. No part of the text is read as a value.
text_limit=10,240,000
g80=$(printf 'g%.0s' $(seq 80))
while IFS='|' read -r head tail want; do
  got=$({ printf '%s' "$head"; big_value; printf '%s\n' "$tail"; } | "$tool")
  if [ "$got" != "$want" ]; then
    printf 'a text of 50 MB in %s...%s:\nexpected:\n%s\ngot:\n%s\n\n' "$head" "$tail" "$want" "${got:0:400}"
    fail=1
  fi
done <<LINES
{"solve": {"key": "bio_gc_content", "inputs": {"seq": "ATGC"}, "zz": "|"}}|{"error":"a solve request has no member zz: it has key, inputs and target"}
{"figures": {"key": "bio_gc_content", "inputs": {"seq": "ATGC"}, "target": "|"}}|{"error":"target: bio_gc_content answers gc_fraction, not $g80…"}
{"figures": {"key": "bio_gc_content", "inputs": {"seq": "ATGC"}, "zz": "|"}}|{"error":"a figures request has no member zz: it has key, inputs, target, budget, ms and clock"}
{"solve": {"key": "bio_ace", "inputs": {"counts": "|"}}}|{"outcome":"INVALID_INPUT","message":"counts: its text is at most 32,000 characters, got 50,000,000.","value":null,"unit":null}
{"figures": {"key": "bio_ace", "inputs": {"counts": "|"}}}|{"error":"counts: its text is at most 32,000 characters, got 50,000,000"}
{"solve": {"key": "|", "inputs": {}}}|{"outcome":"INVALID_INPUT","message":"key: its text is longer than $text_limit bytes.","value":null,"unit":null}
{"figures": {"key": "bio_gc_content", "inputs": {"|": "ATGC"}}}|{"error":"inputs: an input's name is longer than $text_limit bytes"}
{"ask": "|"}|{"error":"ask: its text is longer than $text_limit bytes"}
{"search": "|"}|{"error":"search: its text is longer than $text_limit bytes"}
LINES

exit $fail
