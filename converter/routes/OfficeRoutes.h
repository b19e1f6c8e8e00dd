#pragma once

// The three Office routes: each prints one document to the printer "ZINTOR" through the
// application's automation interface, waits for the end of the job and reports the result.
// True when the document was printed and its end reported without any failure; a failure
// fills the error state as ErrGestion asks.

#include <string>

namespace zintor {

class RouteHost;

bool ConvertWordFile(RouteHost& host, const std::string& src);
bool ConvertExcelFile(RouteHost& host, const std::string& src);
bool ConvertPowerpointFile(RouteHost& host, const std::string& src);

} // namespace zintor
