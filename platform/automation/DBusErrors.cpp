#include "automation/DBusErrors.h"

#include "automation/Dispatch.h"

#include <QString>

namespace win::automation::dbus {
namespace {
const QString kPrefix = QStringLiteral("org.zq.Automation.Error.E");
}

QDBusMessage errorReply(const QDBusMessage& call, const ComError& error) {
    QString name =
        kPrefix +
        QString("%1").arg(static_cast<quint32>(error.code()), 8, 16, QLatin1Char('0')).toUpper();
    return call.createErrorReply(name, QString::fromStdString(error.description()));
}

ComError comErrorOf(const QDBusMessage& reply) {
    const QString name = reply.errorName();
    const std::string message = reply.errorMessage().toStdString();
    if (name.startsWith(kPrefix)) {
        bool ok = false;
        quint32 code = name.mid(kPrefix.size()).toUInt(&ok, 16);
        if (ok)
            return ComError(static_cast<HRESULT>(code), message);
    }
    static const char* const gone[] = {
        "org.freedesktop.DBus.Error.ServiceUnknown", "org.freedesktop.DBus.Error.NameHasNoOwner",
        "org.freedesktop.DBus.Error.Disconnected", "org.freedesktop.DBus.Error.NoServer"};
    for (const char* g : gone) {
        if (name == QLatin1String(g))
            return ComError(RPC_E_SERVER_UNAVAILABLE_HR,
                            "The RPC server is unavailable (" + message + ")");
    }
    if (name == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
        name == QLatin1String("org.freedesktop.DBus.Error.Timeout") ||
        name == QLatin1String("org.freedesktop.DBus.Error.TimedOut"))
        return ComError(RPC_E_CALL_FAILED_HR, "The remote procedure call failed (" + message + ")");
    if (name == QLatin1String("org.freedesktop.DBus.Error.UnknownObject"))
        return ComError(RPC_E_DISCONNECTED, "The object invoked has disconnected from its clients");
    if (name == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod") ||
        name == QLatin1String("org.freedesktop.DBus.Error.UnknownInterface") ||
        name == QLatin1String("org.freedesktop.DBus.Error.UnknownProperty"))
        return ComError(DISP_E_MEMBERNOTFOUND, "Member not found (" + message + ")");
    if (name == QLatin1String("org.freedesktop.DBus.Error.InvalidArgs"))
        return ComError(DISP_E_TYPEMISMATCH, "Type mismatch (" + message + ")");
    if (name.startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn")))
        return ComError(CO_E_SERVER_EXEC_FAILURE, "Server execution failed (" + message + ")");
    return ComError(E_FAIL, name.toStdString() + ": " + message);
}

} // namespace win::automation::dbus
