#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

namespace rv::test {

// Tests that serve on fixed addresses (the simulated controller's 127.0.0.N,
// ports 80 and 81) collide with a second run and with any local server there.
// A test executable whose ctest entry sets RV_TEST_PRIVATE_NETWORK=1 gets a
// network namespace of its own at start, holding only its loopback, so every
// address is free in it.

// Called by the test mains before any thread starts: enters the namespace
// when the environment asks for it. Remembers why when the system refuses.
void enterPrivateNetworkIfAsked();

// Empty when the ports can be served on at address: in a private network, or
// because they are free right now. Otherwise the reason to skip the test.
QString fixedPortsUnavailableReason(const QHostAddress &address, const QList<quint16> &ports);

}  // namespace rv::test
