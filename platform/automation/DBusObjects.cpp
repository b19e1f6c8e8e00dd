#include "automation/DBusObjects.h"

#include "automation/DBusErrors.h"
#include "automation/DBusProxy.h"
#include "automation/InProcessClasses.h"
#include "automation/InterfaceXml.h"
#include "msgloop/MessageLoop.h"

#include <QDBusError>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QTimer>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace win::automation::dbus {
namespace {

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

// 128 random bits: a peer cannot reach another peer's object by guessing its path.
QString unguessableName() {
    static std::random_device random;
    QString name;
    for (int i = 0; i < 4; ++i)
        name += QStringLiteral("%1").arg(static_cast<quint32>(random()), 8, 16, QLatin1Char('0'));
    return name;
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

class ObjectTable : public QDBusVirtualObject {
public:
    static ObjectTable& instance() {
        static ObjectTable* table = new ObjectTable(); // lives as long as the connection
        return *table;
    }

    QString exportFor(const DispatchPtr& object, const QString& peer) {
        auto known = paths_.find(object.get());
        QString path;
        if (known != paths_.end()) {
            path = known->second;
        } else {
            path = QStringLiteral("%1/%2").arg(kObjectsPath, unguessableName());
            entries_[path].object = object;
            paths_[object.get()] = path;
        }
        ++entries_[path].refs[peer];
        watch(peer);
        return path;
    }

    DispatchPtr find(const QString& path) const {
        auto it = entries_.find(path);
        return it == entries_.end() ? nullptr : it->second.object;
    }

    // Only a peer the object was handed to (it created it, or got it in a reply or an event)
    // reaches it; to every other peer it does not exist.
    DispatchPtr findFor(const QString& path, const QString& peer) const {
        auto it = entries_.find(path);
        if (it == entries_.end() || !it->second.refs.count(peer))
            return nullptr;
        return it->second.object;
    }

    void release(const QString& path, const QString& peer) {
        auto it = entries_.find(path);
        if (it == entries_.end())
            return;
        auto ref = it->second.refs.find(peer);
        if (ref == it->second.refs.end())
            return;
        if (--ref->second == 0)
            it->second.refs.erase(ref);
        if (it->second.refs.empty())
            withdraw(it);
    }

    void serveFactory() {
        if (!factoryServed_)
            factoryServed_ = bus().registerVirtualObject(kFactoryPath, this);
    }

    std::size_t size() const { return entries_.size(); }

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
            const QString prefix = QLatin1String(kObjectsPath) + '/';
            for (const auto& [child, entry] : entries_) {
                if (entry.refs.count(peer))
                    nodes += QStringLiteral("<node name=\"%1\"/>").arg(child.mid(prefix.size()));
            }
            return nodes;
        }
        DispatchPtr object = findFor(path, peer);
        if (!object)
            return {};
        auto* events = dynamic_cast<ConnectionPoint*>(object->connectionPoint());
        return introspectObject(object->typeInfo(), events ? &events->eventType() : nullptr);
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        QDBusMessage reply;
        try {
            reply = handle(message);
        } catch (const ComError& error) {
            reply = errorReply(message, error);
        } catch (const std::exception& error) {
            reply = errorReply(message, ComError(E_FAIL, error.what()));
        }
        if (message.isReplyRequired())
            connection.send(reply);
        return true;
    }

private:
    struct Entry {
        DispatchPtr object;
        std::map<QString, int> refs;                  // peer -> references
        std::vector<std::pair<QString, DWORD>> sinks; // peer, cookie of the sinks it connected
    };

    ObjectTable() {
        watcher_.setConnection(bus());
        watcher_.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
        QObject::connect(&watcher_, &QDBusServiceWatcher::serviceUnregistered,
                         [this](const QString& peer) { peerGone(peer); });
        bus().registerVirtualObject(kObjectsPath, this, QDBusConnection::SubPath);
    }

    void watch(const QString& peer) {
        if (!watched_.insert(peer).second)
            return;
        watcher_.addWatchedService(peer);
        // The peer may have gone before the watch was in place.
        QDBusMessage ask =
            QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                           "org.freedesktop.DBus", "NameHasOwner");
        ask << peer;
        QDBusMessage answer = bus().call(ask, QDBus::Block);
        if (answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().value(0).toBool())
            QTimer::singleShot(0, [this, peer] { peerGone(peer); });
    }

    void withdraw(std::map<QString, Entry>::iterator it) {
        // Destroying the object may call back into the table: take it out first.
        Entry gone = std::move(it->second);
        paths_.erase(gone.object.get());
        entries_.erase(it);
    }

    void peerGone(const QString& peer) {
        std::vector<QString> paths;
        for (auto& [path, entry] : entries_) {
            if (entry.refs.count(peer) || !entry.sinks.empty())
                paths.push_back(path);
        }
        for (const QString& path : paths) {
            auto it = entries_.find(path);
            if (it == entries_.end())
                continue;
            DispatchPtr object = it->second.object;
            std::vector<DWORD> cookies;
            auto& sinks = it->second.sinks;
            for (auto s = sinks.begin(); s != sinks.end();) {
                if (s->first == peer) {
                    cookies.push_back(s->second);
                    s = sinks.erase(s);
                } else {
                    ++s;
                }
            }
            it->second.refs.erase(peer);
            if (it->second.refs.empty())
                withdraw(it);
            for (DWORD cookie : cookies) {
                try {
                    if (auto* cp = object->connectionPoint())
                        cp->Unadvise(cookie);
                } catch (const ComError&) {
                }
            }
        }
    }

    QDBusMessage handle(const QDBusMessage& message) {
        const QString path = message.path();
        const bool isFactory = path == QLatin1String(kFactoryPath) && factoryServed_;
        const bool isFolder = path == QLatin1String(kObjectsPath);
        DispatchPtr object = isFactory || isFolder ? nullptr : findFor(path, message.service());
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
            release(message.path(), message.service());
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
            Variant value = fromWire(values[i]);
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
        auto& entry = entries_[message.path()];
        if (member == QLatin1String("Advise")) {
            requireSignature(message, "o");
            QString sinkPath = message.arguments().value(0).value<QDBusObjectPath>().path();
            auto sink = std::make_shared<RemoteObject>(peer, sinkPath, &cp->eventType());
            DWORD cookie = cp->Advise(sink);
            entries_[message.path()].sinks.emplace_back(peer, cookie);
            watch(peer);
            return message.createReply(QVariant::fromValue<uint>(cookie));
        }
        if (member == QLatin1String("Unadvise")) {
            requireSignature(message, "u");
            DWORD cookie = message.arguments().value(0).toUInt();
            cp->Unadvise(cookie);
            std::erase(entry.sinks, std::pair<QString, DWORD>(peer, cookie));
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
            params.positional.push_back(fromTyped(value, m->params[0].type, peer));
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
            params.positional.push_back(fromTyped(args[i], m->params[i].type, message.service()));
        Variant result = object->Invoke(m->dispId, InvokeKind::Method, params);
        if (m->result == VarType::Empty)
            return message.createReply();
        return message.createReply(toTyped(result, m->result, message.service()));
    }

    std::map<QString, Entry> entries_;
    std::map<const IDispatch*, QString> paths_;
    std::set<QString> watched_;
    QDBusServiceWatcher watcher_;
    bool factoryServed_ = false;
    bool stopping_ = false;
};

} // namespace

QDBusConnection bus() {
    EnsureMessageLoop();
    registerWireTypes();
    QDBusConnection connection = QDBusConnection::sessionBus();
    if (!connection.isConnected())
        throw ComError(CO_E_SERVER_EXEC_FAILURE,
                       "No D-Bus session bus: " + connection.lastError().message().toStdString());
    static bool serving = false;
    if (!serving) {
        serving = true;
        ObjectTable::instance();
    }
    return connection;
}

QString ownName() {
    return bus().baseService();
}

WireObject exportObject(const DispatchPtr& object, const QString& peer) {
    if (!object)
        return {ownName(), QDBusObjectPath("/")};
    if (auto* remote = dynamic_cast<RemoteObject*>(object.get()))
        return {remote->service(), QDBusObjectPath(remote->path())};
    QString path = ObjectTable::instance().exportFor(object, peer);
    return {ownName(), QDBusObjectPath(path)};
}

void releaseExport(const QString& path, const QString& peer) {
    ObjectTable::instance().release(path, peer);
}

DispatchPtr importObject(const WireObject& object) {
    const QString path = object.path.path();
    if (path.isEmpty() || path == QLatin1String("/"))
        return nullptr;
    if (object.service == ownName()) {
        DispatchPtr local = ObjectTable::instance().find(path);
        if (!local)
            throw ComError(RPC_E_DISCONNECTED,
                           "The object invoked has disconnected from its clients");
        return local;
    }
    return std::make_shared<RemoteObject>(object.service, path);
}

void serveFactory() {
    bus();
    ObjectTable::instance().serveFactory();
}

void refuseCreation() {
    ObjectTable::instance().refuseCreation();
}

std::size_t exportedObjects() {
    return ObjectTable::instance().size();
}

} // namespace win::automation::dbus
