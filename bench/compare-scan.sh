#!/usr/bin/env bash
# Compares harkel-scan-bench with the floor walker (harkel-floor-walk: the same system calls,
# nothing kept), gdu (same thread count) and du on one warm tree.
#
#   bench/compare-scan.sh [--runs N] <folder> <threads>...
#
# Runs the tools interleaved, each N times per thread count (default 5), after one warm-up scan,
# and prints per tool the sorted wall times and the sorted CPU times (user + system) in seconds,
# then the scan's wall time over the floor's, run by run (each scan against the floor run right
# after it), sorted. Needs a Release build in build/release; gdu (Debian package gdu) is left out
# when it is not installed.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=5
if [ "${1:-}" = "--runs" ]; then runs=$2; shift 2; fi
folder=$1; shift
bench=build/release/bin/harkel-scan-bench
floor=build/release/bin/harkel-floor-walk
have_gdu=$(command -v gdu >/dev/null && echo 1 || echo 0)
log=$(mktemp); trap 'rm -f "$log"' EXIT

measure() { # name, command...
    local name=$1; shift
    /usr/bin/time -f "$name %e %U %S" -a -o "$log" "$@" >/dev/null
}
summary() { # name
    awk -v n="$1" '$1 == n { printf "%.2f\n", $2 }' "$log" | sort -n | tr '\n' ' '
    printf '| cpu '
    awk -v n="$1" '$1 == n { printf "%.2f\n", $3 + $4 }' "$log" | sort -n | tr '\n' ' '
}
ratios() { # the scan's wall time over the floor's, pair by pair
    awk '$1 == "harkel" { h = $2 } $1 == "floor" { printf "%.2f\n", h / $2 }' "$log" |
        sort -n | tr '\n' ' '
}

"$bench" "$folder" # warm-up, and the totals
"$floor" "$folder"
du -s --block-size=1 "$folder" >/dev/null
for threads in "$@"; do
    : >"$log"
    for _ in $(seq "$runs"); do
        measure harkel "$bench" --workers "$threads" "$folder"
        measure floor "$floor" --workers "$threads" "$folder"
        if [ "$have_gdu" = 1 ]; then measure gdu gdu -n -p -s -c --no-prefix -m "$threads" "$folder"; fi
        if [ "$threads" = 1 ]; then measure du du -s --block-size=1 "$folder"; fi
    done
    echo "threads=$threads harkel wall $(summary harkel)"
    echo "threads=$threads floor  wall $(summary floor)"
    echo "threads=$threads harkel/floor wall $(ratios)"
    if [ "$have_gdu" = 1 ]; then echo "threads=$threads gdu    wall $(summary gdu)"; fi
    if [ "$threads" = 1 ]; then echo "threads=1 du     wall $(summary du)"; fi
done
