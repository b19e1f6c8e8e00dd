#include "automation/CreateObject.h"

#include "automation/ClassRecords.h"
#include "automation/DBusConnection.h"
#include "automation/DBusObjects.h"
#include "automation/DBusProxy.h"
#include "automation/InProcessClasses.h"
#include "machine/Machine.h"

#include <QDBusMetaType>
#include <cstdlib>
#include <optional>

namespace win::automation {
namespace {

// The activated server must live on the creating client's machine.
void passMachineToActivation() {
    using Environment = QMap<QString, QString>;
    qDBusRegisterMetaType<Environment>();
    Environment environment;
    for (const char* name : {machine::kMachineEnvVar, "XDG_DATA_HOME"}) {
        if (const char* value = std::getenv(name))
            environment.insert(name, QString::fromLocal8Bit(value));
    }
    if (environment.isEmpty())
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus", "UpdateActivationEnvironment");
    call << QVariant::fromValue(environment);
    dbus::bus().call(call, QDBus::Block);
}

DispatchPtr createRemote(const detail::LocalServerRecord& record, std::string_view name,
                         std::optional<std::chrono::milliseconds> bound, const TypeInfo* type) {
    // The server may call back into objects of ours (event sinks, arguments).
    dbus::serveObjects();
    passMachineToActivation();
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromStdString(record.busName), dbus::kFactoryPath,
                                       dbus::kFactoryInterface, "CreateInstance");
    call << QString::fromStdString(record.clsid);
    // A server that was ending when the call reached it refuses it (or, ending meanwhile,
    // leaves it unanswered); its name is free by then, so activation starts a new one.
    constexpr int kAttempts = 3;
    for (int attempt = 1;; ++attempt) {
        try {
            QDBusMessage reply = bound ? dbus::callAndWait(call, *bound) : dbus::callAndWait(call);
            if (reply.signature() != QLatin1String("o"))
                throw ComError(CO_E_SERVER_EXEC_FAILURE,
                               "CreateInstance answered (" + reply.signature().toStdString() + ")");
            QString path = reply.arguments().value(0).value<QDBusObjectPath>().path();
            if (bound)
                dbus::setCallBound(reply.service(), *bound);
            return std::make_shared<dbus::RemoteObject>(reply.service(), path, QString(), type);
        } catch (const ComError& error) {
            const bool stopping =
                error.code() == dbus::CO_E_SERVER_STOPPING || error.code() == RPC_E_CALL_FAILED_HR;
            if (stopping && attempt < kAttempts)
                continue;
            if (error.code() == RPC_E_TIMEOUT)
                throw ComError(error.code(), "The server of " + std::string(name) +
                                                 " did not answer in time; its process was ended");
            const bool serverFailed = stopping || error.code() == RPC_E_SERVER_UNAVAILABLE_HR ||
                                      error.code() == CO_E_SERVER_EXEC_FAILURE;
            if (!serverFailed)
                throw;
            throw ComError(CO_E_SERVER_EXEC_FAILURE,
                           "Server execution failed: cannot start the server of " +
                               std::string(name) + " (" + record.executable +
                               "): " + error.description());
        }
    }
}

} // namespace

void RegisterClassFactory(ClassInfo info) {
    detail::addInProcessClass(std::move(info));
}

void UnregisterClassFactory(std::string_view progIdOrClsid) {
    detail::removeInProcessClass(progIdOrClsid);
}

ScopedClassFactory::ScopedClassFactory(ClassInfo info) : progId_(info.progId) {
    RegisterClassFactory(std::move(info));
}

ScopedClassFactory::~ScopedClassFactory() {
    UnregisterClassFactory(progId_);
}

namespace {

DispatchPtr create(std::string_view progIdOrClsid, std::optional<std::chrono::milliseconds> bound,
                   const TypeInfo* type = nullptr) {
    if (auto info = detail::findInProcessClass(progIdOrClsid)) {
        DispatchPtr object = info->create();
        if (!object)
            throw ComError(E_FAIL, "The class " + std::string(progIdOrClsid) + " made no object");
        return object;
    }
    auto record = detail::findLocalServer(progIdOrClsid);
    if (!record)
        throw ComError(REGDB_E_CLASSNOTREG,
                       "Cannot create object: class not registered: " + std::string(progIdOrClsid));
    return createRemote(*record, progIdOrClsid, bound, type);
}

} // namespace

DispatchPtr CreateObject(std::string_view progIdOrClsid) {
    return create(progIdOrClsid, std::nullopt);
}

DispatchPtr CreateObject(std::string_view progIdOrClsid, std::chrono::milliseconds callBound) {
    return create(progIdOrClsid, callBound);
}

DispatchPtr CreateObject(std::string_view progIdOrClsid, const TypeInfo& type) {
    return create(progIdOrClsid, std::nullopt, &type);
}

bool ServerRunning(const DispatchPtr& object) {
    auto* remote = dynamic_cast<dbus::RemoteObject*>(object.get());
    return !remote || dbus::peerConnected(remote->service());
}

std::string CLSIDFromProgID(std::string_view progId) {
    if (auto info = detail::findInProcessClass(progId))
        return info->clsid;
    return detail::clsidOfProgId(progId);
}

} // namespace win::automation
