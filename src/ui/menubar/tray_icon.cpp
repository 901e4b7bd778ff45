#include "ui/menubar/tray_icon.h"

#include "ui/components/strip_fonts.h"
#include "ui/components/ticker_colors.h"
#include "ui/menubar/symbol_icon.h"

#include <QFontMetricsF>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>

using namespace Qt::StringLiterals;

namespace TrayIcon {

namespace {

// The title dims a stale slot to this opacity; the icon follows it.
constexpr qreal staleAlpha = 0.45;
// A stale reading's outline is dimmed less: on a light tray the outline is all that shows of a
// light reading, and it must stay legible there while reading as dimmed.
constexpr qreal staleOutlineAlpha = 0.6;
// Digits lower than this share of the icon are no longer read at a glance.
constexpr qreal minimumShare = 0.5;
// Text may be narrowed this far before it is made smaller: narrow bold digits read better than
// short ones.
constexpr qreal narrowest = 0.62;
// Signs and units beside the digits, relative to them.
constexpr qreal markScale = 0.52;
// Laid out at this size and scaled to the icon.
constexpr qreal designSize = 100;

QFont textFont(qreal pixelSize)
{
    return AppFont::qtFont(TickerFont::System, pixelSize, QFont::Bold);
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool hasDigit(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), isDigit);
}

// A text as paths: the outline to fill and the box its digits stand in.
struct Shape
{
    QPainterPath path;
    QRectF digits; // empty when there are none
};

// Digits (and a point or comma between two of them) large, everything else smaller: leading
// signs centred on the digits, later marks hung from their top, like a price tag.
Shape shape(const QString &text)
{
    const QFont big = textFont(designSize);
    const QFont small = textFont(designSize * markScale);
    const QFontMetricsF bigMetrics(big);
    const QFontMetricsF smallMetrics(small);
    const QRectF digitBox = bigMetrics.tightBoundingRect(u"0123456789"_s);

    const auto isLarge = [&](qsizetype i) {
        const QChar c = text.at(i);
        if (isDigit(c))
            return true;
        const bool separator = c == u'.' || c == u',';
        return separator && i > 0 && i + 1 < text.size() && isDigit(text.at(i - 1)) && isDigit(text.at(i + 1));
    };

    Shape result;
    bool seenDigits = false;
    qreal x = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const bool large = isLarge(i);
        qsizetype end = i + 1;
        while (end < text.size() && isLarge(end) == large)
            ++end;
        const QString run = text.mid(i, end - i);
        QPainterPath part;
        if (large) {
            part.addText(x, 0, big, run);
            x += bigMetrics.horizontalAdvance(run);
            result.digits |=
                QRectF(part.boundingRect().left(), digitBox.top(), part.boundingRect().width(), digitBox.height());
            seenDigits = true;
        } else {
            part.addText(x, 0, small, run);
            x += smallMetrics.horizontalAdvance(run);
            const QRectF ink = part.boundingRect();
            if (!ink.isEmpty()) {
                const qreal shift = seenDigits ? digitBox.top() - ink.top() : digitBox.center().y() - ink.center().y();
                part.translate(0, shift);
            }
        }
        result.path.addPath(part);
        i = end;
    }
    return result;
}

// How a shape sits in a square of `size`: scaled by `scale`, narrowed by `squeeze`.
struct Fit
{
    qreal scale = 0;
    qreal squeeze = 1;
};

// The contrasting edge drawn around all ink, in points: a light reading stays legible on a
// light tray and a dark one on a dark tray. One pixel up to 32-point icons.
qreal outlineWidth(int size)
{
    return std::max(1.0, std::round(size / 22.0));
}

// Between the ink and the icon's edges: above and below, room for the whole outline, which
// draws the digits' tops and feet; at the sides half of it, where a wide reading's outer marks
// ("+", "%") may lose a sliver of theirs rather than the digits a size.
qreal margin(int size)
{
    return std::max(size / 32.0, outlineWidth(size));
}

qreal sideMargin(int size)
{
    return std::max(size / 32.0, outlineWidth(size) / 2);
}

Fit fit(const QRectF &ink, int size)
{
    const qreal height = size - 2 * margin(size);
    const qreal width = size - 2 * sideMargin(size);
    if (ink.isEmpty() || height <= 0 || width <= 0)
        return {};
    const qreal scale = std::min(height / ink.height(), width / (ink.width() * narrowest));
    return {scale, std::min(1.0, width / (ink.width() * scale))};
}

// Black or white, whichever stands further from `ink` in luminance: the outline then contrasts
// with the ink, and one of the two with whatever the tray is painted.
QColor outlineColor(const QColor &ink)
{
    const auto linear = [](float channel) {
        return channel <= 0.04045f ? channel / 12.92f : std::pow((channel + 0.055f) / 1.055f, 2.4f);
    };
    const float luminance =
        0.2126f * linear(ink.redF()) + 0.7152f * linear(ink.greenF()) + 0.0722f * linear(ink.blueF());
    // Equal contrast with black and with white at this luminance.
    return luminance > 0.179f ? QColor(Qt::black) : QColor(Qt::white);
}

// Lays `path`, in `color`, over its outline onto the transparent `picture`, both dimmed when
// `stale`. The outline is the reading's coverage grown by the outline's width, pixel by pixel:
// a stroked outline of text is a fill complex enough for Qt to hand out to worker threads,
// which would wake them every time a reading changes.
void paintInk(QImage &picture, const QPainterPath &path, int size, const QColor &color, bool stale)
{
    QImage coverage(picture.size(), QImage::Format_ARGB32_Premultiplied);
    coverage.setDevicePixelRatio(picture.devicePixelRatio());
    coverage.fill(Qt::transparent);
    {
        QPainter painter(&coverage);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(path, Qt::black);
    }
    const int radius = std::max(1, int(std::lround(outlineWidth(size) * picture.devicePixelRatio())));
    const QColor edge = outlineColor(color);
    const float edgeAlpha = float(stale ? staleOutlineAlpha : 1.0);
    const float inkAlpha = color.alphaF() * float(stale ? staleAlpha : 1.0);
    const int width = picture.width();
    const int height = picture.height();
    for (int y = 0; y < height; ++y) {
        auto *out = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            int grown = 0;
            for (int dy = -radius; dy <= radius; ++dy) {
                const int row = y + dy;
                if (row < 0 || row >= height)
                    continue;
                const auto *line = reinterpret_cast<const QRgb *>(coverage.constScanLine(row));
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int column = x + dx;
                    if (column >= 0 && column < width && dx * dx + dy * dy <= radius * radius + 1)
                        grown = std::max(grown, qAlpha(line[column]));
                }
            }
            const float cover = qAlpha(reinterpret_cast<const QRgb *>(coverage.constScanLine(y))[x]) / 255.0f;
            // The outline only where the reading is not, so that dimmed ink keeps its colour.
            const float outlineA = grown / 255.0f * (1 - cover) * edgeAlpha;
            const float readingA = cover * inkAlpha;
            const float alpha = readingA + outlineA * (1 - readingA);
            const auto channel = [&](float inkChannel, float edgeChannel) {
                return int(std::lround(255 * (inkChannel * readingA + edgeChannel * outlineA * (1 - readingA))));
            };
            out[x] = qRgba(channel(color.redF(), edge.redF()), channel(color.greenF(), edge.greenF()),
                           channel(color.blueF(), edge.blueF()), int(std::lround(255 * alpha)));
        }
    }
}

// `shape` fitted and centred in the square, its digits' top on a whole device pixel.
QPainterPath placed(const Shape &shape, int size, qreal devicePixelRatio)
{
    const QRectF ink = shape.path.boundingRect();
    const Fit fitted = fit(ink, size);
    if (fitted.scale <= 0)
        return {};
    qreal scale = fitted.scale;
    // Whole device pixels of digit height keep the digits' top and bottom edges sharp.
    if (!shape.digits.isEmpty()) {
        const qreal pixels = std::floor(shape.digits.height() * scale * devicePixelRatio);
        if (pixels >= 1)
            scale = pixels / (shape.digits.height() * devicePixelRatio);
    }
    const qreal width = ink.width() * scale * fitted.squeeze;
    const qreal height = ink.height() * scale;
    const qreal left = (size - width) / 2;
    qreal top = (size - height) / 2;
    if (!shape.digits.isEmpty()) {
        const qreal digitTop = top + (shape.digits.top() - ink.top()) * scale;
        top += std::round(digitTop * devicePixelRatio) / devicePixelRatio - digitTop;
    }

    QTransform transform;
    transform.translate(left, top);
    transform.scale(scale * fitted.squeeze, scale);
    transform.translate(-ink.left(), -ink.top());
    return transform.map(shape.path);
}

// The last number with decimals, rounded half up to one decimal fewer; none without one.
std::optional<QString> roundedOnce(const QString &text)
{
    static const QRegularExpression decimal(u"(\\d+)\\.(\\d+)"_s);
    QRegularExpressionMatch last;
    for (QRegularExpressionMatchIterator it = decimal.globalMatch(text); it.hasNext();)
        last = it.next();
    if (!last.hasMatch())
        return std::nullopt;
    QString digits = last.captured(1) + last.captured(2);
    qsizetype fraction = last.capturedLength(2);
    const bool up = digits.back() >= u'5';
    digits.chop(1);
    --fraction;
    for (qsizetype i = digits.size() - 1; up && i >= 0; --i) {
        if (digits[i] == u'9') {
            digits[i] = u'0';
            if (i == 0)
                digits.prepend(u'1');
            continue;
        }
        digits[i] = QChar(digits[i].unicode() + 1);
        break;
    }
    const QString number =
        fraction > 0 ? digits.left(digits.size() - fraction) + u'.' + digits.right(fraction) : digits;
    return text.left(last.capturedStart()) + number + text.mid(last.capturedEnd());
}

// Draws a face when a size of it is first asked for, and keeps what it drew.
class FaceIconEngine final : public QIconEngine
{
public:
    FaceIconEngine(Face face, Renderer render) : m_face(std::move(face)), m_render(std::move(render)) { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        const int side = std::min(rect.width(), rect.height());
        if (side <= 0)
            return;
        const QPixmap picture = scaledPixmap(QSize(side, side) * ratio, mode, state, ratio);
        const QRect square(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side);
        painter->drawPixmap(square, picture);
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        return QSize(side, side);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // `size` in device pixels.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode, QIcon::State, qreal scale) override
    {
        const int pixels = std::min(size.width(), size.height());
        if (pixels <= 0)
            return {};
        const qreal ratio = scale > 0 ? scale : 1.0;
        const auto key = std::pair(pixels, ratio);
        auto found = m_drawn.find(key);
        if (found == m_drawn.end()) {
            const int points = std::max(1, int(std::lround(pixels / ratio)));
            QImage picture = m_render(m_face, points, ratio);
            picture.setDevicePixelRatio(ratio);
            found = m_drawn.emplace(key, QPixmap::fromImage(std::move(picture))).first;
        }
        return found->second;
    }

    // Only what has been drawn: every size can be, none is until asked for.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const auto &[key, picture] : m_drawn) {
            if (!sizes.contains(picture.size()))
                sizes.append(picture.size());
        }
        return sizes;
    }

    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("FennerwhiskTrayFace"); }
    QIconEngine *clone() const override { return new FaceIconEngine(*this); }

private:
    Face m_face;
    Renderer m_render;
    std::map<std::pair<int, qreal>, QPixmap> m_drawn; // by device pixels and ratio
};

} // namespace

Face face(const PinDecision::TitleParts &parts, const std::optional<QString> &glyph, const QColor &label)
{
    Face result{.glyph = glyph, .symbol = parts.symbol, .label = label, .stale = parts.stale};
    if (!glyph && parts.delta && !parts.delta->isEmpty()) {
        result.reading = *parts.delta;
        result.color = parts.colored ? (parts.up ? TickerColors::systemGreen() : TickerColors::systemRed()) : label;
        return result;
    }
    result.reading = parts.value;
    result.color = parts.valueArgb ? QColor::fromRgba(*parts.valueArgb) : label;
    if (glyph) {
        // "CPU 12%": the word is the tooltip's; the icon has room for the number only.
        static const QRegularExpression word(u"^\\p{L}+\\s+"_s);
        const QRegularExpressionMatch match = word.match(result.reading);
        if (match.hasMatch() && hasDigit(result.reading.mid(match.capturedEnd())))
            result.reading = result.reading.mid(match.capturedEnd());
    }
    return result;
}

QStringList candidates(const QString &reading)
{
    const QString trimmed = reading.trimmed();
    if (!hasDigit(trimmed))
        return {};
    QStringList result;
    // A text, then with its last number rounded to ever fewer decimals.
    const auto appendRounded = [&result](const QString &text) {
        result.append(text);
        for (std::optional<QString> shorter = roundedOnce(text); shorter; shorter = roundedOnce(*shorter))
            result.append(*shorter);
    };
    static const QRegularExpression degreeUnit(u"°[CF]$"_s);
    if (trimmed.contains(degreeUnit)) {
        result.append(trimmed);
        appendRounded(QString(trimmed).replace(degreeUnit, u"°"_s));
    } else {
        appendRounded(trimmed);
    }
    // Still too long, the icon keeps the reading's first number rather than no number at all:
    // the day's high of a high and low ("↑25 ↓13°"), with its arrow while that fits, a figure
    // without its unit of letters ("20km/h"), and a rate without its arrow ("↓512K" to "512K"),
    // then without its unit's letter. The tooltip holds the whole reading.
    static const QRegularExpression highLow(u"^(↑\\s*([-−]?\\d+(?:\\.\\d+)?))\\s*↓\\s*[-−]?\\d.*°"_s);
    static const QRegularExpression unit(u"^([-−]?\\d+(?:\\.\\d+)?)\\s*\\p{Ll}{2,}(?:/\\p{Ll}+)?$"_s);
    static const QRegularExpression rate(u"^[↓↑]\\s*((\\d+(?:\\.\\d+)?)\\p{Lu})$"_s);
    if (const QRegularExpressionMatch high = highLow.match(result.last()); high.hasMatch()) {
        result.append({high.captured(1) + u'°', high.captured(2) + u'°'});
    } else if (const QRegularExpressionMatch figure = unit.match(trimmed); figure.hasMatch()) {
        appendRounded(figure.captured(1));
    } else if (const QRegularExpressionMatch speed = rate.match(trimmed); speed.hasMatch()) {
        appendRounded(speed.captured(1));
        appendRounded(speed.captured(2));
    }
    result.removeDuplicates();
    return result;
}

std::optional<QString> fittedText(const QString &reading, int size)
{
    for (const QString &candidate : candidates(reading)) {
        const Shape drawn = shape(candidate);
        const Fit fitted = fit(drawn.path.boundingRect(), size);
        if (drawn.digits.height() * fitted.scale >= minimumShare * size)
            return candidate;
    }
    return std::nullopt;
}

QImage image(const Face &face, int size, qreal devicePixelRatio)
{
    const int pixels = std::max(1, int(std::lround(size * devicePixelRatio)));
    QImage picture(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    if (size <= 0)
        return picture;

    if (const std::optional<QString> text = fittedText(face.reading, size)) {
        paintInk(picture, placed(shape(*text), size, devicePixelRatio), size, face.color, face.stale);
    } else if (face.glyph && SymbolIcon::isKnown(*face.glyph)) {
        const qreal inset = margin(size);
        const QRectF square(inset, inset, size - 2 * inset, size - 2 * inset);
        paintInk(picture, SymbolIcon::shape(*face.glyph, square), size, face.label, face.stale);
    } else {
        // A ticker has no glyph; its symbol says which pin this is.
        QPainterPath path;
        path.addText(0, 0, textFont(designSize), face.symbol.trimmed());
        paintInk(picture, placed({path, {}}, size, devicePixelRatio), size, face.label, face.stale);
    }
    return picture;
}

QIcon icon(const Face &face, Renderer render)
{
    return QIcon(new FaceIconEngine(face, std::move(render)));
}

} // namespace TrayIcon
