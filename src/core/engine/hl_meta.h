#pragma once

#include <QJsonObject>
#include <QStringList>

namespace MarketData {

// The market names of an exchange meta reply: the "name" text of every element of its
// "universe" array, in ascending code-point order. Elements without a text name are skipped;
// a reply whose "universe" is missing or is not an array of objects gives no names.
QStringList parseHLMeta(const QJsonObject &meta);

} // namespace MarketData
