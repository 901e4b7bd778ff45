// Parsing speed of the feed reader on 1 MB documents, against a bare token loop over the same
// bytes: up to 40 feeds are read on every news pass, so the reader may add little on top.
#include "core/data/feeds/feed_parser.h"

#include <benchmark/benchmark.h>

#include <QXmlStreamReader>

#include <limits>

namespace {

// A lower bound, not an exact size: the generators check it before each item, so a document runs
// over by up to one item and its closing tags.
constexpr qsizetype documentBytes = 1'000'000;
// Handed to the parser as its item limit, so that the whole document is read and not just its
// first items.
constexpr int everyItem = std::numeric_limits<int>::max();

// A realistic RSS 2.0 document of about 1 MB: namespaced elements, CDATA, entities, dates.
QByteArray rssDocument()
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<rss version=\"2.0\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                     "xmlns:media=\"http://search.yahoo.com/mrss/\">\n<channel>\n<title>Bench</title>\n"
                     "<link>https://bench.example.com/</link>\n<description>Generated</description>\n";
    for (int i = 0; xml.size() < documentBytes; ++i) {
        const QByteArray n = QByteArray::number(i);
        // The number makes title, link, guid and image address unique to each item. The minute
        // runs from 10 to 59 and then starts over (item 49 gets 59, item 50 gets 10), so it has
        // two digits without padding.
        xml += "<item>\n  <title>Markets move as traders weigh rate path &amp; earnings, story " + n +
            "</title>\n  <link>https://bench.example.com/markets/2025/07/01/story-" + n +
            "</link>\n  <guid isPermaLink=\"false\">bench-" + n +
            "</guid>\n  <description><![CDATA[<p>Stocks rose on Tuesday as investors weighed the outlook for "
            "interest rates and a busy week of company results. Bond yields eased.</p>]]></description>\n"
            "  <dc:creator>Desk</dc:creator>\n  <media:thumbnail url=\"https://img.example.com/" +
            n + ".jpg\" width=\"240\"/>\n  <pubDate>Tue, 01 Jul 2025 14:" + QByteArray::number(10 + i % 50) +
            ":00 +0000</pubDate>\n</item>\n";
    }
    return xml + "</channel>\n</rss>\n";
}

// An Atom document of about 1 MB.
QByteArray atomDocument()
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\">\n"
                     "<title>Bench</title>\n<link href=\"https://bench.example.org/\"/>\n"
                     "<updated>2025-07-01T12:00:00Z</updated>\n";
    for (int i = 0; xml.size() < documentBytes; ++i) {
        const QByteArray n = QByteArray::number(i);
        // Differs from the RSS items in what the reader must handle: the link sits in an
        // attribute, the author's name is nested, and the published time has fractional seconds
        // and a +02:00 offset.
        xml += "<entry>\n  <title type=\"html\">Chip makers report record quarter, entry " + n +
            "</title>\n  <link rel=\"alternate\" type=\"text/html\" href=\"https://bench.example.org/e/" + n +
            "\"/>\n  <id>urn:uuid:bench-" + n + "</id>\n  <published>2025-07-01T10:" + QByteArray::number(10 + i % 50) +
            ":30.250+02:00</published>\n  <updated>2025-07-01T11:00:00Z</updated>\n"
            "  <author><name>Desk</name></author>\n"
            "  <summary type=\"html\">Demand for accelerators lifted revenue &amp; margins beyond "
            "forecasts, and guidance for the next quarter was raised again.</summary>\n</entry>\n";
    }
    return xml + "</feed>\n";
}

// Times the feed reader over one document. The parser is built once, outside the loop, but freeing
// each result falls inside the timing, as the list dies with its iteration.
void parse(benchmark::State &state, const QByteArray &document)
{
    const FeedXMLParser parser(QStringLiteral("Bench"), everyItem, QStringLiteral("https://bench.example.com/rss"));
    qsizetype items = 0;
    for (auto _ : state) {
        const QList<NewsItem> parsed = parser.parse(document);
        items = parsed.size();
        benchmark::DoNotOptimize(parsed.constData());
    }
    state.SetBytesProcessed(state.iterations() * document.size());
    // A plain counter, shown as it is: the item count of the last run. If it drops between two
    // builds, their speeds no longer compare equal work.
    state.counters["items"] = double(items);
    // The library multiplies this by the iterations and divides by the measured time: 100 runs
    // over 1.0 MB in 0.5 s show as 200 per second.
    state.counters["MB"] =
        benchmark::Counter(double(document.size()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// The floor: QXmlStreamReader alone, touching every token.
void tokens(benchmark::State &state, const QByteArray &document)
{
    for (auto _ : state) {
        // A reader goes through its input once, so each iteration needs a new one; a used one
        // would already be at its end and the loop would count nothing.
        QXmlStreamReader reader(document);
        // Leaves prefixes such as "dc:" unresolved, which spares the reader work and keeps this
        // floor low.
        reader.setNamespaceProcessing(false);
        qsizetype count = 0;
        // atEnd() also turns true on a parse error, so malformed input ends the loop instead of
        // hanging it.
        while (!reader.atEnd()) {
            reader.readNext();
            ++count;
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(state.iterations() * document.size());
    state.counters["MB"] =
        benchmark::Counter(double(document.size()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FeedParseRss1MB(benchmark::State &state)
{
    // Static because the library may call this function several times while it settles on an
    // iteration count; the document is then generated only once.
    static const QByteArray document = rssDocument();
    parse(state, document);
}
BENCHMARK(BM_FeedParseRss1MB)->Unit(benchmark::kMillisecond);

void BM_FeedParseAtom1MB(benchmark::State &state)
{
    static const QByteArray document = atomDocument();
    parse(state, document);
}
BENCHMARK(BM_FeedParseAtom1MB)->Unit(benchmark::kMillisecond);

void BM_XmlTokenLoopRss1MB(benchmark::State &state)
{
    // A separate copy, but the generator depends on nothing outside itself, so the bytes equal
    // those of BM_FeedParseRss1MB and the two results can be compared directly.
    static const QByteArray document = rssDocument();
    tokens(state, document);
}
BENCHMARK(BM_XmlTokenLoopRss1MB)->Unit(benchmark::kMillisecond);

void BM_XmlTokenLoopAtom1MB(benchmark::State &state)
{
    static const QByteArray document = atomDocument();
    tokens(state, document);
}
BENCHMARK(BM_XmlTokenLoopAtom1MB)->Unit(benchmark::kMillisecond);

} // namespace
