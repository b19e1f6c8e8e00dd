#pragma once

// How the Word, Excel and PowerPoint stand-ins open a client's document: loaded into the
// session, kept only when it is of a kind the application reads, every office failure made
// the application's own error.

#include "office/OfficeApplication.h"

#include <functional>
#include <initializer_list>

namespace zq::office {

// `load` loads the document into `session` and gives its id. A document of none of `kinds` is
// closed again and fails as damaged; an office failure of either step is raised as `failures`
// say.
OfficeProcess::DocumentId OpenDocumentOfKind(OfficeSession& session,
                                             const std::function<OfficeProcess::DocumentId()>& load,
                                             std::initializer_list<DocumentKind> kinds,
                                             const OpenFailures& failures);

} // namespace zq::office
