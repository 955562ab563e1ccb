#!/usr/bin/env bash
# Runs the built tal_join_description on small fragments: the joined text, and the faults that stop
# the build.
set -euo pipefail
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail=0

cat > "$dir/base.json" <<'JSON'
{ "id": "m", "display": "M", "version": "1.0", "topics": [], "caps": {}, "explain": {} }
JSON
cat > "$dir/20-b.json" <<'JSON'
{ "caps": { "k_b": { "name": "B − β", "eq": [["x", 0.50]] } }, "explain": {} }
JSON
cat > "$dir/10-a.json" <<'JSON'
{ "explain": { "k_a": { "short": "s {out:y}" } }, "caps": { "k_a": { "name": "A" } } }
JSON
cat > "$dir/pack-01.json" <<'JSON'
{ "procedures": [ { "key": "k_b", "topic": "zeta / one" }, { "key": "k_a", "topic": "alpha / two" },
                  { "key": "k_gone", "topic": "alpha / two" } ], "forms": [] }
JSON

expect_ok() {  # expect_ok <expected text> <fragments...>
  local want=$1; shift
  if ! "$tool" "$dir/out.json" "$dir/base.json" "$@" 2>"$dir/err"; then
    printf 'failed: %s\n' "$(cat "$dir/err")"; fail=1; return
  fi
  local got; got=$(cat "$dir/out.json")
  if [ "$got" != "$want" ]; then printf 'expected:\n%s\ngot:\n%s\n\n' "$want" "$got"; fail=1; fi
}

expect_fault() {  # expect_fault <expected message> <fragments...>
  local want=$1; shift
  if "$tool" "$dir/out.json" "$dir/base.json" "$@" 2>"$dir/err"; then
    printf 'expected the fault: %s\n' "$want"; fail=1; return
  fi
  local got; got=$(cat "$dir/err")
  if [ "$got" != "$want" ]; then printf 'expected:\n%s\ngot:\n%s\n\n' "$want" "$got"; fail=1; fi
}

# Fragments join in file-name order whatever order they are given in; numbers keep their text.
expect_ok '{"id":"m","display":"M","version":"1.0","topics":[{"name":"Alpha","caps":["k_a"]},{"name":"Zeta","caps":["k_b"]}],"caps":{"k_a":{"name":"A"},"k_b":{"name":"B − β","eq":[["x",0.50]]}},"explain":{"k_a":{"short":"s {out:y}"}}}' \
  --desc "$dir/20-b.json" "$dir/10-a.json" --pack "$dir/pack-01.json"

# The index row of the description's model gets its topics, each capability titled by its name;
# other rows stay as they are.
cat > "$dir/index.json" <<'JSON'
[{"id":"a","topics":[["x"]]},{"id":"m","display":"M","topics":[],"version":"1.0"}]
JSON
expect_ok '{"id":"m","display":"M","version":"1.0","topics":[{"name":"Alpha","caps":["k_a"]},{"name":"Zeta","caps":["k_b"]}],"caps":{"k_a":{"name":"A"},"k_b":{"name":"B − β","eq":[["x",0.50]]}},"explain":{"k_a":{"short":"s {out:y}"}}}' \
  --desc "$dir/20-b.json" "$dir/10-a.json" --pack "$dir/pack-01.json" --index "$dir/index.json" "$dir/index-out.json"
want='[{"id":"a","topics":[["x"]]},{"id":"m","display":"M","topics":[{"name":"Alpha","caps":[["k_a","A","procedure"]]},{"name":"Zeta","caps":[["k_b","B − β","procedure"]]}],"version":"1.0"}]'
got=$(cat "$dir/index-out.json")
if [ "$got" != "$want" ]; then printf 'index expected:\n%s\ngot:\n%s\n\n' "$want" "$got"; fail=1; fi

echo '[{"id":"m","topics":[["k"]]}]' > "$dir/index.json"
expect_fault "tal_join_description: $dir/index.json: the topics of \"m\" must be empty: the build fills them" \
  --desc "$dir/10-a.json" --pack "$dir/pack-01.json" --index "$dir/index.json" "$dir/index-out.json"
echo '[{"id":"other","topics":[]}]' > "$dir/index.json"
expect_fault "tal_join_description: $dir/index.json: has no row \"m\" with topics" \
  --desc "$dir/10-a.json" --pack "$dir/pack-01.json" --index "$dir/index.json" "$dir/index-out.json"

echo '{ "caps": {}, "forms": [] }' > "$dir/30-bad.json"
expect_fault "tal_join_description: $dir/30-bad.json: holds the key \"forms\"; a fragment holds only \"caps\" and \"explain\"" \
  --desc "$dir/10-a.json" "$dir/30-bad.json" --pack "$dir/pack-01.json"

echo '{ "caps": { "k_a": { "name": "again" } } }' > "$dir/30-bad.json"
expect_fault "tal_join_description: $dir/30-bad.json: \"caps\" repeats \"k_a\"" \
  --desc "$dir/10-a.json" "$dir/30-bad.json" --pack "$dir/pack-01.json"

echo '[]' > "$dir/30-bad.json"
expect_fault "tal_join_description: $dir/30-bad.json: is not a JSON object" --desc "$dir/30-bad.json"

echo '{ "id": "m", "display": "M", "topics": [], "caps": { "x": {} }, "explain": {} }' > "$dir/base.json"
expect_fault "tal_join_description: $dir/base.json: \"caps\" must be empty: the build fills it" --desc "$dir/10-a.json"

exit $fail
