#pragma once

// "Word.Application": Visible, Documents (Open, Close, Application), ActivePrinter, PrintOut
// and Quit. PrintOut renders the document its FileName names (the active one without it) to
// PDF and submits it as a print job to the active printer; a FileName whose opening failed
// fails the same way, as Word's own PrintOut opens the file it names.

#include "automation/Dispatch.h"

namespace zq::office {

win::automation::DispatchPtr CreateWordApplication();

} // namespace zq::office
