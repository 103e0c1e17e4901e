#!/usr/bin/env bash
# `bash scripts/run` on a fresh copy of the tree builds the program and nothing else: on a new
# machine the tests and benchmarks took five of the six minutes before the first window. In a
# git checkout the copy holds what git tracks or would track (the working tree's versions, less
# files deleted there). An unpacked source archive has no git to ask, so there the copy holds
# every file except the build outputs that .gitignore lists (the top-level build*/ folders,
# bin/kavel, bin/data/fonts/, bin/data/settings.ini, what bin/data/output/ and bin/data/mapTiles/
# hold besides their .gitkeep, tests/output/), so a stale build/ or bin/kavel cannot stand in for
# what the run builds. The copy's run gets a display that does not exist, so the program ends
# at once once it is built.
#
#   check_run_builds_program_only.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT

# Prints, NUL-separated, the source files to copy, relative to SOURCE_DIR.
list_source_files() {
  if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard)
  else
    (cd "$source_dir" && find . -mindepth 1 \
       \( \( -type d -path './build*' -prune \) \
          -o -path ./bin/kavel -prune -o -path ./bin/data/fonts -prune \
          -o -path ./bin/data/settings.ini -prune -o -path ./tests/output -prune \
          -o \( -path './bin/data/output/*' ! -path ./bin/data/output/.gitkeep -prune \) \
          -o \( -path './bin/data/mapTiles/*' ! -path ./bin/data/mapTiles/.gitkeep -prune \) \) \
       -o \( ! -type d -printf '%P\0' \))
  fi
}

list_source_files | while IFS= read -r -d '' file; do
  [ -e "$source_dir/$file" ] || continue  # deleted in the working tree
  mkdir -p "$copy/$(dirname "$file")"
  cp -p "$source_dir/$file" "$copy/$file"
done

status=0
(cd "$copy" && DISPLAY=:64999 bash scripts/run) >"$copy/run.log" 2>&1 || status=$?
if ! grep -q "no display could be reached" "$copy/run.log"; then
  echo "scripts/run did not build and start the program (status $status):" >&2
  tail -n 30 "$copy/run.log" >&2
  exit 1
fi
[ -x "$copy/bin/kavel" ] || { echo "scripts/run left no bin/kavel" >&2; exit 1; }

built=$(find "$copy/build/tests" "$copy/build/bench" -type f \( -name '*.o' -o -perm -u+x \) 2>/dev/null | \
        sed "s|^$copy/||" | head -n 10)
if [ -n "$built" ]; then
  echo "scripts/run built test or benchmark targets:" >&2
  echo "$built" >&2
  exit 1
fi
echo "scripts/run built bin/kavel and no test or benchmark target"
