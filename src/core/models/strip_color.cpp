/*
 * Gives each palette colour its display name and its red, green and blue components. Both
 * functions are stateless switches over the same enumeration, so a new colour needs a case in
 * each.
 */
#include "core/models/strip_color.h"

using namespace Qt::StringLiterals;

QString label(StripColor color)
{
    switch (color) {
    case StripColor::Plain:
        return u"Default"_s;
    case StripColor::Red:
        return u"Red"_s;
    case StripColor::Orange:
        return u"Orange"_s;
    case StripColor::Amber:
        return u"Amber"_s;
    case StripColor::Yellow:
        return u"Yellow"_s;
    case StripColor::Green:
        return u"Green"_s;
    case StripColor::Teal:
        return u"Teal"_s;
    case StripColor::Cyan:
        return u"Cyan"_s;
    case StripColor::Blue:
        return u"Blue"_s;
    case StripColor::Purple:
        return u"Purple"_s;
    case StripColor::Pink:
        return u"Pink"_s;
    }
    return {};
}

StripRgb rgb(StripColor color)
{
    switch (color) {
    // Plain has a concrete light grey too, so a caller that wants to treat it as "no colour" must
    // compare with Plain before asking for components.
    case StripColor::Plain:
        return {0.92, 0.92, 0.92};
    case StripColor::Red:
        return {1.00, 0.27, 0.23};
    case StripColor::Orange:
        return {1.00, 0.52, 0.11};
    case StripColor::Amber:
        return {1.00, 0.72, 0.11};
    case StripColor::Yellow:
        return {0.98, 0.90, 0.20};
    case StripColor::Green:
        return {0.30, 0.85, 0.39};
    case StripColor::Teal:
        return {0.19, 0.84, 0.71};
    case StripColor::Cyan:
        return {0.35, 0.83, 0.98};
    case StripColor::Blue:
        return {0.39, 0.60, 1.00};
    case StripColor::Purple:
        return {0.75, 0.52, 1.00};
    case StripColor::Pink:
        return {1.00, 0.42, 0.71};
    }
    // A value outside the enumerators gets the zero defaults of StripRgb, which is black and not
    // the grey of Plain.
    return {};
}
