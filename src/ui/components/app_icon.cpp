/*
 * Builds a new QIcon from a Qt resource path per call.
 */
#include "ui/components/app_icon.h"

using namespace Qt::StringLiterals;

QIcon appIcon()
{
    return QIcon(u":/icons/fennerwhisk.svg"_s);
}
