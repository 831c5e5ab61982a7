#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures the program against its floor, a bare Qt Widgets window with a 100 ms timer, both
# MinSizeRel builds of this tree as in the package, under one Xvfb with openbox: CPU time and
# wake-ups (voluntary context switches of all threads) over 60 s of idle counting, resident memory after settling,
# and the time from process start until the window is mapped (median of several starts). Beside
# them a copy of the program with bench/refresh_probe preloaded gives the lag of each refresh
# behind the clock's second. Then the time from SIGTERM until the process has ended while each of
# the three start-up message boxes waits (first start, read failure, file error), and the
# counter benchmark with its tick ratios. First of all the start-up table: instructions from exec
# to the map request and to the first frame (callgrind, which a busy machine does not disturb),
# resident and private dirty memory 10 s after the map with the mappings that differ, and the
# time from exec to the map and to the first frame (median of interleaved starts); bench/map_probe,
# preloaded into both programs, marks the two moments the same way in each.
# Usage: scripts/bench.sh            (ZUMBRELO_BENCH_SECONDS, ZUMBRELO_BENCH_STARTS to change;
#                                      ZUMBRELO_HARDEN=OFF measures an unhardened build)
#        scripts/bench.sh --startup    only the start-up table (ZUMBRELO_BENCH_STARTS, default 11)
#        scripts/bench.sh --callgrind  instruction profiles of start-up and of 20 s idle instead
#        scripts/bench.sh --endings    only the endings at the start-up boxes
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
seconds=${ZUMBRELO_BENCH_SECONDS:-60}
starts=${ZUMBRELO_BENCH_STARTS:-5}
jobs=${ZUMBRELO_JOBS:-8}
harden=${ZUMBRELO_HARDEN:-ON}
build=build-bench
# The unhardened build in a tree of its own, so switching back and forth rebuilds nothing.
[ "$harden" = ON ] || build=build-bench-unhardened

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=MinSizeRel -DZUMBRELO_UI=ON -DZUMBRELO_BENCH=ON \
  -DZUMBRELO_SANITIZE=OFF -DZUMBRELO_FUZZ=OFF -DZUMBRELO_HARDEN="$harden" >/dev/null
cmake --build "$build" -j"$jobs" --target Zumbrelo minimal_window refresh_probe map_probe \
  counter_bench >/dev/null

tmp=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# Waits for a command to succeed, polling, for at most $1 seconds.
poll() {
  local limit=$1
  shift
  local deadline=$((SECONDS + limit))
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}

# One X server and one window manager for everything below.
display=
for n in $(seq 91 140); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=:$n; break; fi
done
[ -n "$display" ] || { echo "no free X display" >&2; exit 1; }
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display QT_QPA_PLATFORM=xcb LANG=C.UTF-8 LC_ALL=C.UTF-8
poll 20 xdpyinfo || { echo "Xvfb did not start" >&2; exit 1; }
openbox >"$tmp/openbox.log" 2>&1 &
pids+=($!)
poll 20 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
  { echo "openbox did not start" >&2; exit 1; }

# The program from a folder of its own, counting from a start ten and a half days ago.
mkdir -p "$tmp/app"
cp "$build/Zumbrelo" "$tmp/app/Zumbrelo"
# Written back before it runs: pages of a file not yet on disk count as the process's private dirty.
sync "$tmp/app/Zumbrelo"
start=$(awk -v t="$(date +%s)" 'BEGIN { printf "%.10f", (t - 10.5 * 86400) / 86400 + 25569 }')
# No panel icon: the bare window has none either.
printf '[MainWindow]\r\nX=40\r\nY=40\r\nW=346\r\nH=110\r\n\r\n[Prof]\r\nStart=%s\r\nCigsPerDay=20\r\nYensPerBox=280\r\n\r\n[Visual]\r\nShowInPanel=0\r\n\r\n' \
  "$start" >"$tmp/app/Zumbrelo.ini"
cp "$tmp/app/Zumbrelo.ini" "$tmp/ini.orig"
minimal=$build/bench/minimal_window
# The probed copy runs from a folder of its own, so the two copies do not share a settings file.
mkdir -p "$tmp/probed"
cp "$build/Zumbrelo" "$tmp/probed/Zumbrelo"
cp "$tmp/ini.orig" "$tmp/probed/Zumbrelo.ini"
probe=$PWD/$build/bench/librefresh_probe.so
map_probe=$PWD/$build/bench/libmap_probe.so

# Starts the command after $1 (a name) in the background; sets started_pid and started_ms
# (from the start until its window is viewable).
start_mapped() {
  local name=$1
  shift
  cp "$tmp/ini.orig" "$tmp/app/Zumbrelo.ini"
  local t0 t1
  t0=$(date +%s%N)
  "$@" >"$tmp/$name.log" 2>&1 &
  started_pid=$!
  pids+=("$started_pid")
  local deadline=$((SECONDS + 30))
  until xdotool search --onlyvisible --pid "$started_pid" >/dev/null 2>&1; do
    if [ $SECONDS -ge $deadline ] || ! kill -0 "$started_pid" 2>/dev/null; then
      echo "$name never mapped its window" >&2
      cat "$tmp/$name.log" >&2
      exit 1
    fi
    sleep 0.002
  done
  t1=$(date +%s%N)
  started_ms=$(((t1 - t0) / 1000000))
}

stop() {
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
# Voluntary context switches of all threads: each is one wake-up from a wait.
wakeups() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches:/ { s += $2 } END { print s + 0 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }

# The endings at the start-up boxes: for each box, ZUMBRELO_BENCH_STARTS runs from a folder of
# their own; each waits until the box is mapped and has settled in its loop, then the time from
# SIGTERM until the process is reaped (ms). A run that ends otherwise than with status 0 fails.
box_endings() {
  local box run pid t0 t1 status dialog w
  for box in first-start read-failure file-error; do
    : >"$tmp/ending.$box"
    for run in $(seq "$starts"); do
      local dir=$tmp/box-$box-$run
      mkdir -p "$dir"
      cp "$build/Zumbrelo" "$dir/Zumbrelo"
      case $box in
        read-failure)
          printf '[MainWindow]\r\nX=40\r\nY=40\r\nW=346\r\nH=110\r\n\r\n[Prof]\r\nStart=1E400\r\nCigsPerDay=20\r\nYensPerBox=280\r\n\r\n' \
            >"$dir/Zumbrelo.ini" ;;
        file-error) mkdir "$dir/Zumbrelo.ini" ;;
      esac
      (cd "$dir" && exec ./Zumbrelo) >"$tmp/box-$box.log" 2>&1 &
      pid=$!
      pids+=("$pid")
      # The box: a mapped dialog-type window of the process.
      dialog=
      local deadline=$((SECONDS + 30))
      until [ -n "$dialog" ]; do
        for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
          xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG &&
            dialog=$w
        done
        if [ -z "$dialog" ] && { [ $SECONDS -ge $deadline ] || ! kill -0 "$pid" 2>/dev/null; }; then
          echo "the $box box never showed" >&2
          cat "$tmp/box-$box.log" >&2
          exit 1
        fi
        [ -n "$dialog" ] || sleep 0.02
      done
      sleep 0.5
      t0=$(date +%s%N)
      kill -TERM "$pid"
      status=0
      wait "$pid" || status=$?
      t1=$(date +%s%N)
      if [ "$status" -ne 0 ]; then
        echo "SIGTERM at the $box box: exit status $status" >&2
        cat "$tmp/box-$box.log" >&2
        exit 1
      fi
      echo $(((t1 - t0) / 1000000)) >>"$tmp/ending.$box"
    done
  done
  echo
  echo "SIGTERM at a start-up message box until the process has ended (ms; aim: well under 2000)"
  for box in first-start read-failure file-error; do
    printf '  %-14s median %5s  max %5s  samples: %s\n' "$box" "$(median <"$tmp/ending.$box")" \
      "$(sort -n "$tmp/ending.$box" | tail -n 1)" "$(tr '\n' ' ' <"$tmp/ending.$box")"
  done
}

# The start-up table: the program against the bare window, both with bench/map_probe preloaded
# and both sending their pixels over the socket (the program's own choice, QT_XCB_NO_MITSHM).
startup_table() {
  local n run i out
  # The bare window with its Japanese label and edit in the program's two faces: the same kind
  # of program, so that the faces' cost is on both sides.
  local -A cmd=([program]="$tmp/app/Zumbrelo" [minimal]="$minimal --text")
  local -A ir_map ir_frame
  command -v valgrind >/dev/null || { echo "the start-up table needs valgrind" >&2; exit 1; }
  # Instructions: one warm-up run each (font caches), then the counted one.
  for n in program minimal program minimal; do
    out=$tmp/cg.$n
    rm -f "$out".*
    cp "$tmp/ini.orig" "$tmp/app/Zumbrelo.ini"
    # shellcheck disable=SC2086
    QT_XCB_NO_MITSHM=1 LD_PRELOAD=$map_probe valgrind --tool=callgrind --callgrind-out-file="$out" \
      ${cmd[$n]} >"$tmp/cg-$n.log" 2>&1 &
    i=$!
    pids+=("$i")
    poll 180 test -s "$out.2" || { echo "$n under callgrind never showed a frame" >&2; cat "$tmp/cg-$n.log" >&2; exit 1; }
    stop "$i"
    ir_map[$n]=$(awk '/^(summary|totals):/ { print $2; exit }' "$out.1")
    ir_frame[$n]=$(awk -v m="${ir_map[$n]}" '/^(summary|totals):/ { print $2 + m; exit }' "$out.2")
    cp "$out.1" "$build/callgrind.$n.map"
    cp "$out.2" "$build/callgrind.$n.frame"
  done
  # Times: interleaved starts, each from exec until the probe saw the map and the first frame.
  local -A tmap tframe
  for n in program minimal; do : >"$tmp/tmap.$n"; : >"$tmp/tframe.$n"; done
  for run in $(seq 0 "$starts"); do
    for n in program minimal; do
      cp "$tmp/ini.orig" "$tmp/app/Zumbrelo.ini"
      rm -f "$tmp/maplog"
      local t0=$EPOCHREALTIME
      # shellcheck disable=SC2086
      QT_XCB_NO_MITSHM=1 ZUMBRELO_MAP_LOG=$tmp/maplog LD_PRELOAD=$map_probe ${cmd[$n]} \
        >"$tmp/t-$n.log" 2>&1 &
      i=$!
      pids+=("$i")
      poll 30 grep -q '^frame' "$tmp/maplog" || { echo "$n showed no frame" >&2; cat "$tmp/t-$n.log" >&2; exit 1; }
      stop "$i"
      # The first start of each is the warm-up.
      [ "$run" -gt 0 ] || continue
      awk -v t0="$t0" '$1 == "map" { printf "%.1f\n", ($2 - t0) * 1000 }' "$tmp/maplog" >>"$tmp/tmap.$n"
      awk -v t0="$t0" '$1 == "frame" { printf "%.1f\n", ($2 - t0) * 1000 }' "$tmp/maplog" >>"$tmp/tframe.$n"
    done
  done
  for n in program minimal; do
    tmap[$n]=$(median <"$tmp/tmap.$n")
    tframe[$n]=$(median <"$tmp/tframe.$n")
  done
  # Memory: both side by side, 10 s after their first frame.
  local -A mpid rss dirty
  for n in program minimal; do
    cp "$tmp/ini.orig" "$tmp/app/Zumbrelo.ini"
    rm -f "$tmp/maplog.$n"
    # shellcheck disable=SC2086
    QT_XCB_NO_MITSHM=1 ZUMBRELO_MAP_LOG=$tmp/maplog.$n LD_PRELOAD=$map_probe ${cmd[$n]} \
      >"$tmp/m-$n.log" 2>&1 &
    mpid[$n]=$!
    pids+=("${mpid[$n]}")
    poll 30 grep -q '^frame' "$tmp/maplog.$n" || { echo "$n showed no frame" >&2; exit 1; }
  done
  sleep 10
  for n in program minimal; do
    rss[$n]=$(awk '/^Rss:/ { print $2 }' "/proc/${mpid[$n]}/smaps_rollup")
    dirty[$n]=$(awk '/^Private_Dirty:/ { print $2 }' "/proc/${mpid[$n]}/smaps_rollup")
    # Per mapping (file, [heap], [stack], anonymous): resident and private dirty KiB.
    awk '/^[0-9a-f]+-[0-9a-f]+ / { name = ($6 == "") ? "[anonymous]" : $6; next }
         /^Rss:/ { r[name] += $2 } /^Private_Dirty:/ { d[name] += $2 }
         END { for (k in r) print k, r[k], d[k] }' "/proc/${mpid[$n]}/smaps" | sort >"$tmp/maps.$n"
  done
  for n in program minimal; do stop "${mpid[$n]}"; done

  echo
  echo "Start-up against the bare Qt window with its label and edit (both with the map probe, pixels over the socket)"
  local r='  %-40s %12s %12s %7s %6s\n'
  # shellcheck disable=SC2059
  printf "$r" "" program minimal ratio aim
  mrow() { printf "$r" "$1" "$2" "$3" "$(ratio "$2" "$3")" "$4"; }
  mrow "instructions, exec to map request (M)" "$(awk -v v="${ir_map[program]}" 'BEGIN { printf "%.1f", v / 1e6 }')" \
    "$(awk -v v="${ir_map[minimal]}" 'BEGIN { printf "%.1f", v / 1e6 }')" ""
  mrow "instructions, exec to first frame (M)" "$(awk -v v="${ir_frame[program]}" 'BEGIN { printf "%.1f", v / 1e6 }')" \
    "$(awk -v v="${ir_frame[minimal]}" 'BEGIN { printf "%.1f", v / 1e6 }')" "<=1.15"
  mrow "exec to map request, median (ms)" "${tmap[program]}" "${tmap[minimal]}" ""
  mrow "exec to first frame, median (ms)" "${tframe[program]}" "${tframe[minimal]}" "<=1.1"
  mrow "resident after 10 s (KiB)" "${rss[program]}" "${rss[minimal]}" "<=1.08"
  mrow "private dirty after 10 s (KiB)" "${dirty[program]}" "${dirty[minimal]}" "<=1.2"
  for n in program minimal; do
    echo "  exec to first frame, $n (ms, $starts starts): $(tr '\n' ' ' <"$tmp/tframe.$n")"
  done
  echo "  mappings that differ by 16 KiB or more (KiB: resident program/minimal, private dirty program/minimal):"
  join -a1 -a2 -e0 -o0,1.2,2.2,1.3,2.3 "$tmp/maps.program" "$tmp/maps.minimal" |
    awk '{ dr = $2 - $3; dd = $4 - $5
           if (dr >= 16 || dr <= -16 || dd >= 16 || dd <= -16)
             printf "%d|    %+7d %+7d  %-60s %6d/%-6d %5d/%-5d\n", dr + dd, dr, dd, $1, $2, $3, $4, $5 }' |
    sort -t'|' -k1,1nr | cut -d'|' -f2-
  echo "  callgrind profiles: $build/callgrind.{program,minimal}.{map,frame}"
}

if [ "${1:-}" = "--startup" ]; then
  starts=${ZUMBRELO_BENCH_STARTS:-11}
  startup_table
  exit 0
fi

if [ "${1:-}" = "--endings" ]; then
  box_endings
  exit 0
fi

# Instruction counts (repeatable, unlike times): start-up until mapped plus 3 s, then 20 s of
# idle counting, for the program and for the bare window with text; profiles stay in build-bench.
if [ "${1:-}" = "--callgrind" ]; then
  command -v valgrind >/dev/null || { echo "--callgrind needs valgrind (apt-get install valgrind)" >&2; exit 1; }
  for n in program text; do
    [ $n = program ] && exe=("$tmp/app/Zumbrelo") || exe=("$minimal" --text)
    out=$PWD/$build/callgrind.$n
    rm -f "$out".*
    valgrind --tool=callgrind --callgrind-out-file="$out" "${exe[@]}" >"$tmp/$n.vg" 2>&1 &
    vg=$!
    pids+=("$vg")
    poll 120 xdotool search --onlyvisible --pid "$vg" || { cat "$tmp/$n.vg" >&2; exit 1; }
    sleep 3
    callgrind_control --dump=startup "$vg" >/dev/null
    sleep 20
    callgrind_control --dump=idle "$vg" >/dev/null
    stop "$vg"
    for part in 1 2; do
      echo "== $n, $([ $part = 1 ] && echo start-up || echo '20 s idle'): $out.$part"
      callgrind_annotate --inclusive=yes "$out.$part" 2>/dev/null |
        grep -E 'PROGRAM TOTALS|zumbrelo::|FcInit |populateFontDatabase|fallbacksForFamily|QFontDatabasePrivate::load\(|paintEvent|setText' |
        head -n 25 | cut -c1-160
    done
  done
  exit 0
fi

startup_table

# The three contenders: the program, the bare window, and the bare window with Japanese text
# in the program's two faces (for attribution only; the aims are against the bare window).
names=(program minimal text)
declare -A cmd=([program]="$tmp/app/Zumbrelo" [minimal]="$minimal" [text]="$minimal --text")

# Start-up: one warm-up start each (caches, fonts), then alternating timed starts.
for n in "${names[@]}"; do
  # shellcheck disable=SC2086
  start_mapped "$n" ${cmd[$n]}
  stop "$started_pid"
  : >"$tmp/start.$n"
done
for _ in $(seq "$starts"); do
  for n in "${names[@]}"; do
    # shellcheck disable=SC2086
    start_mapped "$n" ${cmd[$n]}
    echo "$started_ms" >>"$tmp/start.$n"
    stop "$started_pid"
  done
done

# Side by side: all three counting idle for $seconds after settling.
declare -A pid c0 c1 w0 w1 rss cpu wps startms
for n in "${names[@]}"; do
  # shellcheck disable=SC2086
  start_mapped "$n" ${cmd[$n]}
  pid[$n]=$started_pid
done
# The probed copy (not counted above: the probe writes a line at each refresh).
ZUMBRELO_PROBE_LOG=$tmp/probe.log LD_PRELOAD=$probe "$tmp/probed/Zumbrelo" >"$tmp/probed.log" 2>&1 &
probed=$!
pids+=("$probed")
sleep 5
for n in "${names[@]}"; do c0[$n]=$(cpu_ticks "${pid[$n]}"); w0[$n]=$(wakeups "${pid[$n]}"); done
lag_from=$(date +%s)
sleep "$seconds"
hz=$(getconf CLK_TCK)
for n in "${names[@]}"; do
  c1[$n]=$(cpu_ticks "${pid[$n]}")
  w1[$n]=$(wakeups "${pid[$n]}")
  wps[$n]=$(awk -v a="${w0[$n]}" -v b="${w1[$n]}" -v s="$seconds" 'BEGIN { printf "%.2f", (b - a) / s }')
  rss[$n]=$(rss_kb "${pid[$n]}")
  cpu[$n]=$(awk -v a="${c0[$n]}" -v b="${c1[$n]}" -v hz="$hz" 'BEGIN { printf "%.2f", (b - a) / hz }')
  startms[$n]=$(median <"$tmp/start.$n")
done
title=$(xdotool getwindowname "$(xdotool search --onlyvisible --pid "${pid[program]}" | head -n 1)")
for n in "${names[@]}"; do stop "${pid[$n]}"; done
stop "$probed"
# Lag of each refresh behind the second it shows (the start lies on a whole second): the last
# 60 refreshes of the measured span, in milliseconds.
awk -v from="$lag_from" '$1 >= from { split($1, t, "."); print substr(t[2], 1, 6) / 1000 }' \
  "$tmp/probe.log" 2>/dev/null | tail -n 60 >"$tmp/lags"
lag_n=$(wc -l <"$tmp/lags")
lag_median=$(median <"$tmp/lags")
lag_max=$(sort -n "$tmp/lags" | tail -n 1)

echo
echo "Whole program against the bare Qt window, hardening $harden (program's title: $title)"
row() { printf '  %-26s %10s %10s %8s %7s %12s %8s\n' "$@"; }
row "" program minimal ratio aim "minimal+text" ratio
row "wake-ups a second" "${wps[program]}" "${wps[minimal]}" \
  "$(ratio "${wps[program]}" "${wps[minimal]}")" "<=1.5/s" "${wps[text]}" "$(ratio "${wps[program]}" "${wps[text]}")"
row "CPU over ${seconds} s (s)" "${cpu[program]}" "${cpu[minimal]}" \
  "$(ratio "${cpu[program]}" "${cpu[minimal]}")" "<=1.2" "${cpu[text]}" "$(ratio "${cpu[program]}" "${cpu[text]}")"
row "RSS after settling (KiB)" "${rss[program]}" "${rss[minimal]}" \
  "$(ratio "${rss[program]}" "${rss[minimal]}")" "<=1.15" "${rss[text]}" "$(ratio "${rss[program]}" "${rss[text]}")"
row "start until mapped (ms)" "${startms[program]}" "${startms[minimal]}" \
  "$(ratio "${startms[program]}" "${startms[minimal]}")" "<=1.2" "${startms[text]}" "$(ratio "${startms[program]}" "${startms[text]}")"
for n in "${names[@]}"; do echo "  start-up samples, $n (ms): $(tr '\n' ' ' <"$tmp/start.$n")"; done
echo "  refresh lag behind the clock's second over $lag_n refreshes: median ${lag_median:-n/a} ms, max ${lag_max:-n/a} ms (aim: median < 5 ms)"

box_endings

# The counter benchmark: tick costs against a bare clock read.
"$build/bench/counter_bench" --benchmark_format=json --benchmark_min_time=0.5 \
  >"$tmp/counter.json" 2>/dev/null
ns() {
  python3 -c 'import json, sys
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b["name"] == sys.argv[2]: print(round(b["cpu_time"], 1))' "$tmp/counter.json" "$1"
}
clock=$(ns BM_ClockRead); bare=$(ns BM_ClockReadBare); tz=$(ns BM_TzSet)
gated=$(ns BM_TickGated); refresh=$(ns BM_TickRefresh)
echo
echo "Counter tick (CPU ns per call): bare clock read $bare, clock read following the zone $clock" \
  "(tzset() alone $tz), non-refreshing tick $gated, refreshing tick $refresh"
echo "  clock read following the zone / bare clock read: $(ratio "$clock" "$bare")"
echo "  non-refreshing tick / bare clock read: $(ratio "$gated" "$bare")  (aim <= 3)"
echo "  refreshing tick / bare clock read:     $(ratio "$refresh" "$bare")  (refresh aim < 20000 ns)"
