#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <optional>
#include <utility>

// Environment variables set for as long as it lives, and put back as they were afterwards:
//
//     ScopedEnvironment environment;
//     environment.clearNetworkSettings();   // no proxy, no certificate store of the caller's
//     environment.set("https_proxy", proxy.address());
class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;
    ~ScopedEnvironment()
    {
        // Latest first: a variable changed twice gets the value it had before the first change.
        for (auto saved = m_saved.crbegin(); saved != m_saved.crend(); ++saved) {
            if (saved->second)
                qputenv(saved->first.constData(), *saved->second);
            else
                qunsetenv(saved->first.constData());
        }
    }

    void set(const char *name, const QByteArray &value)
    {
        save(name);
        qputenv(name, value);
    }
    void unset(const char *name)
    {
        save(name);
        qunsetenv(name);
    }
    // Every variable that names a proxy or a certificate store: a test sets its own.
    void clearNetworkSettings()
    {
        for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                                 "no_proxy", "NO_PROXY", "SSL_CERT_FILE", "SSL_CERT_DIR"})
            unset(name);
    }

private:
    void save(const char *name)
    {
        m_saved.append(
            {QByteArray(name), qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
    }

    QList<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};
