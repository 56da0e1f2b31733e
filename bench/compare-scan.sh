#!/usr/bin/env bash
# Compares harkel-scan-bench with gdu (same thread count) and du on one warm tree.
#
#   bench/compare-scan.sh [--runs N] <folder> <threads>...
#
# Runs the tools interleaved, each N times per thread count (default 5), after one warm-up scan,
# and prints per tool the sorted wall times and the sorted CPU times (user + system) in seconds.
# Needs a Release build in build/release and gdu (Debian package gdu).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=5
if [ "${1:-}" = "--runs" ]; then runs=$2; shift 2; fi
folder=$1; shift
bench=build/release/bin/harkel-scan-bench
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

"$bench" "$folder" # warm-up, and the totals
du -s --block-size=1 "$folder" >/dev/null
for threads in "$@"; do
    : >"$log"
    for _ in $(seq "$runs"); do
        measure harkel "$bench" --workers "$threads" "$folder"
        measure gdu gdu -n -p -s -c --no-prefix -m "$threads" "$folder"
        [ "$threads" = 1 ] && measure du du -s --block-size=1 "$folder"
    done
    echo "threads=$threads harkel wall $(summary harkel)"
    echo "threads=$threads gdu    wall $(summary gdu)"
    [ "$threads" = 1 ] && echo "threads=1 du     wall $(summary du)"
done
