#include "automation/DBusObjects.h"

#include "automation/ConnectionPoint.h"
#include "automation/DBusConnection.h"
#include "automation/DBusErrors.h"
#include "automation/DBusExports.h"
#include "automation/DBusProxy.h"
#include "automation/DBusValues.h"
#include "automation/InProcessClasses.h"
#include "automation/InterfaceXml.h"

#include <QDBusError>
#include <QDBusVirtualObject>
#include <utility>

namespace win::automation::dbus {
namespace {

QString gCallingPeer;

// A call whose arguments do not have the shape the member takes is refused before any of
// them is converted.
void requireSignature(const QDBusMessage& message, const char* signature) {
    if (message.signature() != QLatin1String(signature))
        throw ComError(DISP_E_TYPEMISMATCH, "Type mismatch: " + message.member().toStdString() +
                                                " takes (" + signature + "), not (" +
                                                message.signature().toStdString() + ")");
}

// Clients that send a member without its interface (allowed by D-Bus) still reach the
// standard interfaces and ours.
QString interfaceOf(const QDBusMessage& message, const TypeInfo* type) {
    if (!message.interface().isEmpty())
        return message.interface();
    const QString member = message.member();
    if (member == QLatin1String("Introspect"))
        return kIntrospectableInterface;
    if (member == QLatin1String("Ping") || member == QLatin1String("GetMachineId"))
        return kPeerInterface;
    if (type && type->find(member.toStdString(), MemberKind::Method))
        return QString::fromStdString(type->dbusInterface());
    if (member == QLatin1String("Get") || member == QLatin1String("Set") ||
        member == QLatin1String("GetAll"))
        return kPropertiesInterface;
    if (member == QLatin1String("Invoke") || member == QLatin1String("GetIDsOfNames") ||
        member == QLatin1String("Release"))
        return kDispatchInterface;
    if (member == QLatin1String("Advise") || member == QLatin1String("Unadvise"))
        return kConnectionPointInterface;
    if (member == QLatin1String("CreateInstance"))
        return kFactoryInterface;
    return {};
}

Variant peekProperty(IDispatch& object, DISPID id) {
    if (auto* local = dynamic_cast<DispatchObject*>(&object))
        return local->Peek(id);
    return object.Invoke(id, InvokeKind::PropertyGet, {});
}

InvokeKind invokeKindOf(int flags) {
    int known = flags & 7;
    if (known == 0)
        throw ComError(E_INVALIDARG, "No invoke kind given");
    return static_cast<InvokeKind>(known);
}

// The one receiver of the calls to /Factory and under /objects.
class ObjectServer : public QDBusVirtualObject {
public:
    static ObjectServer& instance() {
        static ObjectServer* server = new ObjectServer(); // lives as long as the connection
        return *server;
    }

    void serveFactory() {
        if (!factoryServed_)
            factoryServed_ = bus().registerVirtualObject(kFactoryPath, this);
    }

    void refuseCreation() { stopping_ = true; }

    // What the bus library asks for itself; our own Introspect answers per peer (below).
    QString introspect(const QString& path) const override {
        if (path == QLatin1String(kFactoryPath))
            return introspectFactory();
        return {};
    }

    QString introspectFor(const QString& path, const QString& peer) const {
        if (path == QLatin1String(kFactoryPath))
            return introspectFactory();
        if (path == QLatin1String(kObjectsPath)) {
            // The peer's own objects, so that a generic browser finds them.
            QString nodes;
            for (const QString& name : exportedNamesFor(peer))
                nodes += QStringLiteral("<node name=\"%1\"/>").arg(name);
            return nodes;
        }
        DispatchPtr object = exportedObjectFor(path, peer);
        if (!object)
            return {};
        auto* events = dynamic_cast<ConnectionPoint*>(object->connectionPoint());
        return introspectObject(object->typeInfo(), events ? &events->eventType() : nullptr);
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        QDBusMessage reply;
        const QString outerPeer = std::exchange(gCallingPeer, message.service());
        try {
            reply = handle(message);
        } catch (const ComError& error) {
            reply = errorReply(message, error);
        } catch (const std::exception& error) {
            reply = errorReply(message, ComError(E_FAIL, error.what()));
        }
        gCallingPeer = outerPeer;
        if (message.isReplyRequired())
            connection.send(reply);
        return true;
    }

private:
    ObjectServer() { bus().registerVirtualObject(kObjectsPath, this, QDBusConnection::SubPath); }

    QDBusMessage handle(const QDBusMessage& message) {
        const QString path = message.path();
        const bool isFactory = path == QLatin1String(kFactoryPath) && factoryServed_;
        const bool isFolder = path == QLatin1String(kObjectsPath);
        DispatchPtr object =
            isFactory || isFolder ? nullptr : exportedObjectFor(path, message.service());
        if (!isFactory && !isFolder && !object)
            return message.createErrorReply(QDBusError::UnknownObject, "No object at " + path);
        const QString interface = interfaceOf(message, object ? object->typeInfo() : nullptr);
        if (interface == QLatin1String(kIntrospectableInterface)) {
            if (message.member() != QLatin1String("Introspect"))
                return message.createErrorReply(QDBusError::UnknownMethod, message.member());
            return message.createReply(
                introspectionDocument(introspectFor(path, message.service())));
        }
        if (interface == QLatin1String(kPeerInterface))
            return handlePeer(message);
        if (isFactory && interface == QLatin1String(kFactoryInterface))
            return handleFactory(message);
        if (!object)
            return message.createErrorReply(QDBusError::UnknownInterface, interface);
        if (interface == QLatin1String(kDispatchInterface))
            return handleDispatch(object, message);
        if (interface == QLatin1String(kConnectionPointInterface))
            return handleConnectionPoint(object, message);
        if (interface == QLatin1String(kPropertiesInterface))
            return handleProperties(object, message);
        return handleTyped(object, interface, message);
    }

    // What the bus library answers for every object of a process it serves itself.
    QDBusMessage handlePeer(const QDBusMessage& message) {
        if (message.member() == QLatin1String("Ping"))
            return message.createReply();
        if (message.member() == QLatin1String("GetMachineId")) {
            QDBusMessage ask = QDBusMessage::createMethodCall(
                "org.freedesktop.DBus", "/org/freedesktop/DBus", kPeerInterface, "GetMachineId");
            QDBusMessage answer = bus().call(ask, QDBus::Block);
            return message.createReply(answer.arguments().value(0));
        }
        return message.createErrorReply(QDBusError::UnknownMethod, message.member());
    }

    QDBusMessage handleFactory(const QDBusMessage& message) {
        if (message.member() != QLatin1String("CreateInstance"))
            return message.createErrorReply(QDBusError::UnknownMethod, message.member());
        requireSignature(message, "s");
        // A server that decided to end makes no object any more; the client starts a new one.
        if (stopping_)
            throw ComError(CO_E_SERVER_STOPPING, "The server is stopping");
        std::string name = message.arguments().value(0).toString().toStdString();
        auto info = detail::findInProcessClass(name);
        if (!info)
            throw ComError(REGDB_E_CLASSNOTREG, "Class not registered: " + name);
        DispatchPtr object = info->create();
        if (!object)
            throw ComError(E_FAIL, "The class " + name + " made no object");
        return message.createReply(
            QVariant::fromValue(QDBusObjectPath(exportFor(object, message.service()))));
    }

    QDBusMessage handleDispatch(const DispatchPtr& object, const QDBusMessage& message) {
        const QString member = message.member();
        const QList<QVariant> args = message.arguments();
        if (member == QLatin1String("Release")) {
            requireSignature(message, "");
            releaseExport(message.path(), message.service());
            return message.createReply();
        }
        if (member == QLatin1String("GetIDsOfNames")) {
            requireSignature(message, "s");
            return message.createReply(object->GetIDOfName(args.value(0).toString().toStdString()));
        }
        if (member != QLatin1String("Invoke"))
            return message.createErrorReply(QDBusError::UnknownMethod, member);
        requireSignature(message, "siia(yv)as");
        std::string name = args[0].toString().toStdString();
        DISPID id = args[1].toInt();
        InvokeKind kind = invokeKindOf(args[2].toInt());
        WireValues values = qdbus_cast<WireValues>(args[3].value<QDBusArgument>());
        QStringList names = args[4].toStringList();
        if (names.size() > values.size())
            throw ComError(E_INVALIDARG, "More argument names than arguments");
        DispParams params;
        const qsizetype firstNamed = values.size() - names.size();
        for (qsizetype i = 0; i < values.size(); ++i) {
            Variant value = fromWire(values[i], message.service(), makeProxy);
            if (i < firstNamed)
                params.positional.push_back(std::move(value));
            else
                params.named.emplace_back(names[i - firstNamed].toStdString(), std::move(value));
        }
        if (id == DISPID_UNKNOWN)
            id = object->GetIDOfName(name);
        Variant result = object->Invoke(id, kind, params);
        return message.createReply(QVariant::fromValue(toWire(result, message.service())));
    }

    QDBusMessage handleConnectionPoint(const DispatchPtr& object, const QDBusMessage& message) {
        auto* cp = dynamic_cast<ConnectionPoint*>(object->connectionPoint());
        if (!cp)
            throw ComError(E_NOINTERFACE, "The object raises no events");
        const QString member = message.member();
        const QString peer = message.service();
        if (member == QLatin1String("Advise")) {
            requireSignature(message, "o");
            QString sinkPath = message.arguments().value(0).value<QDBusObjectPath>().path();
            const TypeInfo& events = cp->eventType();
            auto sink = std::make_shared<RemoteObject>(peer, sinkPath, QString(), &events,
                                                       RemoteObject::Calls::Typed);
            DWORD cookie = cp->Advise(sink);
            noteSink(message.path(), peer, cookie);
            return message.createReply(QVariant::fromValue<uint>(cookie));
        }
        if (member == QLatin1String("Unadvise")) {
            requireSignature(message, "u");
            DWORD cookie = message.arguments().value(0).toUInt();
            cp->Unadvise(cookie);
            forgetSink(message.path(), peer, cookie);
            return message.createReply();
        }
        return message.createErrorReply(QDBusError::UnknownMethod, member);
    }

    QDBusMessage handleProperties(const DispatchPtr& object, const QDBusMessage& message) {
        const TypeInfo* type = object->typeInfo();
        const QList<QVariant> args = message.arguments();
        const QString member = message.member();
        const QString peer = message.service();
        if (!type)
            return message.createErrorReply(QDBusError::UnknownInterface, "No typed interface");
        if (member == QLatin1String("GetAll")) {
            requireSignature(message, "s");
            QVariantMap all;
            for (const auto& m : type->members()) {
                if (m.kind == MemberKind::PropertyGet && m.params.empty()) {
                    // Looking at every property at once is no read of any of them.
                    Variant value = peekProperty(*object, m.dispId);
                    all.insert(QString::fromStdString(m.name), toTyped(value, m.result, peer));
                }
            }
            return message.createReply(QVariant::fromValue(all));
        }
        std::string name = args.value(1).toString().toStdString();
        if (member == QLatin1String("Get")) {
            requireSignature(message, "ss");
            const MemberInfo* m = type->find(name, MemberKind::PropertyGet);
            if (!m || !m->params.empty())
                return message.createErrorReply(QDBusError::UnknownProperty,
                                                args.value(1).toString());
            Variant value = object->Invoke(m->dispId, InvokeKind::PropertyGet, {});
            return message.createReply(
                QVariant::fromValue(QDBusVariant(toTyped(value, m->result, peer))));
        }
        if (member == QLatin1String("Set")) {
            const MemberInfo* m = type->find(name, MemberKind::PropertyPut);
            if (!m && type->find(name, MemberKind::PropertyGet))
                return message.createErrorReply(QDBusError::PropertyReadOnly,
                                                "property is read-only");
            if (!m || m->params.size() != 1)
                return message.createErrorReply(QDBusError::UnknownProperty,
                                                args.value(1).toString());
            if (args.size() != 3 || !message.signature().startsWith(QLatin1String("ss")))
                throw ComError(DISP_E_TYPEMISMATCH, "Type mismatch: Set takes (ssv)");
            // The value in its variant, as the standard has it, or bare, as a client that
            // guessed the signature sends it.
            const QVariant value = args[2].metaType() == QMetaType::fromType<QDBusVariant>()
                                       ? args[2].value<QDBusVariant>().variant()
                                       : args[2];
            DispParams params;
            params.positional.push_back(fromTyped(value, m->params[0].type, peer, makeProxy));
            object->Invoke(m->dispId, InvokeKind::PropertyPut, params);
            return message.createReply();
        }
        return message.createErrorReply(QDBusError::UnknownMethod, member);
    }

    QDBusMessage handleTyped(const DispatchPtr& object, const QString& interface,
                             const QDBusMessage& message) {
        const TypeInfo* type = object->typeInfo();
        if (!type || interface != QString::fromStdString(type->dbusInterface()))
            return message.createErrorReply(QDBusError::UnknownInterface, interface);
        const MemberInfo* m = type->find(message.member().toStdString(), MemberKind::Method);
        if (!m)
            return message.createErrorReply(QDBusError::UnknownMethod, message.member());
        const QList<QVariant> args = message.arguments();
        if (static_cast<std::size_t>(args.size()) > m->params.size())
            throw ComError(DISP_E_BADPARAMCOUNT, "Wrong number of arguments: " + m->name);
        DispParams params;
        for (qsizetype i = 0; i < args.size(); ++i)
            params.positional.push_back(
                fromTyped(args[i], m->params[i].type, message.service(), makeProxy));
        Variant result = object->Invoke(m->dispId, InvokeKind::Method, params);
        if (m->result == VarType::Empty)
            return message.createReply();
        return message.createReply(toTyped(result, m->result, message.service()));
    }

    bool factoryServed_ = false;
    bool stopping_ = false;
};

} // namespace

QString callingPeer() {
    return gCallingPeer;
}

void serveObjects() {
    ObjectServer::instance();
}

void serveFactory() {
    ObjectServer::instance().serveFactory();
}

void refuseCreation() {
    ObjectServer::instance().refuseCreation();
}

} // namespace win::automation::dbus
