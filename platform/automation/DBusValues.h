#pragma once

// How Variants travel in D-Bus messages. Two encodings:
// - generic calls (our own clients): every value as a tagged struct (yv), so that Boolean
//   numbers, Integer against Long, Empty and Missing all survive the crossing;
// - typed members (any D-Bus client, from the introspection data): the declared type's own
//   D-Bus type (Boolean and Integer n, Long i, Double d, String s, collection as, object o,
//   Variant v).
// Objects are exported to the peer the message goes to, and come back as proxies.

#include "automation/TypeInfo.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QList>
#include <QString>
#include <QVariant>

namespace win::automation::dbus {

inline constexpr const char* kDispatchInterface = "org.zq.Automation.Dispatch";
inline constexpr const char* kConnectionPointInterface = "org.zq.Automation.ConnectionPoint";
inline constexpr const char* kFactoryInterface = "org.zq.Automation.ClassFactory";
inline constexpr const char* kFactoryPath = "/Factory";
inline constexpr const char* kObjectsPath = "/objects";
inline constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";

struct WireObject {
    QString service;
    QDBusObjectPath path;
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

WireValue toWire(const Variant& value, const QString& peer);
Variant fromWire(const WireValue& wire);

QVariant toTyped(const Variant& value, VarType declared, const QString& peer);
Variant fromTyped(const QVariant& value, VarType declared, const QString& sender);
// The D-Bus signature of a declared type.
QString signatureOf(VarType declared);

} // namespace win::automation::dbus

Q_DECLARE_METATYPE(win::automation::dbus::WireObject)
Q_DECLARE_METATYPE(win::automation::dbus::WireValue)
