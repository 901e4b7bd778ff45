/*
 * The overloads sit in the namespace of Qt's own types, where GoogleTest's unqualified call finds
 * them by argument-dependent lookup. Strings and byte arrays get quotes, so an empty value still
 * shows.
 */
#pragma once

// Lets GoogleTest print the Qt values that tests compare.
#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &value, std::ostream *os)
{
    *os << '"' << value.toStdString() << '"';
}
// Bytes go out unescaped, zero bytes included.
inline void PrintTo(const QByteArray &value, std::ostream *os)
{
    *os << "b\"" << value.toStdString() << '"';
}
inline void PrintTo(const QStringList &value, std::ostream *os)
{
    *os << '[' << value.join(QStringLiteral(", ")).toStdString() << ']';
}
inline void PrintTo(const QDateTime &value, std::ostream *os)
{
    *os << value.toString(Qt::ISODateWithMs).toStdString();
}
void PrintTo(const QVariant &value, std::ostream *os);
QT_END_NAMESPACE
