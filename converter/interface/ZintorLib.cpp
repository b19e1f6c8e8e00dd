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
            .property("Autolaunch", ids::Autolaunch, VarType::Bool)
            .property("EMail", ids::EMail, VarType::Bool)
            .property("FixedDir", ids::FixedDir, VarType::String)
            .property("Quality", ids::Quality, VarType::Integer)
            .property("Compression", ids::Compression, VarType::Integer)
            .property("HaltOnError", ids::HaltOnError, VarType::Bool)
            .property("Language", ids::Language, VarType::String)
            .propertyGet("FullInstalled", ids::FullInstalled, VarType::Bool)
            .propertyGet("ExtensionValidWord", ids::ExtensionValidWord, VarType::Collection)
            .propertyGet("ExtensionValidExcel", ids::ExtensionValidExcel, VarType::Collection)
            .propertyGet("ExtensionValidPowerpoint", ids::ExtensionValidPowerpoint,
                         VarType::Collection)
            .propertyGet("ExtensionValidList", ids::ExtensionValidList, VarType::Collection)
            .propertyGet("RegRClickRef", ids::RegRClickRef, VarType::Collection)
            .propertyGet("QualityList", ids::QualityList, VarType::Collection)
            .propertyGet("CompressionList", ids::CompressionList, VarType::Collection)
            .propertyGet("DllLock", ids::DllLock, VarType::Bool)
            .property("ErrGestion", ids::ErrGestion, VarType::Long)
            .ofEnumeration(ZintorConverterErrorGestionInfo())
            .propertyGet("ErrType", ids::ErrType, VarType::Long)
            .ofEnumeration(ZintorConverterErrorInfo())
            .propertyGet("ErrNumber", ids::ErrNumber, VarType::Long)
            .propertyGet("ErrLibelle", ids::ErrLibelle, VarType::String)
            .propertyGet("ErrDesc", ids::ErrDesc, VarType::String)
            .method("IsValidFile", ids::IsValidFile, VarType::Bool, {arg("src", VarType::String)})
            .method("ClearListOfFile", ids::ClearListOfFile, VarType::Empty)
            .method("AddFile", ids::AddFile, VarType::Empty,
                    {arg("src", VarType::String), optionalArg("dst", VarType::String, "")})
            .method("AddListOfFile", ids::AddListOfFile, VarType::Empty,
                    {arg("src", VarType::Collection).byReference(),
                     optionalArg("dst", VarType::Variant).byReference()})
            .method("StartBatch", ids::StartBatch, VarType::Empty)
            .method("ConvertFile", ids::ConvertFile, VarType::Bool,
                    {arg("src", VarType::String), optionalArg("dst", VarType::String, ""),
                     optionalArg("saveBox", VarType::Bool, false)})
            .method("ConvertListOfFile", ids::ConvertListOfFile, VarType::Bool,
                    {arg("src", VarType::Collection).byReference(),
                     optionalArg("dst", VarType::String, ""),
                     optionalArg("saveBox", VarType::Bool, false)})
            .method("Cancel", ids::Cancel, VarType::Empty)
            .method("Start", ids::Start, VarType::Empty)
            .build();
    return type;
}

const TypeInfo& cZintorConverterEvents() {
    static const TypeInfo type =
        TypeInfo::Builder(kLibraryName, "__cZintorConverter")
            .event("BatchStarted", ids::BatchStarted)
            .event("BatchTerminated", ids::BatchTerminated)
            .event("BeginConvertion", ids::BeginConvertion,
                   {arg("src", VarType::String), arg("dst", VarType::String)})
            .event("FileConverted", ids::FileConverted,
                   {arg("src", VarType::String), arg("dst", VarType::String)})
            .event("EndConvertion", ids::EndConvertion,
                   {arg("src", VarType::String), arg("dst", VarType::String),
                    arg("convertOk", VarType::Bool)})
            .event("OnProgress", ids::OnProgress, {arg("percent", VarType::Integer)})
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
