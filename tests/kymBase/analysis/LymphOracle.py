#!/usr/bin/env python3
"""Independent reference for the lymph contraction tests: the synthetic vessel
signal, its derivative, smoothing, cycle finding and per-cycle values computed
straight from the written rules in plain Python (doubles, with float32 rounding
of stored samples via struct). Prints C++ initialisers for LymphContractionsTest."""
import math, struct

def f32(v):
    return struct.unpack('f', struct.pack('f', v))[0]

def signal(n, period=200, rise=20, tau=40.0, amp=2.0, first_rise=30):
    e0 = math.exp(-(period - rise) / tau)
    out = []
    for t in range(n):
        p = (t - first_rise) % period
        if p < rise:
            g = e0 + (1 - e0) * (1 - math.cos(math.pi * p / rise)) / 2
        else:
            g = math.exp(-(p - rise) / tau)
        out.append(f32(1.0 + amp * g))
    return out

def derivative(x, R, h):
    n = len(x)
    X = lambda i: x[i] if i >= 0 else 0.0
    S = lambda i: X(i) + X(i - 1) + X(i - 2)
    raw = [0.0 if i < 10 else f32((S(i) - S(i - 3)) * f32(R / 9)) for i in range(n)]
    h = max(0, min(h, (n - 1) // 2))
    sm = list(raw)
    mx = mn = 0.0
    for k in range(h, n - h):
        sm[k] = sum(raw[k - h:k + h + 1]) / (2 * h + 1)
        mx = max(mx, sm[k]); mn = min(mn, sm[k])
    return raw, sm, mx, mn

def find_cycles(X, S, n, b, c, start, end, spacing=0):
    up, lo = max(b, c), min(b, c)
    if end < 0 or end > n + start:
        end = n + start
    limit = min(end, len(X))
    spacing = max(spacing, 5)
    peaks = []
    # The stretch is inside a cycle when the last crossing before it rose to the upper
    # threshold (or it starts at or above it); then the first window opens at start,
    # otherwise at the first rise.
    inside = S[start] >= up if start < limit else False
    if not inside:
        for k in range(min(start, limit) - 1, -1, -1):
            if S[k] >= up:
                inside = True; break
            if S[k] < lo:
                break
    i = start
    if not inside:
        while i < limit and S[i] < up:
            i += 1
    scan = i
    barrier = start  # then each mark plus the spacing
    while i < limit:
        while i < limit and S[i] >= lo:
            i += 1
        stop = min(i, len(X) - 1)
        best = scan
        for k in range(scan, stop + 1):
            if X[k] > X[best]:
                best = k
        if best > barrier and i > barrier and best > start and best < limit:
            peaks.append(best); barrier = best + spacing
        while i < limit and S[i] < up:
            i += 1
        scan = i
    return peaks

def cycle(X, D, R, base_s, P0, P, P1):
    v = [0.0] * 19
    if P1 - P0 <= 1 or len(X) < P1:
        return v
    v[15] = P
    m, vi = X[P], P
    for k in range(P0, P):
        if X[k] < m:
            m, vi = X[k], k
    V = (X[P] - m) / 10
    u = P
    while u - 1 > vi and X[u - 1] - m > V:
        u -= 1
    ED = next((k for k in range(u - 2, vi, -1) if D[k] < 0), vi)
    t = P1
    while t - 1 > P and X[t - 1] - m > V:
        t -= 1
    end = next((k for k in range(t - 2, P, -1) if D[k] < 0), P1)
    v[17], v[18] = ED, end
    v[2] = (end - ED) / R; v[1] = ED / R; v[3] = 60 / v[2]
    v[4] = P - ED; v[5] = end - P; v[6] = v[2]
    span = range(ED, end)
    v[8] = max(D[k] for k in span); v[14] = min(k for k in span if D[k] == v[8])
    v[9] = min(D[k] for k in span); v[16] = min(k for k in span if D[k] == v[9])
    J = max(ED - int(R * base_s), 0)
    baseline = sum(X[J:ED + 1]) / (ED - J + 1)
    v[7] = X[P] - baseline; v[10] = v[7] * v[3]
    # trapezoid areas in units x seconds
    v[11] = (sum(X[ED:P]) + (X[P] - X[ED]) / 2) / R
    v[12] = (sum(X[P:end]) + (X[min(end, len(X) - 1)] - X[P]) / 2) / R
    return v

def analyse(x, R, h, sens, base_s, c1, c2):
    raw, sm, mx, mn = derivative(x, R, h)
    n = len(x)
    start = max(min(c1, c2), 0); end = max(c1, c2)
    if end < start:
        end = n
    peaks = find_cycles(x, sm, n, mx / sens, mn / sens, start, end)
    rows = [cycle(x, sm, R, base_s, peaks[i - 1] if i else 0, peaks[i], peaks[i + 1]) for i in range(len(peaks) - 1)]
    longest = max([int(r[18] - r[17]) for r in rows], default=0)
    return raw, sm, mx, mn, peaks, rows, int(1.2 * longest)

def sine_window(first=2610, n=1000, R=100.0, h=10, sens=2, base_s=10.0, c1=333, c2=666):
    """The lymph window on a 1 Hz sine shown from sample `first` for n samples: the
    thresholds from the smoothed derivative's extremes inside the selection."""
    x = [f32(math.sin(2 * math.pi * (first + i) / R)) for i in range(n)]
    raw, sm, _, _ = derivative(x, R, h)
    start, end = min(c1, c2), max(c1, c2)
    mx = max([0.0] + sm[start:end]); mn = min([0.0] + sm[start:end])
    peaks = find_cycles(x, sm, n, f32(mx / sens), f32(mn / sens), start, end)
    rows = [cycle(x, sm, R, base_s, peaks[i - 1] if i else 0, peaks[i], peaks[i + 1]) for i in range(len(peaks) - 1)]
    longest = max([int(r[18] - r[17]) for r in rows], default=0)
    return peaks, rows, int(1.2 * longest)

if __name__ == '__main__':
    for c2 in (666, 466):
        peaks, rows, L = sine_window(c1=313, c2=c2)
        print(f'// 1 Hz sine from sample 2610, cursors 313,{c2}: peaks {peaks} window {L}')
        for r in rows:
            print(' '.join(f'{r[i]:.3f}' for i in (1, 2, 3)), f'{r[4] / 100:.3f} {r[5] / 100:.3f}',
                  ' '.join(f'{r[i]:.3f}' for i in range(7, 13)), r[14:19])

    x = signal(1000)
    for (h, sens, c1, c2) in [(10, 2, -1, -1), (0, 2, -1, -1), (10, 4, 200, 700), (10, 2, 480, -1)]:
        raw, sm, mx, mn, peaks, rows, L = analyse(x, 100.0, h, sens, 0.2, c1, c2)
        print(f'// h={h} sensitivity={sens} cursors {c1},{c2}: max {mx:.6g} min {mn:.6g} window {L}')
        print('peaks', peaks)
        for r in rows:
            print('{' + ', '.join(f'{r[i]:.9g}' for i in range(19)) + '},')
        if len(rows) >= 2:
            P = (rows[-1][18] - rows[0][17]) / 100.0
            print('total', P, len(rows) * 60 / P)
