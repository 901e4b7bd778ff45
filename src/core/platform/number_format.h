#pragma once

#include <QString>

#include <cstdint>

// Locale-free number to text. Everything the program writes for people or files goes
// through here, never through printf or QString::arg on a double, so that a German
// desktop still gets "2.5" and not "2,5".
namespace NumberFormat {

// The shortest text that reads back as the same double, laid out the way the platform
// describes a real number: always with a fraction part ("51.0", "-0.0"), decimal notation
// from 0.0001 up to 2^53, exponent notation outside ("1e-05", "1.5e+16"); "nan", "inf", "-inf".
QString describe(double value);

// Shortest round-trip digits without the forced fraction ("51", "0.25", "1e-05").
QString shortest(double value);

// Fixed notation with exactly `decimals` digits after the point (rounded half to even as
// the C library does); non-finite values give "nan", "inf" or "-inf".
QString fixed(double value, int decimals);

QString integer(std::int64_t value);

} // namespace NumberFormat
