#!/usr/bin/env python3
"""Expected values for builtin_reference_test.cpp, worked out apart from the C++ code.

Run it and paste its output into the test. Where the program's rule is the textbook one this
script uses the textbook form (a fresh sum per window, statistics.pstdev, max() of the three
ranges), so the two agree to rounding only; the seeded and smoothed rules follow the
program's own description step by step.
"""
import statistics

CLOSES = [10, 11, 12, 11.5, 13, 14, 13.2, 12.8, 14.5, 15,
          14.2, 13.9, 15.3, 16, 15.1, 14.4, 13.7, 12.9, 13.5, 12.2]
OPENS = [9.8] + CLOSES[:-1]
HIGH_PAD = [0.3, 0.5, 0.2, 0.4, 0.6, 0.1, 0.3, 0.5, 0.2, 0.4,
            0.6, 0.1, 0.3, 0.5, 0.2, 0.4, 0.6, 0.1, 0.3, 0.5]
LOW_PAD = [0.4, 0.2, 0.6, 0.1, 0.3, 0.5, 0.2, 0.4, 0.6, 0.1,
           0.3, 0.5, 0.2, 0.4, 0.6, 0.1, 0.3, 0.5, 0.2, 0.4]
HIGHS = [max(o, c) + p for o, c, p in zip(OPENS, CLOSES, HIGH_PAD)]
LOWS = [min(o, c) - p for o, c, p in zip(OPENS, CLOSES, LOW_PAD)]
VOLUMES = [100, 150, 120, 90, 200, 180, 160, 140, 210, 190,
           170, 130, 220, 250, 160, 150, 140, 130, 120, 110]
N = len(CLOSES)


def sma(values, p):
    return [None if i < p - 1 else sum(values[i - p + 1:i + 1]) / p for i in range(len(values))]


def ema(values, p):
    out = [None] * len(values)
    if p < 1 or len(values) < p:
        return out
    e = sum(values[:p]) / p
    out[p - 1] = e
    alpha = 2 / (p + 1)
    for i in range(p, len(values)):
        e = (1 - alpha) * e + alpha * values[i]
        out[i] = e
    return out


def ema_optional(values, p):
    first = next((i for i, v in enumerate(values) if v is not None), None)
    if first is None:
        return [None] * len(values)
    tail = [float('nan') if v is None else v for v in values[first:]]
    return [None] * first + ema(tail, p)


def pstd(values, p):
    return [None if i < p - 1 else statistics.pstdev(values[i - p + 1:i + 1]) for i in range(len(values))]


def rsi(closes, p):
    out = [None] * len(closes)
    gains = losses = 0.0
    for i in range(1, p + 1):
        d = closes[i] - closes[i - 1]
        if d >= 0:
            gains += d
        else:
            losses += -d
    g, l = gains / p, losses / p

    def value(g, l):
        return 100.0 if l == 0 else 100 - 100 / (g / l + 1)
    out[p] = value(g, l)
    for i in range(p + 1, len(closes)):
        d = closes[i] - closes[i - 1]
        g = (g * (p - 1) + max(d, 0)) / p
        l = (l * (p - 1) + max(-d, 0)) / p
        out[i] = value(g, l)
    return out


def atr(highs, lows, closes, p):
    out = [None] * len(closes)
    tr = [highs[0] - lows[0]] + [max(highs[i] - lows[i], abs(highs[i] - closes[i - 1]), abs(lows[i] - closes[i - 1]))
                                 for i in range(1, len(closes))]
    a = sum(tr[1:p + 1]) / p
    out[p] = a
    for i in range(p + 1, len(closes)):
        a = (a * (p - 1) + tr[i]) / p
        out[i] = a
    return out


def supertrend(p, mult):
    ranges = atr(HIGHS, LOWS, CLOSES, p)
    up, down = [None] * N, [None] * N
    prev = None  # (upper, lower, was up)
    for i in range(N):
        if ranges[i] is None:
            continue
        mid = (HIGHS[i] + LOWS[i]) / 2
        upper, lower = mid + mult * ranges[i], mid - mult * ranges[i]
        if prev is None:
            is_up = mid <= CLOSES[i]
        else:
            prev_upper, prev_lower, prev_up = prev
            if not (CLOSES[i - 1] < prev_lower or prev_lower < lower):
                lower = prev_lower
            if not (prev_upper < CLOSES[i - 1] or upper < prev_upper):
                upper = prev_upper
            is_up = CLOSES[i] > prev_upper or (prev_up and CLOSES[i] >= prev_lower)
        if is_up:
            up[i] = lower
        else:
            down[i] = upper
        prev = (upper, lower, is_up)
    return up, down


def volume_profile(buckets, value_pct):
    lo, hi = min(LOWS), max(HIGHS)
    size = (hi - lo) / buckets
    hist = [0.0] * buckets
    for h, l, c, v in zip(HIGHS, LOWS, CLOSES, VOLUMES):
        index = min(max(int((((h + l) + c) / 3 - lo) / size), 0), buckets - 1)
        hist[index] += v
    poc = hist.index(max(hist))
    target = sum(VOLUMES) * value_pct / 100
    acc, low, high = hist[poc], poc, poc
    while acc < target:
        below = hist[low - 1] if low > 0 else None
        above = hist[high + 1] if high < buckets - 1 else None
        if below is None and above is None:
            break
        if above is None or (below is not None and below > above):
            low -= 1
            acc += max(hist[low], 0)
        else:
            high += 1
            acc += max(hist[high], 0)
    return hist, lo, size, poc, low, high


def cpp(values):
    return '{' + ', '.join('std::nullopt' if v is None else repr(float(v)) for v in values) + '}'


def main():
    print('// candles')
    for name, column in (('opens', OPENS), ('highs', HIGHS), ('lows', LOWS), ('closes', CLOSES),
                         ('volumes', VOLUMES)):
        print(name, '{' + ', '.join(repr(float(v)) for v in column) + '}')
    print('sma5', cpp(sma(CLOSES, 5)))
    print('ema5', cpp(ema(CLOSES, 5)))
    mid, sd = sma(CLOSES, 5), pstd(CLOSES, 5)
    print('bb_upper', cpp([None if m is None else m + 2 * s for m, s in zip(mid, sd)]))
    print('bb_mid', cpp(mid))
    print('bb_lower', cpp([None if m is None else m - 2 * s for m, s in zip(mid, sd)]))
    print('rsi5', cpp(rsi(CLOSES, 5)))
    fast, slow = ema(CLOSES, 3), ema(CLOSES, 6)
    macd = [None if f is None or s is None else f - s for f, s in zip(fast, slow)]
    signal = ema_optional(macd, 4)
    print('macd', cpp(macd))
    print('signal', cpp(signal))
    print('hist', cpp([None if m is None or s is None else m - s for m, s in zip(macd, signal)]))
    up, down = supertrend(3, 2)
    print('st_up', cpp(up))
    print('st_down', cpp(down))
    hist, lo, size, poc, low, high = volume_profile(6, 70)
    print('vp_hist', cpp(hist), 'lo', repr(lo), 'size', repr(size), 'poc', poc, 'area', low, high)


if __name__ == '__main__':
    main()
