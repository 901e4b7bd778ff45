#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// The merged headlines as the strips and the panel read them: parallel lists, index i of each
// describing headline i, newest first. Published as one value so that no reader ever sees
// lists of different lengths.
struct NewsSnapshot
{
    // Lane bits of a headline.
    static constexpr int laneA = 1;
    static constexpr int laneB = 2;

    QList<QString> headlines{};
    QList<bool> breakingMask{};
    QList<QString> urls{};
    QList<QString> sources{};
    QList<QDateTime> times{};
    QList<int> laneMask{};
    bool loading = true; // no headline has arrived yet

    qsizetype size() const { return headlines.size(); }

    friend bool operator==(const NewsSnapshot &, const NewsSnapshot &) = default;
};
