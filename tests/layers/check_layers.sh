#!/bin/sh
# The layer check passes on the tree as it is and fails, naming the file, on a
# copy where a low layer includes a higher one.
set -eu
root=$1
script=$root/cmake/CheckLayers.cmake
cmake -DROOT="$root" -P "$script"
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
mkdir -p "$copy/model" "$copy/journal"
printf '#include "journal/Journal.h"\n' > "$copy/model/Rule.h"
printf '#include "model/Rule.h"\n' > "$copy/journal/Journal.h"
if cmake -DROOT="$copy" -P "$script" 2> "$copy/err"; then
  echo "an upward include passed the check" >&2
  exit 1
fi
grep -q 'model/Rule.h: #include "journal/Journal.h"' "$copy/err"
