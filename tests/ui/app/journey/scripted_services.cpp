/*
 * Serves canned market, quote, weather, geocoding and news data from a local HTTP server and a
 * WebSocket stream, and redirects the program's endpoints there while the object lives. The
 * constructor fills the price tables, registers the routes, swaps the endpoints and starts the
 * beat that pushes mid prices. HTTP answers for prices and the pushed frames read the same tables
 * when they are produced, so a changed price shows up in both without registering anything again.
 * One fault setting is likewise checked at every request and every beat.
 */
#include "scripted_services.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

FakeHttpServer::Reply json(const QJsonDocument &document)
{
    return FakeHttpServer::Reply::json(document.toJson(QJsonDocument::Compact));
}

// Builds the whole feed as text. An item's ampersands are escaped because a bare one would make
// the XML malformed.
QByteArray rss(const QString &title, const QStringList &items)
{
    // Dated a few minutes apart, the newest a minute ago.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QByteArray body = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>" + title.toUtf8() + "</title>";
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Item 0 is 1 minute old, item 1 is 8 and item 2 is 15, so list order is also newest
        // first.
        const QDateTime at = now.addSecs(-60 * (1 + 7 * i));
        body += "<item><title>" + items[i].toUtf8().replace("&", "&amp;") + "</title><link>https://example.org/" +
            title.toUtf8().toLower().replace(' ', '-') + "/" + QByteArray::number(i) + "</link><pubDate>" +
            QLocale::c().toString(at, u"ddd, dd MMM yyyy HH:mm:ss"_s).toUtf8() + " GMT</pubDate></item>";
    }
    return body + "</channel></rss>";
}

} // namespace

// The endpoints are copied here, before the body overwrites them, so that the destructor can put
// them back.
ScriptedServices::ScriptedServices() : m_saved(Endpoints::current())
{
    // The default watchlist's markets, ETH and SOL to add, and the quote service's two symbols.
    m_coins = {
        {u"BTC"_s, {50'000, 60'000, 61'200}},
        {u"ETH"_s, {2'000, 2'500, 2'450}},
        {u"SOL"_s, {140, 150, 153}},
        {u"xyz:SP500"_s, {5'000, 5'100, 5'202}},
        {u"xyz:XYZ100"_s, {18'000, 18'200, 18'382}},
        {u"xyz:CL"_s, {70, 72, 71.28}},
        {u"xyz:NATGAS"_s, {3.1, 3.2, 3.264}},
        {u"xyz:NVDA"_s, {120, 125, 126.25}},
        {u"xyz:GOLD"_s, {2'300, 2'350, 2'373.5}},
    };
    // The day's change is measured from the middle number: ^VIX at 15.3 against 15.0 is up 2%, as
    // is BTC at 61,200 against 60,000.
    m_quotes = {{u"^VIX"_s, {14.8, 15.0, 15.3}}, {u"AAPL"_s, {187.25, 187.25, 189.5}}};

    route("/info", [this](const FakeHttpServer::Recorded &request) {
        return ScriptedExchange::info(request, m_coins, ScriptedExchange::Candles::EveryIntervalToTheEnd);
    });
    for (const QString &symbol : m_quotes.keys()) {
        // The symbol is percent-encoded as in a request's path: ^VIX is registered as %5EVIX. The
        // handler holds its own copy of the symbol, since the loop variable is gone by the time a
        // request comes.
        route("/v8/finance/chart/" + QUrl::toPercentEncoding(symbol),
              [this, symbol](const FakeHttpServer::Recorded &) { return chart(symbol); });
    }
    route("/v1/finance/search", [](const FakeHttpServer::Recorded &) {
        const QJsonObject eth{{u"symbol"_s, u"ETH-USD"_s},
                              {u"shortname"_s, u"Ethereum USD"_s},
                              {u"exchange"_s, u"CCC"_s},
                              {u"quoteType"_s, u"CRYPTOCURRENCY"_s}};
        return json(QJsonDocument(QJsonObject{{u"quotes"_s, QJsonArray{eth}}}));
    });
    route("/v1/forecast", [](const FakeHttpServer::Recorded &) {
        return FakeHttpServer::Reply::json(FakeHttpServer::fixture(u"data/weather/forecast.json"_s));
    });
    route("/v1/search", [](const FakeHttpServer::Recorded &request) {
        // Two places for a name that starts a word of theirs, none for anything else.
        QString name;
        for (const auto &[key, value] : request.queryItems()) {
            if (key == u"name")
                name = value;
        }
        // The typed name must be a prefix of the place, whatever its case: "Ath" matches, "Athens,
        // Greece" does not. A miss is answered without a "results" key rather than with an empty
        // list.
        if (name.isEmpty() || !u"athens"_s.startsWith(name.toLower()))
            return json(QJsonDocument(QJsonObject{{u"generationtime_ms"_s, 0.2}}));
        const QJsonObject greece{{u"id"_s, 264371},          {u"name"_s, u"Athens"_s},    {u"latitude"_s, 37.98376},
                                 {u"longitude"_s, 23.72784}, {u"country"_s, u"Greece"_s}, {u"admin1"_s, u"Attica"_s}};
        const QJsonObject georgia{
            {u"id"_s, 4180439},          {u"name"_s, u"Athens"_s},           {u"latitude"_s, 33.96095},
            {u"longitude"_s, -83.37794}, {u"country"_s, u"United States"_s}, {u"admin1"_s, u"Georgia"_s}};
        return json(QJsonDocument(QJsonObject{{u"results"_s, QJsonArray{greece, georgia}}}));
    });
    for (const QString &feed : {u"markets"_s, u"world"_s}) {
        // Rendered once, so the publication dates stay fixed and repeated fetches get identical
        // bytes.
        const QByteArray body = rss(feed == u"markets" ? u"Markets Daily"_s : u"World Wire"_s, headlines(feed));
        route("/feeds/" + feed.toLatin1() + ".xml", [body](const FakeHttpServer::Recorded &) {
            return FakeHttpServer::Reply::text(body, "application/rss+xml");
        });
    }

    Endpoints &endpoints = Endpoints::current();
    endpoints.exchange = http.url();
    endpoints.quoteService = http.url();
    endpoints.weather = http.url();
    endpoints.geocoding = http.url();
    endpoints.exchangeStream = stream.url();
    // Nothing here plays these two services, so their addresses are cleared instead of keeping the
    // saved ones.
    endpoints.countServer = QUrl();
    endpoints.usageReport = QUrl();

    m_beat.setInterval(500ms);
    // The stream is the connection's context object, so the slot cannot run once the stream is
    // destroyed. The first push comes one interval after the timer starts, and needs a running
    // event loop.
    QObject::connect(&m_beat, &QTimer::timeout, &stream, [this] { push(); });
    m_beat.start();
}

ScriptedServices::~ScriptedServices()
{
    Endpoints::current() = m_saved;
}

QStringList ScriptedServices::headlines(const QString &feed)
{
    if (feed == u"markets")
        return {u"Fed holds rates steady"_s, u"Chipmakers lead a broad rally"_s, u"Oil slips on supply worries"_s};
    return {u"Harbour reopens after storm"_s, u"Talks resume in Geneva"_s};
}

QString ScriptedServices::feedURL(const QString &name) const
{
    return http.url(u"/feeds/"_s + name + u".xml"_s).toString();
}

// Only the latest price moves; the previous close and the midnight price stay, so the day's change
// moves with it. The market must be in one of the tables: an unknown name would become a new quote
// entry that has no route.
void ScriptedServices::setLast(const QString &market, double price)
{
    (m_coins.contains(market) ? m_coins : m_quotes)[market].last = price;
}

// Refusal happens in the servers themselves, while garbage and stalls are produced in route() and
// push(). Any other value, None included, also lifts an earlier refusal.
void ScriptedServices::setFault(Fault fault)
{
    m_fault = fault;
    http.setRefusing(fault == Fault::Refused);
    stream.setRefusing(fault == Fault::Refused);
}

void ScriptedServices::route(const QByteArray &path, FakeHttpServer::Handler answer)
{
    http.serve(path, [this, answer = std::move(answer)](const FakeHttpServer::Recorded &request) {
        switch (m_fault) {
        case Fault::Garbage:
            // Sent with status 200 despite its text, so a client has to notice the bad body itself
            // and cannot rely on the status code.
            return FakeHttpServer::Reply::text("<html><body>502 Bad Gateway\x01\xff</body>", "text/html", 200);
        case Fault::Stall:
            // Longer than any client waits.
            return FakeHttpServer::Reply::json("{}").delayedBy(60s);
        case Fault::None:
        case Fault::Refused: // cut off before it gets here
            break;
        }
        return answer(request);
    });
}

void ScriptedServices::push()
{
    switch (m_fault) {
    case Fault::None:
        break;
    case Fault::Garbage:
        // The JSON breaks off inside an array, so it can't be parsed.
        stream.sendText(u"{\"channel\":\"allMids\",\"data\":{\"mids\":[1,2,"_s);
        // The length is given because the bytes contain a zero, at which the constructor would
        // otherwise stop after two.
        stream.sendBinary(QByteArray("\xff\xfe\x00garbage", 10));
        return;
    case Fault::Refused:
    case Fault::Stall:
        return;
    }
    // Each beat sends every coin, changed or not, so a client that reconnects after a fault has
    // the full set with the next frame. Prices travel as strings of up to ten significant digits.
    QJsonObject mids;
    for (auto it = m_coins.cbegin(); it != m_coins.cend(); ++it)
        mids.insert(it.key(), QString::number(it->last, 'g', 10));
    const QJsonObject frame{{u"channel"_s, u"allMids"_s}, {u"data"_s, QJsonObject{{u"mids"_s, mids}}}};
    stream.sendText(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

FakeHttpServer::Reply ScriptedServices::chart(const QString &symbol) const
{
    // The const lookup returns a copy, which this reference keeps alive until the function ends.
    const Price &price = m_quotes[symbol];
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QJsonArray timestamps;
    QJsonArray opens, highs, lows, closes, volumes;
    for (int i = 0; i < 4; ++i) {
        // The bars climb from midnight in quarters of the move, and the last one is set to the
        // latest price itself. For ^VIX, 15.0 to 15.3, the closes are 15.0, 15.075, 15.15 and
        // 15.3; the formula alone would end at 15.225.
        const double close = i == 3 ? price.last : price.midnight + (price.last - price.midnight) * i / 4;
        // Bars are 300 seconds apart, the first 900 seconds ago and the last at the time of the
        // request.
        timestamps.append(double(now - (3 - i) * 300));
        opens.append(price.midnight);
        highs.append(std::max(close, price.midnight));
        lows.append(std::min(close, price.midnight));
        closes.append(close);
        volumes.append(1000);
    }
    const QJsonObject meta{{u"currency"_s, u"USD"_s},
                           {u"symbol"_s, symbol},
                           {u"regularMarketPrice"_s, price.last},
                           {u"chartPreviousClose"_s, price.prevDay},
                           {u"previousClose"_s, price.prevDay}};
    const QJsonObject quote{
        {u"open"_s, opens}, {u"high"_s, highs}, {u"low"_s, lows}, {u"close"_s, closes}, {u"volume"_s, volumes}};
    const QJsonObject result{{u"meta"_s, meta},
                             {u"timestamp"_s, timestamps},
                             {u"indicators"_s, QJsonObject{{u"quote"_s, QJsonArray{quote}}}}};
    return json(QJsonDocument(
        QJsonObject{{u"chart"_s, QJsonObject{{u"result"_s, QJsonArray{result}}, {u"error"_s, QJsonValue()}}}}));
}
