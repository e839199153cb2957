#!/usr/bin/env bash
# Runs a command and prints, on its last line, what it cost the machine: the real time and
# the peak memory of its whole process tree (the command and every process it starts),
# as the largest sum of the processes' resident sizes seen at once and as the largest
# single process. The tree is sampled from /proc every 50 ms. The figures go to standard
# error, after the command's own:
#   tree_usage.sh COMMAND [ARG...]  ->  "usage: SECONDS s, peak SUM_MB MB summed, LARGEST_MB MB largest"
set -uo pipefail

start=$(date +%s.%N)
"$@" &
root=$!

# Resident kB of every process below (and with) the root, one sample: "sum largest".
sample() {
  ps -e -o pid=,ppid=,rss= 2>/dev/null | awk -v root="$root" '
    { parent[$1] = $2; rss[$1] = $3 }
    END {
      sum = 0; largest = 0
      for (p in parent) {
        q = p; depth = 0
        while (q != root && q in parent && q > 1 && depth < 64) { q = parent[q]; ++depth }
        if (q == root) { sum += rss[p]; if (rss[p] > largest) largest = rss[p] }
      }
      print sum, largest
    }'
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
awk -v s="$start" -v e="$end" -v a="$peak_sum" -v b="$peak_one" \
  'BEGIN { printf "usage: %.2f s, peak %.0f MB summed, %.0f MB largest\n", e - s, a / 1024, b / 1024 }' >&2
exit "$status"
