#include "automation/DBusProxy.h"

#include "automation/DBusConnection.h"
#include "automation/DBusErrors.h"
#include "automation/DBusExports.h"
#include "machine/AsciiCase.h"
#include "msgloop/TerminationSignals.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <csignal>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <unistd.h>

namespace win::automation::dbus {
namespace {

class RemoteConnectionPoint : public IConnectionPoint {
public:
    explicit RemoteConnectionPoint(RemoteObject& owner) : owner_(owner) {}

    DWORD Advise(DispatchPtr sink) override {
        if (!sink)
            throw ComError(E_INVALIDARG, "No sink to connect");
        WireObject exported = exportObject(sink, owner_.service());
        QDBusMessage call = QDBusMessage::createMethodCall(owner_.service(), owner_.path(),
                                                           kConnectionPointInterface, "Advise");
        call << QVariant::fromValue(exported.path);
        try {
            return callAndWait(call).arguments().value(0).toUInt();
        } catch (const ComError&) {
            withdrawObject(exported, owner_.service());
            throw;
        }
    }

    void Unadvise(DWORD cookie) override {
        QDBusMessage call = QDBusMessage::createMethodCall(owner_.service(), owner_.path(),
                                                           kConnectionPointInterface, "Unadvise");
        call << QVariant::fromValue<uint>(cookie);
        callAndWait(call);
    }

private:
    RemoteObject& owner_;
};

struct CallBounds {
    std::map<QString, std::chrono::milliseconds> byPeer;
    std::set<QString> ended;
};

CallBounds& callBounds() {
    static CallBounds bounds;
    return bounds;
}

// The identifiers peers gave for the members of their interfaces, by peer and interface (or
// path, for an object of no known interface), kept while this process holds a proxy of the
// peer: a peer's identifiers stay what they are for as long as its connection lives, and a
// bus never gives a unique name twice.
class PeerMemberIds {
public:
    static PeerMemberIds& instance() {
        static auto* ids = new PeerMemberIds(); // proxies held by statics outlive any static
        return *ids;
    }
    void hold(const QString& peer) { ++proxies_[peer]; }
    void letGo(const QString& peer) {
        const auto held = proxies_.find(peer);
        if (held == proxies_.end() || --held->second > 0)
            return;
        proxies_.erase(held);
        std::erase_if(ids_, [&](const auto& entry) { return entry.first.first == peer; });
    }
    std::optional<DISPID> find(const QString& peer, const QString& scope,
                               const std::string& name) const {
        const auto members = ids_.find({peer, scope});
        if (members == ids_.end())
            return std::nullopt;
        const auto id = members->second.find(name);
        if (id == members->second.end())
            return std::nullopt;
        return id->second;
    }
    void keep(const QString& peer, const QString& scope, const std::string& name, DISPID id) {
        ids_[{peer, scope}][name] = id;
    }

private:
    std::map<QString, int> proxies_;
    // (peer, scope) -> lower-cased name -> identifier
    std::map<std::pair<QString, QString>, std::map<std::string, DISPID>> ids_;
};

// A client's sink answers when its handler returns, which may be when a user closes a message
// box: its calls wait without a bound. Once the process is asked to end, a sink's call that
// waits, or is made from then on, waits this much more at most.
constexpr std::chrono::seconds kSinkGraceAfterTermination{5};

// The call's reply, waited for in the event loop, so that calls and timers that reach this
// thread are served meanwhile. (QDBus::BlockWithGui does the same, but in this Qt it loses a
// reply that arrives between sending the call and starting its wait, and then waits for ever;
// a watcher also sees a reply that came first.) A wait that `yieldsToTermination` gives up
// kSinkGraceAfterTermination after a termination signal, with RPC_E_CALL_CANCELED.
QDBusMessage callServingEvents(const QDBusMessage& call, int timeout, bool yieldsToTermination) {
    QDBusPendingCall pending = bus().asyncCall(call, timeout);
    if (!pending.isFinished()) {
        QDBusPendingCallWatcher watcher(pending);
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        QTimer grace;
        grace.setSingleShot(true);
        QObject::connect(&grace, &QTimer::timeout, &loop, &QEventLoop::quit);
        auto startGrace = [&grace] {
            if (!grace.isActive())
                grace.start(kSinkGraceAfterTermination);
        };
        std::optional<TerminationWatch> termination;
        if (yieldsToTermination) {
            termination.emplace([startGrace](int) { startGrace(); });
            if (TerminationRequested())
                startGrace();
        }
        loop.exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
        if (!pending.isFinished())
            throw ComError(RPC_E_CALL_CANCELED,
                           "The call was cancelled: the client did not answer before this "
                           "process ended");
    }
    return pending.reply();
}

QDBusMessage waitForReply(const QDBusMessage& call, std::optional<std::chrono::milliseconds> bound,
                          bool yieldsToTermination = false) {
    // INT_MAX is the bus's "no time limit": a batch call, or an event whose handler shows a
    // message box, takes as long as it takes; a peer that dies ends the wait at once.
    const int timeout =
        bound ? static_cast<int>(std::clamp<long long>(bound->count(), 1, INT_MAX - 1)) : INT_MAX;
    const auto started = std::chrono::steady_clock::now();
    QDBusMessage reply = callServingEvents(call, timeout, yieldsToTermination);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // The bus answers NoReply too when the peer leaves without answering: only a wait
        // that lasted the whole bound is a peer that did not answer. The wait's timer is a
        // coarse one, which may end it up to 5% early.
        const auto waited = std::chrono::steady_clock::now() - started;
        const bool noReply =
            reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply");
        const bool timedOut =
            bound && noReply && waited + *bound / 20 + std::chrono::milliseconds(100) >= *bound;
        if (timedOut) {
            endPeer(call.service());
            throw ComError(RPC_E_TIMEOUT, "The server did not answer within " +
                                              std::to_string((bound->count() + 999) / 1000) +
                                              " seconds; its process was ended");
        }
        throw comErrorOf(reply);
    }
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw ComError(RPC_E_CALL_FAILED_HR, "The remote procedure call failed");
    return reply;
}

} // namespace

QDBusMessage callAndWait(const QDBusMessage& call) {
    const auto& byPeer = callBounds().byPeer;
    const auto found = byPeer.find(call.service());
    return waitForReply(call, found == byPeer.end()
                                  ? std::nullopt
                                  : std::optional<std::chrono::milliseconds>(found->second));
}

QDBusMessage callAndWait(const QDBusMessage& call, std::chrono::milliseconds bound) {
    return waitForReply(call, bound);
}

void setCallBound(const QString& peer, std::chrono::milliseconds bound) {
    callBounds().byPeer[peer] = bound;
}

void endPeer(const QString& name) {
    QString unique = name;
    if (!name.startsWith(QLatin1Char(':'))) {
        const QDBusMessage owner = askBus("GetNameOwner", name);
        if (owner.type() != QDBusMessage::ReplyMessage)
            return;
        unique = owner.arguments().value(0).toString();
    }
    callBounds().ended.insert(unique);
    const QDBusMessage process = askBus("GetConnectionUnixProcessID", unique);
    if (process.type() != QDBusMessage::ReplyMessage)
        return;
    const auto pid = static_cast<pid_t>(process.arguments().value(0).toUInt());
    if (pid <= 1 || pid == getpid())
        return;
    ::kill(pid, SIGKILL);
    // Until the bus has seen the connection go, its well-known names would still reach it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
        const QDBusMessage owned = askBus("NameHasOwner", unique);
        if (owned.type() != QDBusMessage::ReplyMessage || !owned.arguments().value(0).toBool())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool peerConnected(const QString& peer) {
    if (callBounds().ended.count(peer))
        return false;
    const QDBusMessage owned = askBus("NameHasOwner", peer);
    return owned.type() != QDBusMessage::ReplyMessage || owned.arguments().value(0).toBool();
}

DispatchPtr makeProxy(const QString& service, const QString& path, const QString& interfaceName) {
    return std::make_shared<RemoteObject>(service, path, interfaceName);
}

RemoteObject::RemoteObject(QString service, QString path, QString interfaceName,
                           const TypeInfo* type, Calls calls)
    : service_(std::move(service)), path_(std::move(path)),
      interfaceName_(type ? QString::fromStdString(type->dbusInterface())
                          : std::move(interfaceName)),
      type_(type), calls_(calls) {
    PeerMemberIds::instance().hold(service_);
}

RemoteObject::~RemoteObject() {
    PeerMemberIds::instance().letGo(service_);
    // A proxy that outlives the program's application object has nobody to tell.
    if (!QCoreApplication::instance())
        return;
    QDBusConnection connection = QDBusConnection::sessionBus();
    if (!connection.isConnected())
        return;
    QDBusMessage release =
        QDBusMessage::createMethodCall(service_, path_, kDispatchInterface, "Release");
    release.setAutoStartService(false);
    connection.send(release);
}

DISPID RemoteObject::GetIDOfName(std::string_view name) {
    if (type_)
        return type_->idOfName(name);
    const QString scope = interfaceName_.isEmpty() ? path_ : interfaceName_;
    const std::string key = win::asciiLower(name);
    auto& known = PeerMemberIds::instance();
    if (const auto id = known.find(service_, scope, key))
        return *id;
    QDBusMessage call =
        QDBusMessage::createMethodCall(service_, path_, kDispatchInterface, "GetIDsOfNames");
    call << QString::fromStdString(std::string(name));
    const DISPID id = callAndWait(call).arguments().value(0).toInt();
    known.keep(service_, scope, key, id);
    return id;
}

Variant RemoteObject::Invoke(DISPID id, InvokeKind kind, const DispParams& params) {
    if (calls_ == Calls::Typed)
        return invokeTyped(id, kind, params);
    WireValues values;
    QStringList names;
    for (const auto& value : params.positional)
        values << toWire(value, service_);
    for (const auto& [name, value] : params.named) {
        values << toWire(value, service_);
        names << QString::fromStdString(name);
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(service_, path_, kDispatchInterface, "Invoke");
    call << QString() << id << static_cast<int>(kind) << QVariant::fromValue(values) << names;
    QDBusMessage reply = callAndWait(call);
    if (reply.signature() != QLatin1String("(yv)"))
        throw ComError(DISP_E_TYPEMISMATCH, "Type mismatch: the reply to Invoke is (" +
                                                reply.signature().toStdString() + ")");
    const QVariant result = reply.arguments().value(0);
    return fromWire(qdbus_cast<WireValue>(result.value<QDBusArgument>()), reply.service(),
                    makeProxy);
}

Variant RemoteObject::invokeTyped(DISPID id, InvokeKind kind, const DispParams& params) {
    const MemberInfo* member = type_ ? type_->find(id, kind) : nullptr;
    if (!member || member->kind != MemberKind::Method)
        throw ComError(DISP_E_MEMBERNOTFOUND, "Member not found: " + std::to_string(id));
    if (!params.named.empty() || params.positional.size() > member->params.size())
        throw ComError(DISP_E_BADPARAMCOUNT, "Wrong number of arguments: " + member->name);
    QDBusMessage call = QDBusMessage::createMethodCall(service_, path_, interfaceName_,
                                                       QString::fromStdString(member->name));
    for (std::size_t i = 0; i < member->params.size(); ++i) {
        const ParamInfo& p = member->params[i];
        Variant value = i < params.positional.size() ? params.positional[i] : Variant::missing();
        if (value.isMissing() && p.defaultValue)
            value = *p.defaultValue;
        if (value.isMissing())
            throw ComError(DISP_E_PARAMNOTOPTIONAL, "Argument not optional: " + p.name);
        call << toTyped(value, p.type, service_);
    }
    QDBusMessage reply = callSink(call);
    if (member->result == VarType::Empty || reply.arguments().isEmpty())
        return Variant();
    return fromTyped(reply.arguments().value(0), member->result, reply.service(), makeProxy);
}

QDBusMessage RemoteObject::callSink(const QDBusMessage& call) {
    try {
        return waitForReply(call, std::nullopt, true);
    } catch (const ComError& error) {
        // A client whose connection is gone, or that did not answer before this process
        // ended, gets nothing more: what it holds is given back and its sinks disconnected
        // now, not when (or if) the bus's word of its leaving arrives.
        if (error.code() == RPC_E_CALL_CANCELED || !peerConnected(service_))
            dropPeer(service_);
        throw;
    }
}

IConnectionPoint* RemoteObject::connectionPoint() {
    if (!connectionPoint_)
        connectionPoint_ = std::make_unique<RemoteConnectionPoint>(*this);
    return connectionPoint_.get();
}

} // namespace win::automation::dbus
