// Linked into the program's own main to make "fennerwhisk-scripted-agent": the same program,
// its services' addresses taken from the environment before main runs, so it can be measured
// against the scripted market on loopback. The shipped program has no such switch.
#include "core/data/endpoints.h"

#include <QString>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

namespace {

// FENNERWHISK_SCRIPTED_HTTP: the base of every HTTP service; FENNERWHISK_SCRIPTED_STREAM: the
// mid-price stream. Social counters and the usage report stay off.
const bool pointed = [] {
    const char *http = std::getenv("FENNERWHISK_SCRIPTED_HTTP");
    const char *stream = std::getenv("FENNERWHISK_SCRIPTED_STREAM");
    if (!http || !stream) {
        std::fprintf(stderr,
                     "fennerwhisk-scripted-agent: set FENNERWHISK_SCRIPTED_HTTP and "
                     "FENNERWHISK_SCRIPTED_STREAM (scripts/measure-agent does)\n");
        std::exit(2);
    }
    Endpoints &endpoints = Endpoints::current();
    const QUrl base(QString::fromLocal8Bit(http));
    endpoints.exchange = base;
    endpoints.quoteService = base;
    endpoints.weather = base;
    endpoints.geocoding = base;
    endpoints.exchangeStream = QUrl(QString::fromLocal8Bit(stream));
    endpoints.countServer = QUrl();
    endpoints.usageReport = QUrl();
    return true;
}();

} // namespace
