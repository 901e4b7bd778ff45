#pragma once

#include "core/platform/user_defaults.h"

#include <QTemporaryDir>

#include <optional>

// A defaults suite in a fresh temporary folder. reopen() drops this handle and opens the
// suite again from its file, proving a round trip through the disk.
class TempSuite
{
public:
    TempSuite() : m_suite(UserDefaults::atPath(path())) { }

    QString path() const { return m_dir.filePath(QStringLiteral("test-suite.plist")); }
    UserDefaults &suite() { return *m_suite; }

    UserDefaults &reopen()
    {
        m_suite->synchronize();
        m_suite.reset();
        m_suite.emplace(UserDefaults::atPath(path()));
        return *m_suite;
    }

private:
    QTemporaryDir m_dir;
    std::optional<UserDefaults> m_suite;
};
