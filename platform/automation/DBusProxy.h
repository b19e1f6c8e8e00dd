#pragma once

// The client side of an object of another process: every call is a D-Bus method call that
// waits for its reply while the thread keeps serving the calls and timers that reach it
// (the apartment rule; callers must expect re-entrancy).

#include "automation/ConnectionPoint.h"

#include <QDBusMessage>
#include <QString>
#include <map>
#include <memory>

namespace win::automation::dbus {

// Sends the call and waits, without a time limit, for its reply; an error reply throws the
// matching ComError.
QDBusMessage callAndWait(const QDBusMessage& call);

class RemoteObject : public IDispatch {
public:
    // With `type` (a sink whose event interface is known here) calls go to the typed D-Bus
    // methods, which any D-Bus client can implement; without it, to the generic Invoke.
    RemoteObject(QString service, QString path, const TypeInfo* type = nullptr);
    ~RemoteObject() override;

    DISPID GetIDOfName(std::string_view name) override;
    Variant Invoke(DISPID id, InvokeKind kind, const DispParams& params) override;
    const TypeInfo* typeInfo() const override { return type_; }
    IConnectionPoint* connectionPoint() override;

    const QString& service() const { return service_; }
    const QString& path() const { return path_; }

private:
    Variant invokeTyped(DISPID id, InvokeKind kind, const DispParams& params);

    QString service_;
    QString path_;
    const TypeInfo* type_;
    std::map<std::string, DISPID> ids_; // lower-cased name -> identifier
    std::unique_ptr<IConnectionPoint> connectionPoint_;
};

} // namespace win::automation::dbus
