#pragma once

// What crosses the bus between our processes: the names of our interfaces and paths, and the
// D-Bus types an object's address and a tagged value travel as.

#include "automation/Variant.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QList>
#include <QString>

namespace win::automation::dbus {

inline constexpr const char* kDispatchInterface = "org.zq.Automation.Dispatch";
inline constexpr const char* kConnectionPointInterface = "org.zq.Automation.ConnectionPoint";
inline constexpr const char* kFactoryInterface = "org.zq.Automation.ClassFactory";
inline constexpr const char* kFactoryPath = "/Factory";
inline constexpr const char* kObjectsPath = "/objects";
inline constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";

// An object of some process: the unique name of its process, its path there, and the D-Bus
// interface its type has ("" for none), by which a receiver knows the identifiers it was
// told for that interface's members.
struct WireObject {
    QString service;
    QDBusObjectPath path;
    QString interfaceName;
};

struct WireValue {
    uchar tag = 0; // the VarType
    QDBusVariant value;
};
using WireValues = QList<WireValue>;

QDBusArgument& operator<<(QDBusArgument& out, const WireObject& object);
const QDBusArgument& operator>>(const QDBusArgument& in, WireObject& object);
QDBusArgument& operator<<(QDBusArgument& out, const WireValue& value);
const QDBusArgument& operator>>(const QDBusArgument& in, WireValue& value);

void registerWireTypes();

// The D-Bus signature a value of the declared type travels as in a typed member.
QString signatureOf(VarType declared);

} // namespace win::automation::dbus

Q_DECLARE_METATYPE(win::automation::dbus::WireObject)
Q_DECLARE_METATYPE(win::automation::dbus::WireValue)
