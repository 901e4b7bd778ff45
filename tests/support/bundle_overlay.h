#pragma once

#include "core/data/network_environment.h"
#include "private_network.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>

// A file of the test's own mounted over libcurl's default certificate bundle, seen by this
// process alone, and taken away again at the end of its life. It starts as a copy of the real
// bundle; a test adds authorities to it, or rewrites it, while the program runs:
//
//     BundleOverlay bundle;
//     if (!bundle.isMounted())
//         GTEST_SKIP() << bundle.whyNot().toStdString();
//     bundle.append(testAuthority);   // as update-ca-certificates would
//
// It needs the private mount namespace of PrivateNetwork.
class BundleOverlay
{
public:
    BundleOverlay() : m_bundle(NetworkEnvironment::libcurlTrustDefaults().caFile)
    {
        if (!PrivateNetwork::entered()) {
            m_whyNot = QStringLiteral("no private mount namespace to replace the default bundle in");
            return;
        }
        if (m_bundle.isEmpty() || !QFileInfo(m_bundle).isFile()) {
            m_whyNot = QStringLiteral("libcurl has no default bundle file here");
            return;
        }
        QFile real(m_bundle);
        QFile copy(m_folder.filePath(QStringLiteral("bundle.pem")));
        if (!real.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly) || copy.write(real.readAll()) < 0) {
            m_whyNot = QStringLiteral("cannot copy the default bundle");
            return;
        }
        copy.close();
        if (::mount(QFile::encodeName(copy.fileName()).constData(), QFile::encodeName(m_bundle).constData(), nullptr,
                    MS_BIND, nullptr) != 0) {
            m_whyNot = QStringLiteral("cannot mount over the default bundle");
            return;
        }
        m_mounted = true;
    }
    ~BundleOverlay()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_bundle).constData(), MNT_DETACH);
    }
    BundleOverlay(const BundleOverlay &) = delete;
    BundleOverlay &operator=(const BundleOverlay &) = delete;

    bool isMounted() const { return m_mounted; }
    QString whyNot() const { return m_whyNot; }

    // Adds `pem` at the end of the file in place, through the bundle's own path.
    bool append(const QByteArray &pem) const
    {
        QFile file(m_bundle);
        return m_mounted && file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write('\n' + pem) > 0;
    }

private:
    QTemporaryDir m_folder;
    QString m_bundle;
    QString m_whyNot;
    bool m_mounted = false;
};
