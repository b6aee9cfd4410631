#!/usr/bin/python3
# Expected values of HeartRateVariabilityTest.cpp, computed with numpy/scipy from the
# definitions (moving-average detrending, 4 Hz sample-and-hold, 1600-point segments
# with a 10-point raised-cosine taper, |2/N FFT|^2, LF bins 16-60, HF bins 60-160).
# SDNN and the spectrum take the detrended intervals h .. n-h-1 only: the first and
# last h have no whole window and stay 0, which is no value.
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

def analyse(rr, h):
    rr = np.array(rr, dtype=np.float64)
    n = len(rr)
    d = np.array(detrend(list(rr), h))
    mean = np.float32(np.sum(rr.astype(np.float32), dtype=np.float32) / np.float32(n))
    steps = np.diff(rr)
    rmssd = math.sqrt(np.sum(steps ** 2) / (n - 1))
    nn50 = int(np.sum(np.abs(steps) > 50))
    inner = d[h:n - h]
    sdnn = np.std(inner, ddof=1) if len(inner) >= 2 else float('nan')
    held = hold(list(inner), mean)
    m = len(held)
    segs = m // 1600 if m >= 1600 else 1
    w = window()
    spec = np.zeros(800)
    for s in range(segs):
        x = np.zeros(1600)
        part = held[s * 1600:(s + 1) * 1600]
        x[:len(part)] = part
        X = np.fft.fft(w * x) * 2 / 1600
        spec += np.abs(X[:800]) ** 2
    spec /= segs
    # cross-check with scipy: the same segments and window through a periodogram
    if m >= 1600:
        f, p = signal.welch(held[:segs * 1600], fs=4.0, window=w, nperseg=1600, noverlap=0,
                            detrend=False, scaling='spectrum', return_onesided=False, average='mean')
        p = p[:800] * (np.sum(w) ** 2) * 4 / 1600 ** 2
        assert np.allclose(p, spec, rtol=1e-9, atol=1e-12), "welch disagrees"
    lf = spec[16:61].sum()
    hf = spec[60:161].sum()
    return dict(n=n, mean=float(mean), sdnn=sdnn, rmssd=rmssd, nn50=nn50, pnn50=nn50 * 100 / (n - 1),
                max=rr.max(), min=rr.min(), held=m, segs=segs, lf=lf, hf=hf, ratio=lf / hf,
                peak=int(np.argmax(spec)), spec=spec, d=d)

for n, h in ((20, 5), (1000, 5), (1100, 3), (12, 5)):
    r = analyse(series(n), h)
    print(f"n={n} h={h}: held={r['held']} segs={r['segs']} mean={r['mean']:.9g} sdnn={r['sdnn']:.9g} "
          f"rmssd={r['rmssd']:.9g} nn50={r['nn50']} pnn50={r['pnn50']:.9g} max={r['max']} min={r['min']} "
          f"lf={r['lf']:.9g} hf={r['hf']:.9g} ratio={r['ratio']:.9g} peak={r['peak']} "
          f"bin16={r['spec'][16]:.9g} bin39={r['spec'][39]:.9g} bin78={r['spec'][78]:.9g}")
    if n == 20:
        print("  d =", ", ".join(f"{x:.9g}" for x in r['d']))
