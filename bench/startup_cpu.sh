#!/bin/bash
# CPU time of the program from its start until its main window is on the screen,
# with no recorder plugged in and a fresh working folder: its own threads and its
# child processes (those it waited for and those still running), beside the wall
# time, on a virtual display of its own. Goal: under 1 s of CPU.
#
# The anchor, run in turn with the program under the same conditions: the least
# program on the same toolkit libraries that shows a frame (bench/startup_anchor.cpp).
#
#   bash bench/startup_cpu.sh [program] [display] [anchor]
#   (defaults build/test/Vellograf/Vellograf, :74, build/test/bench/startup_anchor)
#
# RUNS (default 5) runs of each; each line gives the CPU of the process and of its
# children and the wall time; the summary gives the medians, the program's CPU as a
# multiple of the anchor's, and the load average before and after. Fails (status 1)
# when a window was not shown.
set -u
program=${1:-build/test/Vellograf/Vellograf}
display=${2:-:74}
anchor=${3:-build/test/bench/startup_anchor}
runs=${RUNS:-5}
for p in "$program" "$anchor"; do
    if [ ! -x "$p" ]; then
        echo "no program $p (build it first)" >&2
        exit 2
    fi
done
# A display of our own unless one is already there. It does not reset when a run's
# program leaves: the next program, connecting during a reset, would be dropped
# and show no window.
if ! DISPLAY=$display xdotool getmouselocation >/dev/null 2>&1; then
    Xvfb "$display" -screen 0 1280x1024x24 -noreset >/dev/null 2>&1 &
    xvfb=$!
    trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null' EXIT
    for _ in $(seq 100); do
        DISPLAY=$display xdotool getmouselocation >/dev/null 2>&1 && break
        sleep 0.1
    done
fi
ticks=$(getconf CLK_TCK)
status=0
results=$(mktemp)
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

# Ticks of the live children of process $1 (their own and their reaped children's).
live_children_ticks() {
    cat /proc/[0-9]*/stat 2>/dev/null | sed 's/^[0-9]* (.*) //' |
        awk -v parent="$1" '$2 == parent { total += $12 + $13 + $14 + $15 } END { print total + 0 }'
}

# measure NAME PROGRAM TITLE RUN: one start until a visible window of the process has
# a title matching TITLE (a regular expression); appends "NAME cpu children wall".
measure() {
    local name=$1 exe=$2 title=$3 run=$4 root folder start pid shown tip wall utime stime cutime cstime live others
    # The working folder in a folder of its own: the program keeps its one-instance
    # lock beside its working folder, and another instance there (another user of
    # /tmp) would turn this start into an analysis-only one with a message box.
    root=$(mktemp -d)
    folder=$root/work
    mkdir "$folder"
    start=$(date +%s.%N)
    DISPLAY=$display VGF_WORKING_FOLDER=$folder "$exe" >/dev/null 2>&1 &
    pid=$!
    shown=""
    for _ in $(seq 600); do
        # The names are matched here: xdotool's own --name matching took any window
        # for " - Vellograf$" (the frame before its title, the tip of the day).
        if for w in $(DISPLAY=$display xdotool search --onlyvisible --pid "$pid" --name . 2>/dev/null); do
            DISPLAY=$display xdotool getwindowname "$w"
        done | grep -Eq "$title"; then
            shown=yes
            break
        fi
        # A fresh start shows the tip of the day first: closed as a user closes it.
        tip=$(DISPLAY=$display xdotool search --onlyvisible --pid "$pid" --name '^Tip of the Day$' 2>/dev/null | head -1)
        if [ -n "$tip" ]; then
            DISPLAY=$display xdotool windowfocus --sync "$tip" key Escape >/dev/null 2>&1 || true
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    wall=$(echo "$(date +%s.%N) - $start" | bc)
    if [ -z "$shown" ] || [ ! -r /proc/$pid/stat ]; then
        echo "$name run $run: no window was shown"
        status=1
    else
        # Fields 14..17 of the process's stat: user, system, children's user and system.
        read -r utime stime cutime cstime < <(sed 's/.*) //' /proc/$pid/stat | awk '{print $12, $13, $14, $15}')
        live=$(live_children_ticks "$pid")
        local cpu children
        cpu=$(echo "scale=3; ($utime + $stime) / $ticks" | bc)
        children=$(echo "scale=3; ($cutime + $cstime + $live) / $ticks" | bc)
        printf '%s run %d: cpu %.3f s, children %.3f s, wall %.3f s\n' "$name" "$run" "$cpu" "$children" "$wall"
        echo "$name $cpu $children $wall" >>"$results"
        # A start without hardware shows its window and nothing else but the tip
        # of the day, which a fresh start shows over it.
        others=$(for w in $(DISPLAY=$display xdotool search --onlyvisible --pid "$pid" --name . 2>/dev/null); do
            DISPLAY=$display xdotool getwindowname "$w"
        done | grep -Ev "$title" | grep -Ev '^Tip of the Day$' | sort -u | tr '\n' ';')
        if [ -n "$others" ]; then
            echo "$name run $run: other windows shown: $others"
            status=1
        fi
    fi
    kill "$pid" 2>/dev/null
    # A program that does not end on the signal (a modal window) is ended.
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    rm -rf "$root"
}

for run in $(seq "$runs"); do
    # The main frame's title ends in the program's name; a message box's does not.
    measure program "$program" ' - Vellograf$' "$run"
    measure anchor "$anchor" '^Vellograf start-up anchor$' "$run"
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
for name in program anchor; do
    cpu=$(awk -v n=$name '$1 == n { print $2 + $3 }' "$results" | median)
    wall=$(awk -v n=$name '$1 == n { print $4 }' "$results" | median)
    printf '%-8s median cpu (own + children) %.3f s, wall %.3f s\n' "$name" "${cpu:-0}" "${wall:-0}"
    eval "${name}_cpu=\${cpu:-0} ${name}_wall=\${wall:-0}"
done
if [ "$(echo "$anchor_cpu > 0" | bc)" = 1 ] && [ "$(echo "$anchor_wall > 0" | bc)" = 1 ]; then
    printf 'program / anchor: cpu %.2f, wall %.2f\n' "$(echo "scale=4; $program_cpu / $anchor_cpu" | bc)" \
        "$(echo "scale=4; $program_wall / $anchor_wall" | bc)"
fi
echo "load average before: $load_before, after: $load_after"
# The goal line of every benchmark (bench/OutputCheck.h): a run without a window met nothing.
if [ "$status" = 0 ] && [ "$(echo "$program_cpu < 1" | bc)" = 1 ]; then met=MET; else met="NOT MET"; fi
printf 'GOAL startup_cpu: program CPU s to its window %.4g < 1 %s\n' "$program_cpu" "$met"
rm -f "$results"
exit $status
