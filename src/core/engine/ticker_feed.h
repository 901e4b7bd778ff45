#pragma once

#include "core/models/ticker_line.h"

#include <QList>

#include <functional>

class QObject;

// The engine's published lines as the views that follow them read them: two functions a view
// takes in its services, so that tests can hand it lines of their own.
namespace TickerFeed {

// The lines, hidden slots included, as last published.
using Lines = std::function<QList<TickerLine>()>;
// Calls `onPublish` after each publication of the lines, for as long as `context` lives.
using Watch = std::function<void(QObject *context, std::function<void()> onPublish)>;

// The program's engine.
QList<TickerLine> engineLines();
void watchEngine(QObject *context, std::function<void()> onPublish);

} // namespace TickerFeed
