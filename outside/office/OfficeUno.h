#pragma once

// What OfficeProcess.cpp and OfficeDocuments.cpp share: the UNO state of one office process
// and the bound around each call into it.

#include "office/OfficeProcess.h"
#include "office/OfficeWatchdog.h"

#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/uno/Exception.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <map>
#include <optional>
#include <rtl/ustring.hxx>
#include <sys/types.h>
#include <type_traits>

namespace zq::office {

namespace uno = com::sun::star::uno;

struct OfficeProcess::Impl {
    struct Document {
        uno::Reference<com::sun::star::lang::XComponent> model;
        DocumentKind kind = DocumentKind::Other;
    };

    std::filesystem::path profile;
    Timeout timeout;
    pid_t client = 0;
    pid_t pid = -1;
    std::string pipeName;
    uno::Reference<uno::XComponentContext> remote;
    uno::Reference<com::sun::star::frame::XDesktop2> desktop;
    std::map<DocumentId, Document> documents;
    DocumentId nextId = 1;
    int exports = 0;

    // True while the child has not ended (takes it out of the watch and reaps it when it has).
    bool childAlive();
    // The exit status of a child that has ended (reaped then), nothing while it runs.
    std::optional<int> childEnded();
    // Kills the process group, reaps it and forgets everything about it.
    void endChild();
    const Document& document(DocumentId id) const;
    std::chrono::milliseconds callTimeout() const;

    // Runs `call` under the call timeout. A UNO failure becomes an OfficeError: TimedOut
    // when the bound killed the office, Gone when it ended by itself, else Failed (`doing`).
    template <class Call> auto bounded(const std::string& doing, Call&& call) {
        watchdog::Deadline deadline(pid, callTimeout());
        auto guarded = [&]() -> decltype(call()) {
            try {
                return call();
            } catch (const OfficeError&) {
                if (deadline.Passed())
                    timedOut();
                throw;
            } catch (const uno::Exception& e) {
                failed(deadline, doing, e.Message);
            }
        };
        if constexpr (std::is_void_v<decltype(call())>) {
            guarded();
            if (deadline.Passed())
                timedOut();
        } else {
            auto result = guarded();
            if (deadline.Passed())
                timedOut();
            return result;
        }
    }

private:
    [[noreturn]] void timedOut();
    [[noreturn]] void failed(const watchdog::Deadline& deadline, const std::string& doing,
                             const rtl::OUString& message);
};

std::string toUtf8(const rtl::OUString& text);
rtl::OUString toOUString(const std::string& utf8);
rtl::OUString fileUrl(const std::filesystem::path& path);

} // namespace zq::office
