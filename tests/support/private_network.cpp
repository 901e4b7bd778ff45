#include "private_network.h"

#include <QNetworkDatagram>
#include <QString>

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace PrivateNetwork {

namespace {

bool s_entered = false;

bool writeFile(const char *path, const std::string &text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return written;
}

// Root inside a user namespace of our own, for the unprivileged.
bool enterAsUser()
{
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET) != 0)
        return false;
    return writeFile("/proc/self/setgroups", "deny") &&
        writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
        writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

bool bringUpLoopback()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP | IFF_RUNNING;
    up = up && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    ::close(fd);
    return up;
}

// A resolv.conf that sends every query to 127.0.0.1, once, and waits long for it.
bool pointResolverAtLoopback()
{
    char path[] = "/tmp/fennerwhisk-resolv-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0)
        return false;
    const std::string text = "nameserver 127.0.0.1\noptions timeout:20 attempts:1\n";
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    const auto mountOverResolvConf = [&path] {
        return ::mount(path, "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0;
    };
    bool mounted = written && mountOverResolvConf();
    // A process started from one that entered already (a death test's fresh child) finds there
    // the file of that one, unlinked: nothing can be mounted over it until it goes.
    if (written && !mounted && ::umount2("/etc/resolv.conf", MNT_DETACH) == 0)
        mounted = mountOverResolvConf();
    // Without a resolv.conf the resolver asks 127.0.0.1 all the same.
    mounted = mounted || (written && ::access("/etc/resolv.conf", F_OK) != 0);
    ::unlink(path); // the mount keeps the file for as long as the namespace lives
    return mounted;
}

} // namespace

bool enter()
{
    if (s_entered)
        return true;
    if (::unshare(CLONE_NEWNS | CLONE_NEWNET) != 0 && !enterAsUser())
        return false;
    // Mounts made here must not reach the rest of the machine.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        std::fprintf(stderr, "private network: cannot make the mounts private\n");
        std::abort();
    }
    if (!bringUpLoopback() || !pointResolverAtLoopback()) {
        // Past unshare() there is no way back: the loopback or resolver set-up failing leaves
        // the process without a network it can use.
        std::fprintf(stderr, "private network: cannot set up loopback and the resolver\n");
        std::abort();
    }
    s_entered = true;
    return true;
}

bool entered()
{
    return s_entered;
}

} // namespace PrivateNetwork

SilentNameServer::SilentNameServer()
{
    if (PrivateNetwork::entered())
        m_socket.bind(QHostAddress::LocalHost, 53);
}

int SilentNameServer::queries()
{
    receive();
    return m_queries;
}

QStringList SilentNameServer::names()
{
    receive();
    return m_names;
}

void SilentNameServer::receive()
{
    while (m_socket.hasPendingDatagrams()) {
        const QByteArray query = m_socket.receiveDatagram().data();
        ++m_queries;
        // The question's name follows the 12-byte header as length-prefixed labels.
        QStringList labels;
        qsizetype at = 12;
        while (at < query.size() && query[at] > 0 && (query[at] & 0xc0) == 0 && at + 1 + query[at] <= query.size()) {
            labels.append(QString::fromLatin1(query.mid(at + 1, query[at])));
            at += 1 + query[at];
        }
        m_names.append(labels.join(u'.'));
    }
}
