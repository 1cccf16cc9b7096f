#!/usr/bin/env bash
# changed_lines.sh SOURCE_DIR BUILD_DIR
# The style check of the test command: the lines of C++ changed since the style base must be
# as clang-format writes them and must raise no clang-tidy finding (.clang-format and
# .clang-tidy at the top of the tree).
#
# "Changed" means every line that differs between the base commit and the working tree
# (committed or not; files git does not track are not looked at) in engine/, framework/,
# game/, app/, tests/ (but tests/layers), bench/ and fuzz/. The base is the commit named in .style-base. It is
# part of the repository, so a clean clone in CI checks exactly what a developer's checkout
# checks. Should the clone lack that commit (a shallow clone), the base is the parent of the
# last commit, and the check says so. Outside a git checkout there is nothing to compare:
# the check reports itself skipped (exit 77).
set -euo pipefail
src=$1 build=$2
cd "$src"
if ! git rev-parse --git-dir >/dev/null 2>&1; then
  echo "style: not a git checkout, no changed lines to check"
  exit 77
fi
base=$(sed -n 's/^\([0-9a-f]\{7,40\}\)\b.*/\1/p' .style-base | head -n 1)
if [ -z "$base" ] || ! git cat-file -e "$base^{commit}" 2>/dev/null; then
  if git rev-parse -q --verify 'HEAD~1^{commit}' >/dev/null; then
    echo "style: the base '${base:-?}' of .style-base is not in this clone; checking the lines changed since HEAD~1"
    base=HEAD~1
  else
    echo "style: the base '${base:-?}' of .style-base is not in this clone; checking uncommitted lines only"
    base=HEAD
  fi
fi
# tests/layers holds files that must not build (the layer checks): not ours to tidy.
paths=(engine framework game app tests bench fuzz ':(exclude)tests/layers')
jobs=$(nproc 2>/dev/null || echo 2)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0

# Formatting of the changed lines.
git clang-format --binary "$(command -v clang-format)" --diff --extensions cpp,h "$base" -- "${paths[@]}" \
  >"$tmp/format" 2>&1 || true
if ! grep -qE '^(no modified files to format|clang-format did not modify any files)$' "$tmp/format"; then
  cat "$tmp/format"
  echo
  echo "style: the changed lines above are not formatted; fix them with"
  echo "    git clang-format $base -- engine framework game app tests bench fuzz"
  failed=1
fi

# clang-tidy findings on the changed lines (the build's compile commands; the compiler's own
# warning flags that clang does not know are not findings).
if [ ! -f "$build/compile_commands.json" ]; then
  echo "style: $build/compile_commands.json is missing; configure the build first"
  exit 1
fi
# Only files this build compiles (or headers): a file without a compile command (a benchmark
# in a build without benchmarks) would be checked with guessed flags and fail to find its includes.
git diff --name-only "$base" -- "${paths[@]}" >"$tmp/changed"
python3 - "$build/compile_commands.json" "$src" "$tmp/changed" >"$tmp/files" <<'PY'
import json, os, sys
compiled = {os.path.realpath(e["file"]) for e in json.load(open(sys.argv[1]))}
for name in open(sys.argv[3]).read().split():
    path = os.path.realpath(os.path.join(sys.argv[2], name))
    if name.endswith(".h") or path in compiled:
        print(name)
PY
: >"$tmp/diff"
if [ -s "$tmp/files" ]; then
  mapfile -t files <"$tmp/files"
  git diff -U0 --no-color "$base" -- "${files[@]}" >"$tmp/diff"
fi
if [ -s "$tmp/diff" ]; then
  clang-tidy-diff -p1 -path "$build" -j "$jobs" -quiet -iregex '.*\.(cpp|h)' \
    -extra-arg=-Wno-unknown-warning-option <"$tmp/diff" >"$tmp/tidy" 2>&1 || true
  if grep -qE ': (warning|error): ' "$tmp/tidy"; then
    grep -E ': (warning|error): ' -A3 "$tmp/tidy"
    echo
    echo "style: clang-tidy findings on the changed lines (since $base) above"
    failed=1
  fi
fi
[ "$failed" = 0 ] && echo "style: the lines changed since $base are formatted and raise no clang-tidy finding"
exit "$failed"
