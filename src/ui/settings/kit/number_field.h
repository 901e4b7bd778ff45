#pragma once

#include <QLineEdit>
#include <QLocale>

#include <limits>
#include <optional>

// A text field for one number, written and read in the field's locale (decimal comma where
// the locale has one). The typed text is taken when the user presses Return or leaves the
// field: a finite number is clamped into the range, shown in its normal form and reported
// through valueEdited(); anything else ("abc", "inf", "nan", a number beyond the double
// range) is refused: the value stays, the field is marked invalid and rejected() is sent.
class NumberField : public QLineEdit
{
    Q_OBJECT

public:
    explicit NumberField(QWidget *parent = nullptr);

    void setRange(double minimum, double maximum);
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    // Decimals shown; trailing zeros are dropped.
    void setDecimals(int decimals);

    double value() const { return m_value; }
    // Shows a value (clamped) and clears the invalid mark; sends nothing.
    void setValue(double value);
    bool isInvalid() const { return m_invalid; }
    // Takes text the user has typed but not yet committed, as Return would; does nothing when
    // the text was not edited since it was last taken or shown.
    void commitTyped();

    // A finite number in `text` read in `locale`, else nothing. Surrounding spaces are ignored.
    static std::optional<double> parse(const QString &text, const QLocale &locale);
    // `value` as the field shows it.
    static QString format(double value, const QLocale &locale, int decimals);

Q_SIGNALS:
    void valueEdited(double value);
    void rejected(const QString &text);

private:
    void commit();
    void setInvalid(bool invalid);

    double m_minimum = std::numeric_limits<double>::lowest();
    double m_maximum = std::numeric_limits<double>::max();
    int m_decimals = 2;
    double m_value = 0;
    bool m_invalid = false;
};
