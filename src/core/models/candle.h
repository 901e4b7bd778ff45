#pragma once

#include <QDateTime>
#include <QHashFunctions>

// One price bar: the instant it starts, open, high, low, close and volume (0 where the
// source gives none). Every chart of the program draws these.
struct Candle
{
    QDateTime t;
    double o = 0;
    double h = 0;
    double l = 0;
    double c = 0;
    double v = 0;

    QDateTime id() const { return t; }
    // A flat bar counts as up.
    bool isUp() const { return o <= c; }

    friend bool operator==(const Candle &, const Candle &) = default;
};

inline size_t qHash(const Candle &candle, size_t seed = 0)
{
    return qHashMulti(seed, candle.t, candle.o, candle.h, candle.l, candle.c, candle.v);
}
