#pragma once

#include <QStringList>
#include <QUdpSocket>

// A network of the test process's own: a network and mount namespace in which only loopback
// exists and /etc/resolv.conf names 127.0.0.1 as the only name server. Nothing a test sends can
// leave the machine, and a test can stand in for the name server (SilentNameServer).
//
// Entering must happen while the process has a single thread, so the executable that wants it
// enters before main():
//
//     const bool privateNetwork = PrivateNetwork::enter();
//
// Where namespaces are not allowed (no privileges, no user namespaces), nothing changes and
// enter() returns false; tests that need the private network then skip.
namespace PrivateNetwork {

bool enter();
bool entered();

} // namespace PrivateNetwork

// The private network's name server, which takes every query and answers none: a name looked up
// while it runs hangs until the resolver gives up. Without it, a look-up fails at once (nothing
// listens on port 53).
class SilentNameServer
{
public:
    SilentNameServer();
    bool isListening() const { return m_socket.state() == QAbstractSocket::BoundState; }
    // Queries that arrived so far.
    int queries();
    // The names they asked for, in order of arrival (a name asked twice is listed twice).
    QStringList names();

private:
    void receive();

    QUdpSocket m_socket;
    int m_queries = 0;
    QStringList m_names;
};
