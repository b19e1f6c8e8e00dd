#include "automation/DBusProxy.h"

#include "automation/DBusErrors.h"
#include "automation/DBusObjects.h"
#include "machine/AsciiCase.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <climits>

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
            releaseExport(exported.path.path(), owner_.service());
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

} // namespace

QDBusMessage callAndWait(const QDBusMessage& call) {
    // BlockWithGui waits in the event loop, so calls and timers that reach this thread are
    // served meanwhile. INT_MAX is the bus's "no time limit": a batch call, or an event whose
    // handler shows a message box, takes as long as it takes; a peer that dies ends the wait
    // at once.
    QDBusMessage reply = bus().call(call, QDBus::BlockWithGui, INT_MAX);
    if (reply.type() == QDBusMessage::ErrorMessage)
        throw comErrorOf(reply);
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw ComError(RPC_E_CALL_FAILED_HR, "The remote procedure call failed");
    return reply;
}

RemoteObject::RemoteObject(QString service, QString path, const TypeInfo* type)
    : service_(std::move(service)), path_(std::move(path)), type_(type) {}

RemoteObject::~RemoteObject() {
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
    std::string key = win::asciiLower(name);
    auto it = ids_.find(key);
    if (it != ids_.end())
        return it->second;
    QDBusMessage call =
        QDBusMessage::createMethodCall(service_, path_, kDispatchInterface, "GetIDsOfNames");
    call << QString::fromStdString(std::string(name));
    DISPID id = callAndWait(call).arguments().value(0).toInt();
    ids_[key] = id;
    return id;
}

Variant RemoteObject::Invoke(DISPID id, InvokeKind kind, const DispParams& params) {
    if (type_)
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
    return fromWire(qdbus_cast<WireValue>(result.value<QDBusArgument>()));
}

Variant RemoteObject::invokeTyped(DISPID id, InvokeKind kind, const DispParams& params) {
    const MemberInfo* member = type_->find(id, kind);
    if (!member || member->kind != MemberKind::Method)
        throw ComError(DISP_E_MEMBERNOTFOUND, "Member not found: " + std::to_string(id));
    if (!params.named.empty() || params.positional.size() > member->params.size())
        throw ComError(DISP_E_BADPARAMCOUNT, "Wrong number of arguments: " + member->name);
    QDBusMessage call = QDBusMessage::createMethodCall(
        service_, path_, QString::fromStdString(type_->dbusInterface()),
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
    QDBusMessage reply = callAndWait(call);
    if (member->result == VarType::Empty || reply.arguments().isEmpty())
        return Variant();
    return fromTyped(reply.arguments().value(0), member->result, service_);
}

IConnectionPoint* RemoteObject::connectionPoint() {
    if (!connectionPoint_)
        connectionPoint_ = std::make_unique<RemoteConnectionPoint>(*this);
    return connectionPoint_.get();
}

} // namespace win::automation::dbus
