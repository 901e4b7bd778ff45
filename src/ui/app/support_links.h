#pragma once

#include <QUrl>

#include <optional>

// The maker's help and support addresses. The maker's site has no public host for this
// build: every link is absent, and menus hide the entries whose link is absent.
namespace SupportLinks {

// The maker's web host ("https://example.org") and support mailbox; empty in this build.
inline constexpr char siteBase[] = "";
inline constexpr char supportMailbox[] = "";

std::optional<QUrl> help();
std::optional<QUrl> installGuide();
std::optional<QUrl> website();
std::optional<QUrl> terms();
std::optional<QUrl> privacy();
std::optional<QUrl> supportMail();

// Creates the logs folder if needed and shows it in the file manager (selected, where the file
// manager can), else opens it.
void openLogsFolder();

} // namespace SupportLinks
