#!/usr/bin/env python3
"""Where the test minutes went: reads the XML reports the test processes of a
scripts/test run wrote (LABEL.shardN.xml in BUILD/Testing/reports, one per
process) and prints, per label (test program), its processes, tests and summed
test seconds, then the slowest test suites.

Usage: test_times.py FOLDER [SUITES]"""
import collections
import os
import re
import sys
import xml.etree.ElementTree as ElementTree


def main():
    folder = sys.argv[1]
    shown = int(sys.argv[2]) if len(sys.argv) > 2 else 12
    programs = collections.defaultdict(lambda: [0, 0, 0.0])
    suites = collections.defaultdict(lambda: [0, 0.0])
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".xml"):
            continue
        program = re.sub(r"\.shard\d+$", "", name[:-4])
        try:
            root = ElementTree.parse(os.path.join(folder, name)).getroot()
        except ElementTree.ParseError:
            # A process that ended mid-report (a crash, a time limit): its
            # failure is in the test log, its times are lost.
            continue
        cases = root.findall("./testsuite/testcase")
        # A test list (--gtest_list_tests) has no times.
        if not cases or all(case.get("time") is None for case in cases):
            continue
        entry = programs[program]
        entry[0] += 1
        for case in cases:
            seconds = float(case.get("time") or 0)
            entry[1] += 1
            entry[2] += seconds
            suite = suites[(program, case.get("classname", "").split("/")[0])]
            suite[0] += 1
            suite[1] += seconds
    if not programs:
        return
    print("== Test times (summed over the processes of each program):")
    for program, (processes, tests, seconds) in sorted(programs.items(), key=lambda item: -item[1][2]):
        print(f"   {program:8s} {processes:4d} processes {tests:5d} tests {seconds:9.1f} s")
    print(f"== The {shown} slowest test suites:")
    for (program, suite), (tests, seconds) in sorted(suites.items(), key=lambda item: -item[1][1])[:shown]:
        print(f"   {program:8s} {suite:44s} {tests:4d} tests {seconds:8.1f} s")


if __name__ == "__main__":
    main()
