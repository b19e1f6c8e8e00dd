#include "interface/ZintorLib.h"

namespace zintor {

using win::automation::arg;
using win::automation::EnumInfo;
using win::automation::optionalArg;
using win::automation::TypeInfo;
using win::automation::VarType;

const EnumInfo& ZintorConverterErrorInfo() {
    static const EnumInfo info{"ZintorConverterError",
                               ids::kErrorEnum,
                               {{"NoError", NoError},
                                {"DllLocked", DllLocked},
                                {"AppClosed", AppClosed},
                                {"FileNotFound", FileNotFound},
                                {"ZintorNotFound", ZintorNotFound},
                                {"InvalidFormat", InvalidFormat},
                                {"Unknown", Unknown},
                                {"PDFFileNotFound", PDFFileNotFound},
                                {"ExcelFileEmpty", ExcelFileEmpty}}};
    return info;
}

const EnumInfo& ZintorConverterErrorGestionInfo() {
    static const EnumInfo info{
        "ZintorConverterErrorGestion",
        ids::kErrorGestionEnum,
        {{"None", None}, {"AppMsgBox", AppMsgBox}, {"DllMsgBox", DllMsgBox}}};
    return info;
}

const TypeInfo& cZintorConverterInterface() {
    static const TypeInfo type =
        TypeInfo::Builder(kLibraryName, "_cZintorConverter")
            .property(members::Autolaunch, VarType::Bool)
            .property(members::EMail, VarType::Bool)
            .property(members::FixedDir, VarType::String)
            .property(members::Quality, VarType::Integer)
            .property(members::Compression, VarType::Integer)
            .property(members::HaltOnError, VarType::Bool)
            .property(members::Language, VarType::String)
            .propertyGet(members::FullInstalled, VarType::Bool)
            .propertyGet(members::ExtensionValidWord, VarType::Collection)
            .propertyGet(members::ExtensionValidExcel, VarType::Collection)
            .propertyGet(members::ExtensionValidPowerpoint, VarType::Collection)
            .propertyGet(members::ExtensionValidList, VarType::Collection)
            .propertyGet(members::RegRClickRef, VarType::Collection)
            .propertyGet(members::QualityList, VarType::Collection)
            .propertyGet(members::CompressionList, VarType::Collection)
            .propertyGet(members::DllLock, VarType::Bool)
            .property(members::ErrGestion, VarType::Long)
            .ofEnumeration(ZintorConverterErrorGestionInfo())
            .propertyGet(members::ErrType, VarType::Long)
            .ofEnumeration(ZintorConverterErrorInfo())
            .propertyGet(members::ErrNumber, VarType::Long)
            .propertyGet(members::ErrLibelle, VarType::String)
            .propertyGet(members::ErrDesc, VarType::String)
            .method(members::IsValidFile, VarType::Bool, {arg("src", VarType::String)})
            .method(members::ClearListOfFile, VarType::Empty)
            .method(members::AddFile, VarType::Empty,
                    {arg("src", VarType::String), optionalArg("dst", VarType::String, "")})
            .method(members::AddListOfFile, VarType::Empty,
                    {arg("src", VarType::Collection).byReference(),
                     optionalArg("dst", VarType::Variant).byReference()})
            .method(members::StartBatch, VarType::Empty)
            .method(members::ConvertFile, VarType::Bool,
                    {arg("src", VarType::String), optionalArg("dst", VarType::String, ""),
                     optionalArg("saveBox", VarType::Bool, false)})
            .method(members::ConvertListOfFile, VarType::Bool,
                    {arg("src", VarType::Collection).byReference(),
                     optionalArg("dst", VarType::String, ""),
                     optionalArg("saveBox", VarType::Bool, false)})
            .method(members::Cancel, VarType::Empty)
            .method(members::Start, VarType::Empty)
            .build();
    return type;
}

const TypeInfo& cZintorConverterEvents() {
    static const TypeInfo type =
        TypeInfo::Builder(kLibraryName, "__cZintorConverter")
            .event(events::BatchStarted)
            .event(events::BatchTerminated)
            .event(events::BeginConvertion,
                   {arg("src", VarType::String), arg("dst", VarType::String)})
            .event(events::FileConverted,
                   {arg("src", VarType::String), arg("dst", VarType::String)})
            .event(events::EndConvertion, {arg("src", VarType::String), arg("dst", VarType::String),
                                           arg("convertOk", VarType::Bool)})
            .event(events::OnProgress, {arg("percent", VarType::Integer)})
            .build();
    return type;
}

win::automation::TypeLibraryInfo ZintorLibTypeLibrary() {
    return {ids::kTypeLibrary,
            kLibraryName,
            "1.0",
            {{ids::kInterface, &cZintorConverterInterface()},
             {ids::kEvents, &cZintorConverterEvents()}},
            {&ZintorConverterErrorInfo(), &ZintorConverterErrorGestionInfo()}};
}

} // namespace zintor
