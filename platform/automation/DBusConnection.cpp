#include "automation/DBusConnection.h"

#include "automation/DBusWire.h"
#include "machine/ComError.h"
#include "msgloop/MessageLoop.h"

#include <QDBusError>

namespace win::automation::dbus {

QDBusConnection bus() {
    EnsureMessageLoop();
    registerWireTypes();
    QDBusConnection connection = QDBusConnection::sessionBus();
    if (!connection.isConnected())
        throw ComError(CO_E_SERVER_EXEC_FAILURE,
                       "No D-Bus session bus: " + connection.lastError().message().toStdString());
    return connection;
}

QString ownName() {
    return bus().baseService();
}

QDBusMessage askBus(const char* method, const QString& name) {
    QDBusMessage ask = QDBusMessage::createMethodCall(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method);
    ask << name;
    return bus().call(ask, QDBus::Block, 5000);
}

} // namespace win::automation::dbus
