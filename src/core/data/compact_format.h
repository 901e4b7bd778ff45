#pragma once

#include <QString>

// Short texts for counts, rates and sizes in a strip cell. A value whose rounded text would
// reach the next unit is written in that unit: 999,999 is "1M", never "1000K".
namespace CompactFormat {

// A count with K, M or B (powers of 1,000), up to three significant digits with trailing
// zeros dropped: 999, 1.23K, 12.3K, 100K, 1M, 1.25B. Negative or not finite: "0".
QString count(double value);

// Bytes per second in decimal units without "/s": 999B, 1K, 2.5M, 1.0G. Below 1,000 the value
// is truncated, not rounded. Negative or not finite: "0B".
QString rate(double bytesPerSecond);

// Bytes in units of 1,024: 2K, 5M, 3.0G. Negative or not finite: "0K".
QString bytes(double value);

// A whole percentage, halves away from zero: 12.5 gives "13%". Not finite: "0%".
QString percent(double value);

} // namespace CompactFormat
