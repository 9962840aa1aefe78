#!/usr/bin/env bash
# Load on the reference promotion server over loopback with wrk: 200 connections for DURATION seconds (10 by
# default) asking for the banner's addresses, once on kept-alive connections and once with a new connection per
# request. Prints requests a second, the median and the 99th percentile latency of each.
# Usage: promoserver_load.sh [SERVER_BINARY] (build/porcamo_promoserver by default)
set -euo pipefail
cd "$(dirname "$0")/../.."
server_bin=${1:-build/porcamo_promoserver}
duration=${DURATION:-10}
command -v wrk >/dev/null || { echo "promoserver_load: wants wrk (apt-get install wrk)" >&2; exit 2; }
work=$(mktemp -d)
printf 'app_count = 3\nbanner_link = https://velkora.example/\n' > "$work/promo.conf"
printf 'banner' > "$work/banner.png"
"$server_bin" --config "$work/promo.conf" --banner "$work/banner.png" --port 0 > "$work/out" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
base=
for _ in $(seq 100); do
  base=$(sed -n 's/^promotion server at //p' "$work/out")
  [ -n "$base" ] && break
  sleep 0.05
done
[ -n "$base" ] || { echo "promoserver_load: the server did not start" >&2; exit 1; }
url="${base}getBannerURL.php?osid=1&aid=25"
run() {  # label, then wrk's extra arguments
  local label=$1
  shift
  wrk -t4 -c200 -d"${duration}s" --latency "$@" "$url" > "$work/wrk"
  awk -v label="$label" '
    /Requests\/sec/ { rps = $2 }
    $1 == "50%" { p50 = $2 }
    $1 == "99%" { p99 = $2 }
    /Socket errors/ { errors = $0 }
    END { printf "%-11s %10s req/s   p50 %8s   p99 %8s   %s\n", label, rps, p50, p99, errors }' "$work/wrk"
}
run keep-alive
run close -H "Connection: close"
