/*
 * Prints a QVariant as QDebug shows it, its type included.
 */
#include "qt_printers.h"

#include <QDebug>

QT_BEGIN_NAMESPACE
void PrintTo(const QVariant &value, std::ostream *os)
{
    QString text;
    QDebug(&text).nospace() << value;
    *os << text.toStdString();
}
QT_END_NAMESPACE
