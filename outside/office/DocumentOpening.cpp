#include "office/DocumentOpening.h"

#include <algorithm>

namespace zq::office {

OfficeProcess::DocumentId OpenDocumentOfKind(OfficeSession& session,
                                             const std::function<OfficeProcess::DocumentId()>& load,
                                             std::initializer_list<DocumentKind> kinds,
                                             const OpenFailures& failures) {
    try {
        const auto id = load();
        if (std::find(kinds.begin(), kinds.end(), session.office->Kind(id)) == kinds.end()) {
            session.close(id);
            throw OfficeError(OfficeError::Kind::Damaged, "not a document of this application");
        }
        return id;
    } catch (const OfficeError& e) {
        raiseOpenFailure(e, failures);
    }
}

} // namespace zq::office
