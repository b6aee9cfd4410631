#!/usr/bin/env bash
# Runs a benchmark as it is (no spoil) in a folder of its own: it must end with
# exit status 0, its check having found nothing wrong, and it must have said what
# its output is compared with (its ANCHOR line). A spoilt run that fails proves
# nothing when the plain run fails the same way.
# Usage: expect_plain_success.sh BENCHMARK [ARGUMENTS...]
set -u
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 2
env -u VGF_BENCH_SPOIL VGF_WORKING_FOLDER="$folder/work" VGF_BENCH_FOLDER="$folder/data" "$@" >"$folder/out.txt" 2>&1
status=$?
name=$(basename "$1")
if [ "$status" != 0 ]; then
  cat "$folder/out.txt"
  echo "$name run plain ended with status $status, not 0:" >&2
  grep -E "WRONG|ERROR OCCURRED|differ|instead of|failed: " "$folder/out.txt" | head -3 >&2
  exit 1
fi
# Status 0 with a check's complaint is a failure the exit status hides.
if grep -E -q "WRONG|ERROR OCCURRED" "$folder/out.txt"; then
  cat "$folder/out.txt"
  echo "$name run plain said its work was wrong yet ended with status 0" >&2
  exit 1
fi
if ! grep -q "^ANCHOR $name: " "$folder/out.txt"; then
  cat "$folder/out.txt"
  echo "$name printed no line \"ANCHOR $name: ...\" saying what its output is compared with" >&2
  exit 1
fi
echo "$name run plain passed its checks:"
grep "^GOAL" "$folder/out.txt" | head -5
exit 0
