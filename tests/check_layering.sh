#!/usr/bin/env bash
# Fails when application code includes a platform library header: only src/toolkit may.
set -u
src=${1:?usage: check_layering.sh SRC_DIR}
pattern='#[[:space:]]*include[[:space:]]*[<"](GL/|GLFW/|glew|ft2build|freetype|FreeImage|curl/)'
hits=$(grep -rnE "$pattern" "$src/core" "$src/pfd" "$src/mapdata" 2>/dev/null)
if [ -n "$hits" ]; then
  echo "application code includes platform headers (use the toolkit):"
  echo "$hits"
  exit 1
fi
echo "layering: ok"
