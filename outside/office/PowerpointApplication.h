#pragma once

// "Powerpoint.Application": Presentations (Open), each presentation's PrintOptions
// (ActivePrinter, PrintInBackground), PrintOut and Close, Quit. PrintOut renders the
// presentation to PDF as one print job to the presentation's active printer.

#include "automation/Dispatch.h"

namespace zq::office {

win::automation::DispatchPtr CreatePowerpointApplication();

} // namespace zq::office
