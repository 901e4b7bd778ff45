/*
 * Keeps a number and its displayed text in step. Typed text goes through commit(), which parses it
 * and either marks the field invalid or passes the number to setValue(), where it is clamped and
 * written back in normal form. Changes made by code enter at setValue() directly and send no
 * signal.
 */
#include "ui/settings/kit/number_field.h"

#include "ui/settings/kit/pane_style.h"

#include <cmath>

NumberField::NumberField(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setText(format(m_value, locale(), m_decimals));
    connect(this, &QLineEdit::editingFinished, this, &NumberField::commit);
    // textEdited comes only from the user's typing, so the first keystroke after a refusal clears
    // the mark.
    connect(this, &QLineEdit::textEdited, this, [this] { setInvalid(false); });
}

void NumberField::setRange(double minimum, double maximum)
{
    m_minimum = std::min(minimum, maximum);
    m_maximum = std::max(minimum, maximum);
    // Applies the new limits to the current value at once, silently; text typed but not yet
    // committed is replaced.
    setValue(m_value);
}

void NumberField::setDecimals(int decimals)
{
    m_decimals = std::clamp(decimals, 0, 10);
    setValue(m_value);
}

void NumberField::setValue(double value)
{
    if (!std::isfinite(value))
        return;
    m_value = std::clamp(value, m_minimum, m_maximum);
    setText(format(m_value, locale(), m_decimals));
    setInvalid(false);
}

std::optional<double> NumberField::parse(const QString &text, const QLocale &locale)
{
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    // toDouble() reads "inf" and "nan" and reports an overflow only through `ok`.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString NumberField::format(double value, const QLocale &locale, int decimals)
{
    QLocale plain = locale;
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    QString text = plain.toString(value, 'f', decimals);
    const QString point = locale.decimalPoint();
    // Without a decimal point the zeros are significant: 100 must not become 1. With two decimals,
    // 2.50 becomes 2.5 and 3.00 becomes 3.
    if (decimals > 0 && text.contains(point)) {
        while (text.endsWith(locale.zeroDigit()))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    // A small negative number can round to zero: -0.001 with two decimals is trimmed to -0 and
    // shown as 0.
    if (text == QLatin1Char('-') + locale.zeroDigit())
        text = locale.zeroDigit();
    return text;
}

void NumberField::commitTyped()
{
    // setText() resets the modified flag, so a text that setValue() has written is not taken
    // again.
    if (isModified())
        commit();
}

void NumberField::commit()
{
    const std::optional<double> parsed = parse(text(), locale());
    if (!parsed) {
        setInvalid(true);
        Q_EMIT rejected(text());
        return;
    }
    const double old = m_value;
    setValue(*parsed);
    // Compared after clamping: typing 99 into a field already at its maximum of 44 reports
    // nothing.
    if (m_value != old)
        Q_EMIT valueEdited(m_value);
}

void NumberField::setInvalid(bool invalid)
{
    if (m_invalid == invalid)
        return;
    m_invalid = invalid;
    if (invalid) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Text, PaneStyle::errorColor());
        setPalette(palette);
    } else {
        // This also drops a palette set on the field from outside.
        setPalette(QPalette()); // back to the inherited palette
    }
    setProperty("invalid", invalid);
}
