#!/bin/bash
# CPU time of the program from its start until its main window is on the screen,
# with no recorder plugged in and a fresh working folder: its own threads and the
# child processes it waited for, beside the wall time, on a virtual display of its
# own. Goal: under 1 s of CPU.
#
#   bash bench/startup_cpu.sh [program] [display]   (default build/test/Vellograf/Vellograf :74)
#
# Several runs in a row; each line gives the CPU of the program and of its children.
set -u
program=${1:-build/test/Vellograf/Vellograf}
display=${2:-:74}
runs=${RUNS:-3}
# A display of our own unless one is already there.
if ! DISPLAY=$display xdotool getmouselocation >/dev/null 2>&1; then
    Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
    xvfb=$!
    trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null' EXIT
    for _ in $(seq 100); do
        DISPLAY=$display xdotool getmouselocation >/dev/null 2>&1 && break
        sleep 0.1
    done
fi
ticks=$(getconf CLK_TCK)
status=0
for run in $(seq "$runs"); do
    folder=$(mktemp -d)
    start=$(date +%s.%N)
    DISPLAY=$display VGF_WORKING_FOLDER=$folder "$program" >/dev/null 2>&1 &
    pid=$!
    shown=""
    for _ in $(seq 600); do
        if DISPLAY=$display xdotool search --onlyvisible --pid "$pid" --name Vellograf >/dev/null 2>&1; then
            shown=yes
            break
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    wall=$(echo "$(date +%s.%N) - $start" | bc)
    if [ -z "$shown" ] || [ ! -r /proc/$pid/stat ]; then
        echo "run $run: no window was shown"
        status=1
    else
        # Fields 14..17 of the process's stat: user, system, children's user and system.
        read -r utime stime cutime cstime < <(sed 's/.*) //' /proc/$pid/stat | awk '{print $12, $13, $14, $15}')
        echo "run $run: cpu $(echo "scale=3; ($utime + $stime) / $ticks" | bc) s, children $(echo "scale=3; ($cutime + $cstime) / $ticks" | bc) s, wall $(printf %.3f "$wall") s"
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    rm -rf "$folder"
done
exit $status
