#pragma once

#include <QJsonValue>
#include <QStringView>

#include <optional>

// Numbers in replies from outside services: a JSON number, or a text holding a decimal
// number ("123.45", "-1e-3", "+7"). Anything else counts as missing, and so does a value that
// is not finite: a remote "nan" or "inf" must never reach a price.
namespace LenientNumber {

// Exactly a decimal number: an optional sign ("+" or "-"), digits with an optional fraction
// and exponent; no surrounding whitespace, no hexadecimal, no "nan" or "inf".
std::optional<double> parse(QStringView text);

std::optional<double> fromJson(const QJsonValue &value);

} // namespace LenientNumber
