#include "automation/DBusValues.h"

#include "automation/Collection.h"
#include "automation/DBusConnection.h"
#include "automation/DBusExports.h"

#include <QDBusMetaType>
#include <QStringList>

namespace win::automation::dbus {

WireObject exportObject(const DispatchPtr& object, const QString& peer) {
    if (!object)
        return {ownName(), QDBusObjectPath("/"), QString()};
    if (auto* remote = dynamic_cast<const RemoteReference*>(object.get()))
        return {remote->service(), QDBusObjectPath(remote->path()), remote->interfaceName()};
    const TypeInfo* type = object->typeInfo();
    return {ownName(), QDBusObjectPath(exportFor(object, peer)),
            type ? QString::fromStdString(type->dbusInterface()) : QString()};
}

void withdrawObject(const WireObject& object, const QString& peer) {
    if (object.service == ownName())
        releaseExport(object.path.path(), peer);
}

DispatchPtr importObject(const WireObject& object, const QString& sender, ProxyMaker proxyFor) {
    const QString path = object.path.path();
    if (path.isEmpty() || path == QLatin1String("/"))
        return nullptr;
    // An object of ours, as the sender holds it: to a sender it was not handed to it does
    // not exist, as for its calls.
    if (object.service == ownName()) {
        DispatchPtr local = exportedObjectFor(path, sender);
        if (!local)
            throw ComError(RPC_E_DISCONNECTED,
                           "The object invoked has disconnected from its clients");
        return local;
    }
    // The proxy of an object of a third process would give back, on its release, what this
    // process holds of it.
    if (object.service != sender)
        throw ComError(E_ACCESSDENIED, "Access denied: an object argument must be an object of "
                                       "the caller or one it was handed");
    return proxyFor(object.service, path, object.interfaceName);
}

namespace {

QStringList stringsOf(const CollectionPtr& collection) {
    QStringList out;
    if (!collection)
        return out;
    for (const auto& item : collection->strings())
        out << QString::fromStdString(item);
    return out;
}

CollectionPtr collectionOf(const QStringList& strings) {
    auto collection = Collection::create();
    for (const auto& s : strings)
        collection->Add(Variant(s.toStdString()));
    return collection;
}

[[noreturn]] void badValue(const QVariant& value) {
    // An invalid QVariant (a value of no type) has no type name.
    const char* type = value.isValid() ? value.typeName() : nullptr;
    throw ComError(DISP_E_TYPEMISMATCH,
                   std::string("Type mismatch: D-Bus value of type ") + (type ? type : "(none)"));
}

// The payload as its container type when it has the signature expected; a payload of
// another shape never reaches the demarshaller.
bool isArgumentOf(const QVariant& value, const char* signature) {
    return value.metaType() == QMetaType::fromType<QDBusArgument>() &&
           value.value<QDBusArgument>().currentSignature() == QLatin1String(signature);
}

// A wider integer becomes a Long, the widest integer an argument takes, or is refused.
[[noreturn]] void outOfRange(const QVariant& value) {
    throw ComError(DISP_E_OVERFLOW, "Overflow: the argument " + value.toString().toStdString() +
                                        " is out of the range of a Long (-2147483648 to "
                                        "2147483647)");
}

// A plain D-Bus value (as a D-Bus client sends it in a variant) as a Variant.
Variant fromPlain(const QVariant& value, const QString& sender, ProxyMaker proxyFor) {
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return Variant(value.toBool());
    case QMetaType::Short:
        return Variant(static_cast<std::int16_t>(value.value<short>()));
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::Int:
        return Variant(static_cast<std::int32_t>(value.toInt()));
    case QMetaType::UInt:
    case QMetaType::LongLong: {
        const qlonglong n = value.toLongLong();
        if (n < INT32_MIN || n > INT32_MAX)
            outOfRange(value);
        return Variant(static_cast<std::int32_t>(n));
    }
    case QMetaType::ULongLong: {
        // Read as signed, 2^64 - 1 would pass for -1.
        const qulonglong n = value.toULongLong();
        if (n > static_cast<qulonglong>(INT32_MAX))
            outOfRange(value);
        return Variant(static_cast<std::int32_t>(n));
    }
    case QMetaType::Double:
        return Variant(value.toDouble());
    case QMetaType::QString:
        return Variant(value.toString().toStdString());
    case QMetaType::QStringList:
        return Variant(collectionOf(value.toStringList()));
    default:
        break;
    }
    if (value.canConvert<QDBusObjectPath>() &&
        value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return Variant(
            importObject({sender, value.value<QDBusObjectPath>(), QString()}, sender, proxyFor));
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        return fromPlain(value.value<QDBusVariant>().variant(), sender, proxyFor);
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const auto arg = value.value<QDBusArgument>();
        if (arg.currentSignature() == "as")
            return Variant(collectionOf(qdbus_cast<QStringList>(arg)));
        if (arg.currentSignature() == "(yv)")
            return fromWire(qdbus_cast<WireValue>(arg), sender, proxyFor);
    }
    badValue(value);
}

// A value as the declared type's own D-Bus type carries it.
QVariant typedPayload(const Variant& v, const QString& peer) {
    switch (v.type()) {
    case VarType::Bool:
        return QVariant::fromValue<short>(v.rawBool());
    case VarType::Integer:
        return QVariant::fromValue<short>(v.toInteger());
    case VarType::Long:
        return QVariant::fromValue<int>(v.toLong());
    case VarType::Double:
        return QVariant::fromValue<double>(v.toDouble());
    case VarType::String:
        return QString::fromStdString(v.toString());
    case VarType::Collection:
        return stringsOf(v.toCollection());
    case VarType::Object:
        return QVariant::fromValue(exportObject(v.toObject(), peer).path);
    default:
        return QString(); // Empty and Missing have no D-Bus value of their own
    }
}

} // namespace

WireValue toWire(const Variant& value, const QString& peer) {
    WireValue wire;
    wire.tag = static_cast<uchar>(value.type());
    QVariant payload;
    switch (value.type()) {
    case VarType::Bool:
    case VarType::Integer:
    case VarType::Long:
    case VarType::Double:
    case VarType::String:
    case VarType::Collection:
        payload = typedPayload(value, peer);
        break;
    case VarType::Object:
        // With the object's process, which may be a third one.
        payload = QVariant::fromValue(exportObject(value.toObject(), peer));
        break;
    default:
        payload = QVariant::fromValue<int>(0);
        break; // Empty, Missing: the tag says it all
    }
    wire.value = QDBusVariant(payload);
    return wire;
}

Variant fromWire(const WireValue& wire, const QString& sender, ProxyMaker proxyFor) {
    const QVariant payload = wire.value.variant();
    switch (static_cast<VarType>(wire.tag)) {
    case VarType::Empty:
        return Variant();
    case VarType::Missing:
        return Variant::missing();
    case VarType::Bool:
        if (payload.metaType().id() == QMetaType::Short)
            return Variant::boolean(payload.value<short>());
        break;
    case VarType::Integer:
        if (payload.metaType().id() == QMetaType::Short)
            return Variant(static_cast<std::int16_t>(payload.value<short>()));
        break;
    case VarType::Long:
        if (payload.metaType().id() == QMetaType::Int)
            return Variant(static_cast<std::int32_t>(payload.toInt()));
        break;
    case VarType::Double:
        if (payload.metaType().id() == QMetaType::Double)
            return Variant(payload.toDouble());
        break;
    case VarType::String:
        if (payload.metaType().id() == QMetaType::QString)
            return Variant(payload.toString().toStdString());
        break;
    case VarType::Collection:
        if (isArgumentOf(payload, "as"))
            return Variant(collectionOf(qdbus_cast<QStringList>(payload.value<QDBusArgument>())));
        if (payload.metaType().id() == QMetaType::QStringList)
            return Variant(collectionOf(payload.toStringList()));
        break;
    case VarType::Object:
        if (isArgumentOf(payload, "(sos)"))
            return Variant(importObject(qdbus_cast<WireObject>(payload.value<QDBusArgument>()),
                                        sender, proxyFor));
        break;
    default:
        break;
    }
    badValue(payload);
}

QVariant toTyped(const Variant& value, VarType declared, const QString& peer) {
    if (declared == VarType::Variant || declared == VarType::Empty)
        return QVariant::fromValue(QDBusVariant(typedPayload(value, peer)));
    return typedPayload(value.coerced(declared), peer);
}

Variant fromTyped(const QVariant& value, VarType declared, const QString& sender,
                  ProxyMaker proxyFor) {
    // A Boolean travels as its 16-bit number, which is kept as it is (1 stays 1).
    if (declared == VarType::Bool && value.metaType().id() == QMetaType::Short)
        return Variant::boolean(value.value<short>());
    Variant v = fromPlain(value, sender, proxyFor);
    return declared == VarType::Variant ? v : v.coerced(declared);
}

} // namespace win::automation::dbus
