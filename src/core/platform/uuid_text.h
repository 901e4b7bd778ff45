#pragma once

#include <QString>
#include <QStringView>
#include <QUuid>

#include <optional>

// UUIDs as text: the canonical upper-case 8-4-4-4-12 form on output; on input exactly
// 36 characters with hyphens at 8, 13, 18 and 23 and hexadecimal digits elsewhere, in
// either case (no braces, no other separators).
namespace UuidText {

QString toString(const QUuid &uuid);
std::optional<QUuid> parse(QStringView text);

} // namespace UuidText
