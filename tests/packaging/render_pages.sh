#!/bin/sh
# Renders every manual page given (files or folders of *.6) as man does, and fails on any
# warning groff gives.
status=0
count=0
for arg in "$@"; do
  if [ -d "$arg" ]; then set -- "$arg"/*.6; else set -- "$arg"; fi
  for page in "$@"; do
    [ -f "$page" ] || continue
    warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 > /dev/null)"
    if [ -n "$warnings" ]; then
      echo "$page:"; echo "$warnings"; status=1
    fi
    count=$((count + 1))
  done
done
[ "$count" -gt 0 ] || { echo "no manual page to render"; exit 1; }
echo "$count pages rendered"
exit $status
