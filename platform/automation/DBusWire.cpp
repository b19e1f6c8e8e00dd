/*
 * Marshals the two wire structs for Qt D-Bus and maps declared types to the signatures of typed
 * members. An address is written as a struct of its service, path and interface name, and a tagged
 * value as a struct of its tag byte and its variant. Each reader takes the fields back in the same
 * order as its writer, so the two halves of each pair must change together. registerWireTypes has
 * to run before any of these types goes into or comes out of a message.
 */
#include "automation/DBusWire.h"

#include <QDBusMetaType>

namespace win::automation::dbus {

QDBusArgument& operator<<(QDBusArgument& out, const WireObject& object) {
    out.beginStructure();
    out << object.service << object.path << object.interfaceName;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, WireObject& object) {
    in.beginStructure();
    in >> object.service >> object.path >> object.interfaceName;
    in.endStructure();
    return in;
}
QDBusArgument& operator<<(QDBusArgument& out, const WireValue& value) {
    out.beginStructure();
    out << value.tag << value.value;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, WireValue& value) {
    in.beginStructure();
    in >> value.tag >> value.value;
    in.endStructure();
    return in;
}

void registerWireTypes() {
    // Calls after the first return at once, so every user of the wire types may call this first.
    static bool done = false;
    if (done)
        return;
    done = true;
    qDBusRegisterMetaType<WireObject>();
    qDBusRegisterMetaType<WireValue>();
    qDBusRegisterMetaType<WireValues>();
}

// Boolean shares n with Integer, so a typed member's signature alone cannot tell them apart; Empty
// and every unlisted type travel as a variant.
QString signatureOf(VarType declared) {
    switch (declared) {
    case VarType::Bool:
    case VarType::Integer:
        return "n";
    case VarType::Long:
        return "i";
    case VarType::Double:
        return "d";
    case VarType::String:
        return "s";
    case VarType::Collection:
        return "as";
    case VarType::Object:
        return "o";
    default:
        return "v";
    }
}

} // namespace win::automation::dbus
