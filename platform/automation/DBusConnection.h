#pragma once

// The session bus connection of this process, the bottom of the D-Bus layer: the objects it
// exports (DBusExports, answered by DBusObjects) and its proxies of other processes' objects
// (DBusProxy) all go through it.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

namespace win::automation::dbus {

// The session bus, with the thread's message loop made and our wire types registered;
// CO_E_SERVER_EXEC_FAILURE when there is no session bus.
QDBusConnection bus();
// This process's unique name on the bus.
QString ownName();
// A question about a name to the bus itself (org.freedesktop.DBus); it answers at once.
QDBusMessage askBus(const char* method, const QString& name);

} // namespace win::automation::dbus
