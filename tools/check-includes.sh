#!/usr/bin/env bash
# Checks the layers of src/ against the table "Allowed includes" in docs/architecture.md, the
# table's only copy. Fails, naming file and line, on
#   - an #include "folder/..." in src/<f>/ of a folder of src/ that f's row does not allow
#     (an upward or sideways include);
#   - a folder of src/ without a row;
#   - a library duvore_<f> (duvore_library in CMakeLists.txt, cmake/*.cmake) whose DEPENDS name
#     a project library that f's row does not allow, or leave out one whose headers f includes.
#   bash tools/check-includes.sh
set -euo pipefail
cd "$(dirname "$0")/.."
doc=docs/architecture.md

# The table: the rows between the heading "### Allowed includes" and the next heading,
# "| `f/` | `a/`, `b/` |" (or "—" for none).
declare -A allowed=()
while IFS= read -r row; do
  folder=$(cut -d'|' -f2 <<<"$row" | tr -d ' `/')
  names=$(cut -d'|' -f3 <<<"$row" | tr -d '`/,—' | xargs)
  allowed[$folder]=" $names "
done < <(awk '/^### Allowed includes/ { on = 1; next }
              on && /^#/ { exit }
              on && /^\| `[a-z_0-9]+\/` \|/ { print }' "$doc")
if [[ ${#allowed[@]} -eq 0 ]]; then
  echo "tools/check-includes.sh: no table under \"### Allowed includes\" in $doc" >&2
  exit 2
fi

failures=0
fail() {
  echo "$1" >&2
  failures=$((failures + 1))
}

# "a/, b/" for a row, "none" for an empty one.
allowed_list() {
  local list
  list=$(xargs -n1 <<<"${allowed[$1]}" | sed 's|$|/|' | paste -sd, - | sed 's/,/, /g')
  echo "${list:-none}"
}

declare -A folders=()
for dir in src/*/; do
  f=$(basename "$dir")
  folders[$f]=1
  [[ -n ${allowed[$f]+x} ]] || fail "src/$f/: no row for $f/ in the table of $doc"
done

# Includes: every quoted include whose first component is a folder of src/.
declare -A included=()
include_pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([a-z_0-9]+)/'
while IFS=: read -r file line text; do
  f=${file#src/}
  f=${f%%/*}
  [[ $text =~ $include_pattern ]] || continue
  target=${BASH_REMATCH[1]}
  [[ -n ${folders[$target]+x} && $target != "$f" ]] || continue
  [[ ${included[$f]:-} == *" $target "* ]] || included[$f]+=" $target "
  if [[ -n ${allowed[$f]+x} && ${allowed[$f]} != *" $target "* ]]; then
    fail "$file:$line: $f/ includes $target/, which it may not (allowed: $(allowed_list "$f"))"
  fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_0-9]+/' src)

# Link dependencies: each duvore_library call as one line "name dep dep ...".
while read -r f deps; do
  [[ -n ${allowed[$f]+x} ]] || continue
  for dep in $deps; do
    dep=${dep#duvore_}
    [[ -n ${folders[$dep]+x} ]] || continue
    [[ ${allowed[$f]} == *" $dep "* ]] ||
      fail "CMake: duvore_$f depends on duvore_$dep, which $f/ may not use"
  done
  for target in ${included[$f]:-}; do
    # (an include the row forbids has been named above)
    [[ ${allowed[$f]} != *" $target "* || " $deps " == *" duvore_$target "* ]] ||
      fail "CMake: duvore_$f leaves out duvore_$target, whose headers src/$f/ includes"
  done
done < <(cat CMakeLists.txt cmake/*.cmake | awk '
  /^duvore_library\(/ { call = ""; on = 1 }
  on { call = call " " $0 }
  on && /\)/ {
    on = 0
    sub(/.*duvore_library\(/, "", call); sub(/\).*/, "", call)
    n = split(call, w, /[[:space:]]+/)
    out = w[1]; deps = 0
    for (i = 2; i <= n; ++i) {
      if (w[i] == "DEPENDS") { deps = 1; continue }
      if (w[i] == "SOURCES") { deps = 0; continue }
      if (deps && w[i] != "") out = out " " w[i]
    }
    print out
  }')

if ((failures > 0)); then
  echo "tools/check-includes.sh: $failures finding(s); the allowed table is in $doc" >&2
  exit 1
fi
echo "include layers: every folder of src/ keeps to its row in $doc"
