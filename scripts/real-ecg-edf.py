#!/usr/bin/python3
"""Writes the real ECG that Debian's python3-scipy ships (scipy.misc.electrocardiogram:
five minutes of record 208 of the MIT-BIH arrhythmia database, lead MLII, 360
samples/s, in mV) as an EDF file, to try the program's ECG analysis on a real
recording:

    /usr/bin/python3 scripts/real-ecg-edf.py RATE OUT.edf [--inverted]

RATE other than 360 resamples the record with scipy.signal.resample_poly;
--inverted writes the lead with its electrodes swapped (every sample negated). One
signal "ECG" in mV, records of one second, digital range -32768..32767 over
-5..5 mV (a step of 0.15 uV).
"""
import sys
import warnings
from fractions import Fraction

warnings.filterwarnings("ignore")
import numpy as np
from scipy.signal import resample_poly
from scipy.misc import electrocardiogram  # Debian 12 keeps the record here, no download


def field(text, width):
    return text.ljust(width)[:width].encode("ascii")


def main():
    inverted = sys.argv[3:] == ["--inverted"]
    if len(sys.argv) != 3 and not inverted:
        sys.exit(__doc__)
    rate = int(sys.argv[1])
    if rate <= 0:
        sys.exit("the rate must be a positive whole number of samples per second")
    x = np.asarray(electrocardiogram(), dtype=float)
    if rate != 360:
        q = Fraction(rate, 360)
        x = resample_poly(x, q.numerator, q.denominator)
    if inverted:
        x = -x
    records = len(x) // rate
    x = x[: records * rate]
    low, high, dlow, dhigh = -5.0, 5.0, -32768, 32767
    digital = np.round((x - low) / (high - low) * (dhigh - dlow) + dlow).clip(dlow, dhigh).astype("<i2")
    header = b"".join([field("0", 8), field("X X X MIT-BIH_208", 80), field("Startdate 01-JAN-2026 X X X", 80),
                       field("01.01.26", 8), field("12.00.00", 8), field(str(512), 8), field("", 44),
                       field(str(records), 8), field("1", 8), field("1", 4)])
    header += b"".join([field("ECG", 16), field("MLII", 80), field("mV", 8), field("%g" % low, 8),
                        field("%g" % high, 8), field(str(dlow), 8), field(str(dhigh), 8), field("", 80),
                        field(str(rate), 8), field("", 32)])
    with open(sys.argv[2], "wb") as out:
        out.write(header + digital.tobytes())
    print("%s: %d s at %d samples/s" % (sys.argv[2], records, rate))


main()
