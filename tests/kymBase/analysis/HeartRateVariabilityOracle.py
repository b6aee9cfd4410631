#!/usr/bin/python3
# Expected values of HeartRateVariabilityTest.cpp, computed with numpy/scipy from the
# definitions (moving-average detrending, 4 Hz sample-and-hold, 1600-point segments
# with a 10-point raised-cosine taper, |2/N FFT|^2, LF bins 16-60, HF bins 60-160).
# SDNN and the spectrum take the detrended intervals h .. n-h-1 only: the first and
# last h have no whole window and stay 0, which is no value. A series split into runs
# (a seam, an excluded beat) is detrended run by run, its successive differences are
# those within runs, and only runs of two minutes and more enter the spectrum.
# Run: /usr/bin/python3 HeartRateVariabilityOracle.py
import math
import numpy as np
from scipy import signal

def series(n):
    # integer intervals: a slow (16-beat) and a fast (8-beat) modulation around 800 ms
    return [800 + round(25 * math.sin(2 * math.pi * j / 16)) + round(40 * math.sin(2 * math.pi * j / 8))
            for j in range(n)]

def detrend(rr, h):
    n = len(rr)
    d = [0.0] * n
    for j in range(h, n - h):
        s = 0.0
        for i in range(j - h, j + h + 1):
            s += rr[i]
        d[j] = rr[j] - s / (2 * h + 1)
    return d

def hold(d, mean):
    out = [np.float32(d[0])]
    c = 0
    for x in d:
        L = math.trunc(float(mean) + x)
        for _ in range(max(L, 0)):
            c += 1
            if c == 250:
                out.append(np.float32(x))
                c = 0
    return np.array(out, dtype=np.float64)

def window():
    w = np.ones(1600)
    for k in range(10):
        w[k] = (1 - math.cos(k * math.pi / 10)) / 2
        w[1599 - k] = w[k]
    return w

def analyse(rr, h, splits=()):
    """The series cut before each index of `splits` into runs: no difference, trend
    window or spectrum segment reaches from one run into the next, and only runs of
    at least 120 s of intervals enter the spectrum (none: no band powers)."""
    rr = np.array(rr, dtype=np.float64)
    n = len(rr)
    bounds = [0] + list(splits) + [n]
    runs = [rr[bounds[k]:bounds[k + 1]] for k in range(len(bounds) - 1)]
    d = np.concatenate([np.array(detrend(list(r), h)) for r in runs])
    mean = np.float32(np.sum(rr.astype(np.float32), dtype=np.float32) / np.float32(n))
    steps = np.concatenate([np.diff(r) for r in runs])
    rmssd = math.sqrt(np.sum(steps ** 2) / len(steps))
    nn50 = int(np.sum(np.abs(steps) > 50))
    inners = [np.array(detrend(list(r), h))[h:len(r) - h] if len(r) >= 2 * h + 1 else np.array([]) for r in runs]
    inner = np.concatenate(inners)
    sdnn = np.std(inner, ddof=1) if len(inner) >= 2 else float('nan')
    w = window()
    spec = np.zeros(800)
    segs = 0
    held_sizes = []
    for r, part in zip(runs, inners):
        if r.sum() < 120000 or len(part) == 0:
            continue
        held = hold(list(part), mean)
        m = len(held)
        held_sizes.append(m)
        count = m // 1600 if m >= 1600 else 1
        for s in range(count):
            x = np.zeros(1600)
            piece = held[s * 1600:(s + 1) * 1600]
            x[:len(piece)] = piece
            X = np.fft.fft(w * x) * 2 / 1600
            spec += np.abs(X[:800]) ** 2
        # cross-check with scipy: the same segments and window through a periodogram
        if m >= 1600:
            f, p = signal.welch(held[:count * 1600], fs=4.0, window=w, nperseg=1600, noverlap=0,
                                detrend=False, scaling='spectrum', return_onesided=False, average='mean')
            p = p[:800] * (np.sum(w) ** 2) * 4 / 1600 ** 2
            seg_spec = np.zeros(800)
            for s in range(count):
                X = np.fft.fft(w * held[s * 1600:(s + 1) * 1600]) * 2 / 1600
                seg_spec += np.abs(X[:800]) ** 2
            assert np.allclose(p, seg_spec / count, rtol=1e-9, atol=1e-12), "welch disagrees"
        segs += count
    if segs:
        spec /= segs
        lf = spec[16:61].sum()
        hf = spec[60:161].sum()
        ratio = lf / hf
    else:
        lf = hf = ratio = float('nan')
    return dict(n=n, mean=float(mean), sdnn=sdnn, rmssd=rmssd, nn50=nn50, pnn50=nn50 * 100 / len(steps),
                max=rr.max(), min=rr.min(), held=held_sizes, segs=segs, lf=lf, hf=hf, ratio=ratio,
                peak=int(np.argmax(spec)), spec=spec, d=d, longest=max(r.sum() for r in runs) / 1000)

for n, h, splits in ((20, 5, ()), (1000, 5, ()), (1100, 3, ()), (12, 5, ()), (160, 5, ()), (400, 5, (100,)),
                     (700, 4, (300,)), (30, 2, (10, 11, 20))):
    r = analyse(series(n), h, splits)
    print(f"n={n} h={h} splits={splits}: held={r['held']} segs={r['segs']} mean={r['mean']:.9g} "
          f"sdnn={r['sdnn']:.9g} rmssd={r['rmssd']:.9g} nn50={r['nn50']} pnn50={r['pnn50']:.9g} max={r['max']} "
          f"min={r['min']} longest={r['longest']:.9g} lf={r['lf']:.9g} hf={r['hf']:.9g} ratio={r['ratio']:.9g} "
          f"peak={r['peak']} bin16={r['spec'][16]:.9g} bin39={r['spec'][39]:.9g} bin78={r['spec'][78]:.9g}")
    if n == 20 or n == 30:
        print("  d =", ", ".join(f"{x:.9g}" for x in r['d']))

# The ECG window's HRV page (ECGSettingsSideTest.cpp) gets the 160 intervals as beat
# times: 0.5 s, then each time the last plus interval / 1000, and takes the intervals
# back as (t[i] - t[i-1]) x 1000 in doubles, a hair off the whole milliseconds, which
# moves some of the 4 Hz holds by a millisecond.
t = [0.5]
for x in series(160):
    t.append(t[-1] + x / 1000.0)
r = analyse([(t[i] - t[i - 1]) * 1000.0 for i in range(1, len(t))], 5)
print(f"window's 160: lf={r['lf']:.9g} hf={r['hf']:.9g} ratio={r['ratio']:.9g}")

# The demonstration file recorded in two blocks (ECGCalculationsDialogHRVTest.cpp):
# the first holds the file's samples 0 .. 7924, the second its samples from 8050 on
# (the playback went on half a second between the recordings), right after an R
# peak: across the seam the beats lie 1216 ms apart on the recording's axis. R peaks by scipy.signal.find_peaks
# on the file's ECG (above 0.6 mV, 60 samples apart), the intervals of each block a run
# of their own, h = 5.
import os, zipfile
demo = os.environ.get("VGF_DEMO_PLAYBACK")
if demo:
    from scipy.signal import find_peaks
    with zipfile.ZipFile(demo) as z:
        lines = z.read("playback.txt").decode().splitlines()
    rows = [l.split() for l in lines[lines.index("END_HEADER") + 1:] if l.strip()]
    ecg = np.array([float(r[0]) for r in rows])
    peaks, _ = find_peaks(ecg, height=0.6, distance=60)
    first = [p for p in peaks if p < 7925]
    second = [7925 + p - 8050 for p in peaks if p >= 8050]
    times = [p / 250.0 for p in first + second]
    rr = [(times[i] - times[i - 1]) * 1000.0 for i in range(1, len(times)) if i != len(first)]
    r = analyse(rr, 5, (len(first) - 1,))
    joined = analyse([(times[i] - times[i - 1]) * 1000.0 for i in range(1, len(times))], 5)
    print(f"demo in two blocks: beats {len(first)} + {len(second)}, intervals {len(rr)}: mean={r['mean']:.9g} "
          f"sdnn={r['sdnn']:.9g} rmssd={r['rmssd']:.9g} hrmin={60000 / r['max']:.9g} hrmax={60000 / r['min']:.9g} "
          f"max={r['max']:.9g} longest={r['longest']:.9g}; joined over the seam: mean={joined['mean']:.9g} "
          f"sdnn={joined['sdnn']:.9g} rmssd={joined['rmssd']:.9g} max={joined['max']:.9g}")
