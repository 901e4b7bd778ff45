#pragma once

#include <QDateTime>

#include <chrono>

// When something arrived, on both clocks: the wall time to show, the monotonic time to measure
// how long ago it was (the wall clock may have stepped since).
struct DataStamp
{
    QDateTime wall;
    std::chrono::milliseconds monotonic{0};

    bool operator==(const DataStamp &) const = default;
};
