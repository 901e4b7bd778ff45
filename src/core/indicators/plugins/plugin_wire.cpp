/*
 * Turns a run's request and its outcome into CBOR bytes and back. Each encoder writes its maps
 * with text keys in one fixed order, and the matching decoder asks for them in that order through
 * Reader, which walks the bytes once from front to back. Columns of doubles travel as raw memory,
 * so both ends must share byte order and double format. A decoder gives nullopt at the first
 * mismatch, so any change to an encoder needs the same change in its decoder.
 */
#include "core/indicators/plugins/plugin_wire.h"

#include <QCborStreamReader>
#include <QCborStreamWriter>

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>

using namespace Qt::StringLiterals;

// Written and read as a stream, with the doubles going straight between the lists and the
// bytes: at 100 000 candles a request is some 5 MB, and every extra copy shows.
namespace {

constexpr qsizetype columnCount = 6;
constexpr qsizetype doubleSize = qsizetype(sizeof(double));

// The columns carry no names on the wire, only this order, which the encoder and the decoder both
// walk.
std::array<QList<double> PluginRunRequest::*, columnCount> columns()
{
    return {&PluginRunRequest::opens,  &PluginRunRequest::highs,   &PluginRunRequest::lows,
            &PluginRunRequest::closes, &PluginRunRequest::volumes, &PluginRunRequest::times};
}

// Three values become 24 bytes, bit for bit, so a NaN that marks an absent entry survives the
// trip.
void appendDoubles(QCborStreamWriter &writer, const QList<double> &values)
{
    writer.appendByteString(reinterpret_cast<const char *>(values.constData()), values.size() * doubleSize);
}

// Reads the fixed layout this file writes; anything else, in any detail, is a failure.
class Reader
{
public:
    explicit Reader(const QByteArray &bytes) : m_reader(bytes), m_size(bytes.size()) { }

    // A map of known size of at most `limit` members, entered; gives its size.
    std::optional<quint64> map(quint64 limit)
    {
        if (!m_reader.isMap() || !m_reader.isLengthKnown() || m_reader.length() > limit)
            return std::nullopt;
        // Read before entering: afterwards the reader stands on the first member and no longer on
        // the map.
        const quint64 size = m_reader.length();
        if (!m_reader.enterContainer())
            return std::nullopt;
        return size;
    }

    // An array of known length of at most `limit` elements, entered; gives its length.
    std::optional<qsizetype> array(qsizetype limit)
    {
        // Keeping the length within `limit` also keeps the cast to qsizetype in range.
        if (!m_reader.isArray() || !m_reader.isLengthKnown() || m_reader.length() > quint64(limit))
            return std::nullopt;
        const auto length = qsizetype(m_reader.length());
        if (!m_reader.enterContainer())
            return std::nullopt;
        return length;
    }

    // Callers count off all elements first, since a container can be left only at its end.
    bool leave() { return m_reader.lastError() == QCborError::NoError && m_reader.leaveContainer(); }

    // A text that does not match is consumed all the same, so callers give up rather than try
    // another key.
    bool key(QLatin1StringView expected)
    {
        const auto name = text();
        return name && *name == expected;
    }

    std::optional<QString> text()
    {
        if (!m_reader.isString())
            return std::nullopt;
        QString value;
        auto chunk = m_reader.readString();
        // A string may come in several chunks; reading on to EndOfString is also what moves the
        // reader to the next item.
        while (chunk.status == QCborStreamReader::Ok) {
            value += chunk.data;
            chunk = m_reader.readString();
        }
        if (chunk.status != QCborStreamReader::EndOfString)
            return std::nullopt;
        return value;
    }

    // A non-negative integer.
    std::optional<qint64> integer()
    {
        if (m_reader.type() != QCborStreamReader::UnsignedInteger)
            return std::nullopt;
        const quint64 value = m_reader.toUnsignedInteger();
        // Larger values are refused, so the cast cannot turn negative.
        if (value > quint64(std::numeric_limits<qint64>::max()) || !m_reader.next())
            return std::nullopt;
        return qint64(value);
    }

    std::optional<double> number()
    {
        if (!m_reader.isDouble())
            return std::nullopt;
        const double value = m_reader.toDouble();
        if (!m_reader.next())
            return std::nullopt;
        return value;
    }

    // A byte string of exactly `count` doubles, read straight into `out`.
    bool doubles(QList<double> &out, qsizetype count)
    {
        if (!m_reader.isByteArray())
            return false;
        // Callers bound `count` beforehand, as this allocates before any byte is read. After a
        // failure `out` may be partly filled and must be dropped.
        out.resize(count);
        char *const target = reinterpret_cast<char *>(out.data());
        const qsizetype total = count * doubleSize;
        qsizetype filled = 0;
        QCborStreamReader::StringResult<qsizetype> chunk;
        do {
            // The max keeps a negative size out of the comparison and the read; the status of that
            // read then decides.
            const qsizetype size = std::max<qsizetype>(0, m_reader.currentStringChunkSize());
            // Checked before the read, so a chunk never runs past the end of `out`. With three
            // doubles, one chunk of 24 bytes fills it and any further byte is refused.
            if (size > total - filled)
                return false;
            chunk = m_reader.readStringChunk(target + filled, size);
            if (chunk.status == QCborStreamReader::Ok)
                filled += chunk.data;
        } while (chunk.status == QCborStreamReader::Ok);
        return chunk.status == QCborStreamReader::EndOfString && filled == total;
    }

    // Whether the whole input was one well-formed item.
    bool finished() { return m_reader.lastError() == QCborError::NoError && m_reader.currentOffset() == m_size; }

private:
    QCborStreamReader m_reader;
    qsizetype m_size;
};

} // namespace

namespace PluginWire {

// The columns must be equally long: decodeRequest expects count() values in each and refuses the
// request otherwise.
QByteArray encodeRequest(const PluginRunRequest &request, std::chrono::milliseconds budget)
{
    QByteArray bytes;
    // Room for up to three UTF-8 bytes per UTF-16 unit of the source, so the buffer rarely has to
    // grow and copy the columns.
    bytes.reserve(columnCount * request.count() * doubleSize + request.source.size() * 3 + 1024);
    QCborStreamWriter writer(&bytes);
    writer.startMap(6);
    writer.append("source"_L1);
    writer.append(request.source);
    writer.append("name"_L1);
    writer.append(request.scriptName);
    writer.append("params"_L1);
    writer.startArray(quint64(request.params.size()));
    for (const auto &[key, value] : request.params) {
        // Pairs in an array, not members of a map, keep the parameters in their given order.
        writer.startArray(2);
        writer.append(key);
        writer.append(value);
        writer.endArray();
    }
    writer.endArray();
    writer.append("budgetMs"_L1);
    // A budget already overspent is sent as 0, because the reader takes no negative integers.
    writer.append(quint64(std::max<qint64>(0, budget.count())));
    // The count goes ahead of the columns so that the decoder can size its lists before reading
    // them.
    writer.append("count"_L1);
    writer.append(quint64(request.count()));
    writer.append("columns"_L1);
    writer.startArray(columnCount);
    for (const auto column : columns())
        appendDoubles(writer, request.*column);
    writer.endArray();
    writer.endMap();
    return bytes;
}

std::optional<Request> decodeRequest(const QByteArray &bytes)
{
    Reader reader(bytes);
    Request request;
    // A failed read gives nullopt, which also differs from 6, so one comparison covers failure and
    // wrong size.
    if (reader.map(6) != 6u || !reader.key("source"_L1))
        return std::nullopt;
    auto source = reader.text();
    if (!source || !reader.key("name"_L1))
        return std::nullopt;
    auto name = reader.text();
    if (!name || !reader.key("params"_L1))
        return std::nullopt;
    request.run.source = std::move(*source);
    request.run.scriptName = std::move(*name);
    // Every element takes at least one byte, so a longer array could not fit in the input.
    const auto params = reader.array(bytes.size());
    if (!params)
        return std::nullopt;
    for (qsizetype i = 0; i < *params; ++i) {
        if (reader.array(2) != 2)
            return std::nullopt;
        const auto key = reader.text();
        const auto value = reader.number();
        if (!key || !value || !reader.leave())
            return std::nullopt;
        request.run.params.append({*key, *value});
    }
    if (!reader.leave() || !reader.key("budgetMs"_L1))
        return std::nullopt;
    const auto budget = reader.integer();
    if (!budget || !reader.key("count"_L1))
        return std::nullopt;
    // An input of 4800 bytes allows at most 600 candles, which keeps a false count from causing a
    // huge allocation.
    const auto count = reader.integer();
    // No more candles than the bytes could hold.
    if (!count || *count > bytes.size() / doubleSize || !reader.key("columns"_L1) ||
        reader.array(columnCount) != columnCount)
        return std::nullopt;
    for (const auto column : columns()) {
        if (!reader.doubles(request.run.*column, qsizetype(*count)))
            return std::nullopt;
    }
    // The first leave closes the columns, the second the outer map; after that no byte may remain.
    if (!reader.leave() || !reader.leave() || !reader.finished())
        return std::nullopt;
    request.budget = std::chrono::milliseconds(*budget);
    return request;
}

QByteArray encodeOutcome(const PluginRunOutcome &outcome)
{
    QByteArray bytes;
    qsizetype size = 1024;
    for (const PluginRawSeries &one : outcome.series)
        size += one.values.size() * doubleSize + 256;
    bytes.reserve(size);
    QCborStreamWriter writer(&bytes);
    writer.startMap(2);
    writer.append("series"_L1);
    writer.startArray(quint64(outcome.series.size()));
    for (const PluginRawSeries &one : outcome.series) {
        const std::pair<QLatin1StringView, const std::optional<QString> *> texts[] = {
            {"name"_L1, &one.name}, {"color"_L1, &one.color}, {"kind"_L1, &one.kind}, {"style"_L1, &one.style}};
        // The map's size is written ahead of its members, so they are counted first: "values" plus
        // the strings present, 3 for a series with just a name and a colour.
        quint64 members = 1;
        for (const auto &[key, value] : texts)
            members += value->has_value() ? 1 : 0;
        writer.startMap(members);
        writer.append("values"_L1);
        appendDoubles(writer, one.values);
        for (const auto &[key, value] : texts) {
            // An absent string is left out altogether, which keeps it distinct from an empty one.
            if (*value) {
                writer.append(key);
                writer.append(value->value().left(PluginRunLimits::maxStringUnits));
            }
        }
        writer.endMap();
    }
    writer.endArray();
    writer.append("error"_L1);
    writer.append(outcome.error.left(PluginRunLimits::maxStringUnits));
    writer.endMap();
    return bytes;
}

// `count` is the caller's own number of candles, not one taken from the bytes, and every series
// must have exactly that many values.
std::optional<PluginRunOutcome> decodeOutcome(const QByteArray &bytes, qsizetype count)
{
    if (count < 0 || bytes.size() > maxOutcomeBytes(count))
        return std::nullopt;
    Reader reader(bytes);
    if (reader.map(2) != 2u || !reader.key("series"_L1))
        return std::nullopt;
    const auto series = reader.array(PluginRunLimits::maxSeries);
    if (!series)
        return std::nullopt;
    PluginRunOutcome outcome;
    for (qsizetype i = 0; i < *series; ++i) {
        PluginRawSeries one;
        const std::pair<QLatin1StringView, std::optional<QString> *> texts[] = {
            {"name"_L1, &one.name}, {"color"_L1, &one.color}, {"kind"_L1, &one.kind}, {"style"_L1, &one.style}};
        // "values" first, then those strings that are there, in this order, once each.
        const auto members = reader.map(1 + std::size(texts));
        if (!members || *members < 1 || !reader.key("values"_L1) || !reader.doubles(one.values, count))
            return std::nullopt;
        // `next` only moves forward through `texts`. For "name" then "kind" it matches at 0, skips
        // "color" and matches at 2; a repeated, unknown or misplaced key runs it to the end, and
        // the reply is refused.
        size_t next = 0;
        for (quint64 member = 1; member < *members; ++member) {
            const auto key = reader.text();
            while (key && next < std::size(texts) && texts[next].first != *key)
                ++next;
            const auto value = next < std::size(texts) ? reader.text() : std::nullopt;
            if (!key || !value)
                return std::nullopt;
            *texts[next++].second = value->left(PluginRunLimits::maxStringUnits);
        }
        if (!reader.leave())
            return std::nullopt;
        outcome.series.append(std::move(one));
    }
    if (!reader.leave() || !reader.key("error"_L1))
        return std::nullopt;
    auto error = reader.text();
    if (!error || !reader.leave() || !reader.finished())
        return std::nullopt;
    outcome.error = error->left(PluginRunLimits::maxStringUnits);
    return outcome;
}

// For 1000 candles a string takes 12304 bytes, a series 8000 + 49216 + 64 = 57280, and the whole 8
// * 57280 + 12368 = 470608. A new member or a longer cut in encodeOutcome must be counted here
// too, or decodeOutcome may refuse a genuine reply for its size.
qsizetype maxOutcomeBytes(qsizetype count)
{
    // Every series: its values plus four strings of at most maxStringUnits UTF-16 units,
    // each up to three UTF-8 bytes a unit; then the error text and some framing.
    constexpr qsizetype stringBytes = 3 * PluginRunLimits::maxStringUnits + 16;
    const qsizetype perSeries = count * doubleSize + 4 * stringBytes + 64;
    return PluginRunLimits::maxSeries * perSeries + stringBytes + 64;
}

} // namespace PluginWire
