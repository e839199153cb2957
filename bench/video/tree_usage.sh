#!/usr/bin/env bash
# Runs a command and prints, on its last line, what it cost the machine: the real time, the
# CPU time of its whole process tree (the command and every process it starts, as each
# is reaped) and its peak memory, as the largest sum of the processes' proportional set
# sizes (PSS: a page shared by several counted once over them) seen at once and as the
# largest single process. The tree is sampled from /proc every 50 ms. The figures go to
# standard error, after the command's own:
#   tree_usage.sh COMMAND [ARG...]
#   -> "usage: SECONDS s, peak SUM_MB MB summed, LARGEST_MB MB largest, CPU_SECONDS s of CPU"
set -uo pipefail

start=$(date +%s.%N)
times_file=$(mktemp)
trap 'rm -f "$times_file"' EXIT
# The CPU time of the tree: the command's and that of every child it reaped.
/usr/bin/time -f "%U %S" -o "$times_file" "$@" &
root=$!

# PSS kB of every process below (and with) the root, one sample: "sum largest".
sample() {
  ps -e -o pid=,ppid= 2>/dev/null | awk -v root="$root" '
    { parent[$1] = $2 }
    END {
      for (p in parent) {
        q = p; depth = 0
        while (q != root && q in parent && q > 1 && depth < 64) { q = parent[q]; ++depth }
        if (q == root) print p
      }
    }' | while read -r pid; do
    awk '/^Pss:/ { print $2 }' "/proc/$pid/smaps_rollup" 2>/dev/null
  done | awk '{ sum += $1; if ($1 > largest) largest = $1 } END { print sum + 0, largest + 0 }'
}

peak_sum=0
peak_one=0
while kill -0 "$root" 2>/dev/null; do
  read -r s l < <(sample)
  ((s > peak_sum)) && peak_sum=$s
  ((l > peak_one)) && peak_one=$l
  sleep 0.05
done
wait "$root"
status=$?
end=$(date +%s.%N)
read -r user system < "$times_file" || true
awk -v s="$start" -v e="$end" -v a="$peak_sum" -v b="$peak_one" -v u="${user:-0}" -v y="${system:-0}" \
  'BEGIN { printf "usage: %.2f s, peak %.0f MB summed, %.0f MB largest, %.1f s of CPU\n", e - s, a / 1024, b / 1024, u + y }' >&2
exit "$status"
