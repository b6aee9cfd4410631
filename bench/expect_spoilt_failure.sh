#!/usr/bin/env bash
# Runs a benchmark with its output spoilt (VGF_BENCH_SPOIL=1) in a folder of its
# own: it must end with exit status 1, its check having found the spoilt value
# and said so, and it must have said what its output is compared with (its
# ANCHOR line).
# Usage: expect_spoilt_failure.sh BENCHMARK [ARGUMENTS...]
set -u
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 2
VGF_BENCH_SPOIL=1 VGF_WORKING_FOLDER="$folder/work" VGF_BENCH_FOLDER="$folder/data" "$@" >"$folder/out.txt" 2>&1
status=$?
if [ "$status" != 1 ]; then
  cat "$folder/out.txt"
  echo "$(basename "$1") with its output spoilt ended with status $status, not 1: its check did not bite" >&2
  exit 1
fi
# The failure must be the check's, which names what differs.
if ! grep -E -q "WRONG|ERROR OCCURRED|differ|instead of|failed: " "$folder/out.txt"; then
  cat "$folder/out.txt"
  echo "$(basename "$1") with its output spoilt failed without its check saying what differs" >&2
  exit 1
fi
# It says what its output is compared with, as every benchmark does.
if ! grep -q "^ANCHOR $(basename "$1"): " "$folder/out.txt"; then
  cat "$folder/out.txt"
  echo "$(basename "$1") printed no line \"ANCHOR $(basename "$1"): ...\" saying what its output is compared with" >&2
  exit 1
fi
echo "$(basename "$1") with its output spoilt failed, as it must:"
grep -E "WRONG|ERROR OCCURRED|differ|instead of|failed: " "$folder/out.txt" | head -3
exit 0
