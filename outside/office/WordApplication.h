#pragma once

// "Word.Application": Visible, Documents (Open, Close, Application), ActivePrinter, PrintOut
// and Quit. PrintOut renders the active document to PDF and submits it as a print job to the
// active printer.

#include "automation/Dispatch.h"

namespace zq::office {

win::automation::DispatchPtr CreateWordApplication();

} // namespace zq::office
