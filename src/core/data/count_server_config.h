#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

struct Endpoints;

// Where social counters come from. The count server has no public host, so its base address
// and access token are configured outside the program, in the environment:
//
//     FENNERWHISK_COUNT_SERVER=https://counts.example.org
//     FENNERWHISK_COUNT_TOKEN=<48 lowercase hexadecimal digits>
//
// Without both, social counters are off.
namespace CountServerConfig {

inline constexpr char serverVariable[] = "FENNERWHISK_COUNT_SERVER";
inline constexpr char tokenVariable[] = "FENNERWHISK_COUNT_TOKEN";

struct Config
{
    QUrl server{};
    QByteArray token{};

    friend bool operator==(const Config &, const Config &) = default;
};

// A usable configuration from the two texts, or nothing: the server must be an https address
// with a host (plain http only on this machine: localhost or a loopback address) and no query
// or fragment, and the token exactly 48 lowercase hexadecimal digits. Surrounding blanks are
// ignored. `problem`, when given, receives why a configuration that was set is refused.
std::optional<Config> parse(const QString &server, const QString &token, QString *problem = nullptr);

// Reads the two environment variables into the count-server fields of `endpoints`, leaving
// them empty (social counters off) when nothing usable is set. A set but unusable value is
// logged once as a warning. Call once at start-up, before the first social fetch.
void applyFromEnvironment(Endpoints &endpoints);

} // namespace CountServerConfig
