#pragma once

// The virtual printer installed for tests as the setup program installs it on the NT road:
// the monitor DLL from the product's payload into the system folder and the monitor "ZINTOR
// Monitor", the port "ZINTORPORT" under the monitor's key, the driver files and the driver,
// then the printer "ZINTOR" on that port. A step that fails is a fatal failure of the running
// test (check it with ASSERT_NO_FATAL_FAILURE or HasFatalFailure); the steps after it are not
// taken.

#include "printer/ProductLayout.h"

#include <string>

namespace zq::printer::test {

// The printer "ZINTOR" without the product, for tests of the programs that print to it: a
// monitor "Test Monitor" whose DLL names `monitorProgram`, the port "ZINTORPORT" under it, and a
// driver of placeholder files.
void installTestPrinter(const std::string& monitorProgram);

// The printer, on a machine where the product is installed already.
void installPrinter(const ProductLayout& product);

// The product by its own installer, then the printer; returns where the product lies.
ProductLayout installProductAndPrinter();

} // namespace zq::printer::test
