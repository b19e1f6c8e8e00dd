/*
 * Builds the D-Bus introspection XML for exported objects and for the class factory. An object
 * with a type description gets a typed interface that lists each method and each non-indexed
 * property with the D-Bus signature of its declared type. Annotations carry what the signature
 * loses: the declared type, the dispatch id, optional and default arguments, by-reference
 * parameters and the values of enumerations. Every object also lists the generic dispatch
 * interface, and one with events adds the connection point and the event interface a sink
 * implements. introspectionDocument puts these inside one node, after the standard Introspectable,
 * Peer and Properties interfaces.
 */
#include "automation/InterfaceXml.h"

#include "automation/DBusWire.h"

#include <QStringList>

namespace win::automation::dbus {
namespace {

// Names and defaults come from type descriptions, so they are escaped before they go into
// attribute values.
QString escaped(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped();
}

QString annotation(const QString& name, const QString& value) {
    // The value is inserted as given, so callers escape text that comes from type descriptions;
    // annotation("Optional", "true") yields name="org.zq.Automation.Optional" value="true".
    return QStringLiteral("<annotation name=\"org.zq.Automation.%1\" value=\"%2\"/>")
        .arg(name, value);
}

// The declared type where the D-Bus type alone does not tell it (Boolean and Integer are
// both n).
QString typeAnnotation(VarType type) {
    return annotation("Type", varTypeName(type));
}

QString argument(const ParamInfo& p, const char* direction) {
    QString xml = QStringLiteral("<arg name=\"%1\" type=\"%2\" direction=\"%3\">")
                      .arg(escaped(p.name), signatureOf(p.type), direction);
    xml += typeAnnotation(p.type);
    // Optional, default and by-ref marks are written only when set, so a plain parameter carries
    // only its type annotation.
    if (p.optional)
        xml += annotation("Optional", "true");
    if (p.defaultValue)
        xml += annotation("Default", escaped(p.defaultValue->toString()));
    if (p.byRef)
        xml += annotation("ByRef", "true");
    return xml + "</arg>";
}

// "NoError=0 DllLocked=1 ...": the names and values of an enumeration.
QString enumerationValues(const EnumInfo& enumeration) {
    QStringList members;
    for (const auto& [name, value] : enumeration.members)
        members << QStringLiteral("%1=%2").arg(escaped(name)).arg(value);
    return members.join(QLatin1Char(' '));
}

QString typedInterface(const TypeInfo& type) {
    QString xml = QStringLiteral("<interface name=\"%1\">").arg(escaped(type.dbusInterface()));
    // Each enumeration of the type is annotated on the interface itself; a property refers to its
    // enumeration only by name.
    for (const EnumInfo* enumeration : type.enumerations())
        xml += annotation("Enum." + escaped(enumeration->name), enumerationValues(*enumeration));
    for (const auto& m : type.members()) {
        if (m.kind == MemberKind::Method) {
            xml += QStringLiteral("<method name=\"%1\">").arg(escaped(m.name));
            // The dispatch id lets a client that reads the XML reach the member through the
            // generic Invoke.
            xml += annotation("DispId", QString::number(m.dispId));
            for (const auto& p : m.params)
                xml += argument(p, "in");
            // A method declared Empty has no out argument; any other result becomes an out
            // argument named result.
            if (m.result != VarType::Empty)
                xml += argument(arg("result", m.result), "out");
            xml += "</method>";
            continue;
        }
        // Properties with an index are reached through the generic Invoke only.
        const bool indexed =
            m.kind == MemberKind::PropertyGet ? !m.params.empty() : m.params.size() > 1;
        if (indexed)
            continue;
        const MemberInfo* get = type.find(m.name, MemberKind::PropertyGet);
        const MemberInfo* put = type.find(m.name, MemberKind::PropertyPut);
        if (m.kind == MemberKind::PropertyPut && get)
            continue; // described once, with the read slot
        // The type comes from the read's result, or else from the write's last parameter, which
        // holds the value being written.
        VarType declared = get ? get->result : put->params.back().type;
        // A property found both as a read and as a write is readwrite.
        const char* access = get && put ? "readwrite" : get ? "read" : "write";
        xml += QStringLiteral("<property name=\"%1\" type=\"%2\" access=\"%3\">")
                   .arg(escaped(m.name), signatureOf(declared), access);
        xml += annotation("DispId", QString::number(m.dispId)) + typeAnnotation(declared);
        // Only members with an enumeration get an Enum annotation naming it.
        if (m.enumeration)
            xml += annotation("Enum", escaped(m.enumeration->name));
        xml += "</property>";
    }
    return xml + "</interface>";
}

// The generic interface has fixed signatures whatever the type: arguments travel as a list of
// tagged (yv) structs with a parallel list of names, and the result comes back as one tagged
// struct.
const char* const kDispatchXml =
    "<interface name=\"org.zq.Automation.Dispatch\">"
    "<method name=\"GetIDsOfNames\"><arg name=\"name\" type=\"s\" direction=\"in\"/>"
    "<arg name=\"dispId\" type=\"i\" direction=\"out\"/></method>"
    "<method name=\"Invoke\"><arg name=\"name\" type=\"s\" direction=\"in\"/>"
    "<arg name=\"dispId\" type=\"i\" direction=\"in\"/><arg name=\"flags\" type=\"i\" "
    "direction=\"in\"/>"
    "<arg name=\"args\" type=\"a(yv)\" direction=\"in\"/>"
    "<arg name=\"argNames\" type=\"as\" direction=\"in\"/>"
    "<arg name=\"result\" type=\"(yv)\" direction=\"out\"/></method>"
    "<method name=\"Release\"/>"
    "</interface>";

} // namespace

QString introspectObject(const TypeInfo* type, const TypeInfo* events) {
    QString xml;
    // Without a type description only the generic interface is listed, so the object is reached
    // through Invoke alone.
    if (type)
        xml += typedInterface(*type);
    xml += kDispatchXml;
    // Objects without events list no connection point, so clients cannot call Advise on them.
    if (events) {
        xml += "<interface name=\"org.zq.Automation.ConnectionPoint\">";
        xml += annotation("EventInterface", escaped(events->dbusInterface()));
        xml +=
            "<method name=\"Advise\"><arg name=\"sink\" type=\"o\" direction=\"in\"/>"
            "<arg name=\"cookie\" type=\"u\" direction=\"out\"/></method>"
            "<method name=\"Unadvise\"><arg name=\"cookie\" type=\"u\" direction=\"in\"/></method>"
            "</interface>";
        // What a sink implements, for clients that write their own.
        xml += typedInterface(*events);
    }
    return xml;
}

QString introspectFactory() {
    // CreateInstance takes a ProgID or class identifier and answers with the object path of the
    // new instance.
    return "<interface name=\"org.zq.Automation.ClassFactory\">"
           "<method name=\"CreateInstance\"><arg name=\"progIdOrClsid\" type=\"s\" "
           "direction=\"in\"/>"
           "<arg name=\"object\" type=\"o\" direction=\"out\"/></method>"
           "</interface>";
}

QString introspectionDocument(const QString& interfaces) {
    // The given interface XML is appended unchanged after the standard interfaces, so callers pass
    // interface elements without a node element around them.
    return "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
           "\"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n<node>"
           "<interface name=\"org.freedesktop.DBus.Introspectable\">"
           "<method name=\"Introspect\"><arg name=\"xml_data\" type=\"s\" "
           "direction=\"out\"/></method>"
           "</interface>"
           "<interface name=\"org.freedesktop.DBus.Peer\"><method name=\"Ping\"/>"
           "<method name=\"GetMachineId\"><arg name=\"machine_uuid\" type=\"s\" "
           "direction=\"out\"/></method></interface>"
           "<interface name=\"org.freedesktop.DBus.Properties\">"
           "<method name=\"Get\"><arg name=\"interface_name\" type=\"s\" direction=\"in\"/>"
           "<arg name=\"property_name\" type=\"s\" direction=\"in\"/>"
           "<arg name=\"value\" type=\"v\" direction=\"out\"/></method>"
           "<method name=\"Set\"><arg name=\"interface_name\" type=\"s\" direction=\"in\"/>"
           "<arg name=\"property_name\" type=\"s\" direction=\"in\"/>"
           "<arg name=\"value\" type=\"v\" direction=\"in\"/></method>"
           "<method name=\"GetAll\"><arg name=\"interface_name\" type=\"s\" direction=\"in\"/>"
           "<arg name=\"values\" type=\"a{sv}\" direction=\"out\"/></method>"
           "</interface>" +
           interfaces + "</node>\n";
}

} // namespace win::automation::dbus
