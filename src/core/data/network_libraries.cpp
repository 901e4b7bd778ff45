#include "core/data/network_libraries.h"

#include "core/platform/log.h"

#include <QFile>

#include <openssl/crypto.h>

#include <cstdlib>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace NetworkLibraries {

void prepare()
{
    keepTlsStateUntilExit();
    if (const std::optional<QString> dropped = dropUnusableKeyLogFile())
        qCWarning(Log::data()).noquote() << Log::printable(*dropped);
}

void keepTlsStateUntilExit()
{
    // Only the first initialisation decides; anything that starts OpenSSL later (libcurl, Qt's
    // TLS backend) finds it done.
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
}

std::optional<QString> dropUnusableKeyLogFile()
{
    const char *const path = std::getenv("SSLKEYLOGFILE");
    if (!path || !*path)
        return std::nullopt;
    // stat() follows a link, as opening it would, and waits on nothing.
    struct stat status = {};
    if (::stat(path, &status) != 0 || S_ISREG(status.st_mode))
        return std::nullopt;
    const QString line =
        u"SSLKEYLOGFILE "_s + QFile::decodeName(path) + u" is not a regular file; no TLS keys are logged"_s;
    ::unsetenv("SSLKEYLOGFILE");
    return line;
}

} // namespace NetworkLibraries
