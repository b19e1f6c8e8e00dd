#pragma once

// What OfficeProcess.cpp and OfficeDocuments.cpp share: the UNO state of one office process.

#include "office/OfficeProcess.h"

#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <map>
#include <rtl/ustring.hxx>
#include <sys/types.h>

namespace zq::office {

namespace uno = com::sun::star::uno;

struct OfficeProcess::Impl {
    std::filesystem::path profile;
    pid_t pid = -1;
    std::string pipeName;
    uno::Reference<uno::XComponentContext> remote;
    uno::Reference<com::sun::star::frame::XDesktop2> desktop;
    std::map<DocumentId, uno::Reference<com::sun::star::lang::XComponent>> documents;
    DocumentId nextId = 1;
    int exports = 0;

    // True while the child has not ended (reaps it when it has).
    bool childAlive();
    const uno::Reference<com::sun::star::lang::XComponent>& document(DocumentId id) const;
    // Rethrows the current UNO exception as an OfficeError: Gone when the child has ended.
    [[noreturn]] void rethrow(const std::string& doing);
};

std::string toUtf8(const rtl::OUString& text);
rtl::OUString toOUString(const std::string& utf8);
rtl::OUString fileUrl(const std::filesystem::path& path);

} // namespace zq::office
