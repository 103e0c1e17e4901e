#!/usr/bin/env bash
# Fails when application code includes a platform library header (only src/toolkit may), or when
# a floor includes a header of a floor above it. Floors, bottom up:
#   toolkit, core, the pages (pfd, map, data), app.
# The pages may use one another's headers (the PFD embeds the map view), never app's.
set -u
src=${1:?usage: check_layering.sh SRC_DIR}
status=0

platform='#[[:space:]]*include[[:space:]]*[<"](GL/|GLFW/|glew|ft2build|freetype|FreeImage|curl/|jpeglib|turbojpeg|png\.h|zlib\.h|webp/)'
hits=$(grep -rnE "$platform" "$src/core" "$src/pfd" "$src/map" "$src/data" "$src/app" 2>/dev/null)
if [ -n "$hits" ]; then
  echo "application code includes platform headers (use the toolkit):"
  echo "$hits"
  status=1
fi

# OpenGL and GLFW stay in src/toolkit/gl: the rest of the toolkit draws through the renderer
# seam, and application code never sees the GL renderer's headers. (The GLU tessellator is
# CPU work and may be used outside gl/.)
gl_api='#[[:space:]]*include[[:space:]]*[<"](GL/gl\.h|GL/glew|GLFW/)'
hits=$(grep -rnE "$gl_api" "$src/toolkit" --include='*.h' --include='*.cpp' 2>/dev/null | grep -v "^$src/toolkit/gl/")
if [ -n "$hits" ]; then
  echo "toolkit code outside gl/ includes OpenGL or GLFW headers:"
  echo "$hits"
  status=1
fi
for name in $(ls "$src/toolkit/gl"/*.h 2>/dev/null | xargs -n1 basename 2>/dev/null); do
  found=$(grep -rnE "#[[:space:]]*include[[:space:]]*\"([^\"]*/)?$name\"" "$src/core" "$src/pfd" "$src/map" "$src/data" "$src/app" \
    "$src/toolkit" --include='*.h' --include='*.cpp' 2>/dev/null | grep -v "^$src/toolkit/gl/")
  if [ -n "$found" ]; then
    echo "only src/toolkit/gl and the tests may include the GL renderer's headers:"
    echo "$found"
    status=1
  fi
done

# The headers a floor must not include: those of every floor above it.
headers_of() { for d in "$@"; do ls "$src/$d"/*.h 2>/dev/null; done | xargs -n1 basename 2>/dev/null; }
check_floor() {
  local floor=$1; shift
  local name
  for name in $(headers_of "$@"); do
    local found
    found=$(grep -rnE "#[[:space:]]*include[[:space:]]*\"([^\"]*/)?$name\"" "$src/$floor" 2>/dev/null)
    if [ -n "$found" ]; then
      echo "$floor includes a header of a floor above it:"
      echo "$found"
      status=1
    fi
  done
}
check_floor toolkit core pfd map data app
check_floor core pfd map data app
check_floor pfd app
check_floor map app
check_floor data app

[ $status -eq 0 ] && echo "layering: ok"
exit $status
