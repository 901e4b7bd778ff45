#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Which addresses the program may hand to a browser or fetch as a web document. Links come
// from feeds and pages on the open web, so only absolute http and https addresses with a host
// pass; everything else (javascript:, file:, data:, mailto:, relative or scheme-relative links,
// text that is no URL) is refused.
namespace LinkPolicy {

bool mayOpen(const QUrl &url);

// The link as a URL that may be opened, or nothing. The text is taken as written: no
// trimming, no scheme guessing, no resolving against a page.
std::optional<QUrl> openable(const QString &link);

} // namespace LinkPolicy
