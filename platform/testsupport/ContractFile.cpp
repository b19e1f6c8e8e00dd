/*
 * Compares a contract file with what a program offers. On any difference it writes the offer aside
 * and builds a message that names the first differing line and shows that line from both sides.
 */
#include "testsupport/ContractFile.h"

#include "testsupport/ReadAll.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace zq::test {

namespace {

std::string lineAt(const std::string& text, std::size_t at) {
    // The search starts at the byte before `at`, so a newline at `at` ends its own line. In
    // "ab\ncd", `at` 2 gives "ab" and `at` 3 gives "cd".
    const auto start = text.rfind('\n', at == 0 ? 0 : at - 1);
    const auto from = start == std::string::npos || at == 0 ? 0 : start + 1;
    return text.substr(from, text.find('\n', from) - from);
}

} // namespace

std::string contractMismatch(const std::filesystem::path& contract, const std::string& offered,
                             const std::filesystem::path& proposal) {
    const std::string held = readAll(contract);
    if (held == offered)
        return {};
    std::ofstream(proposal, std::ios::binary | std::ios::trunc) << offered;
    // This is the first differing byte; when one text is a prefix of the other, it is the shorter
    // text's length.
    const auto differ =
        std::mismatch(held.begin(), held.end(), offered.begin(), offered.end()).first -
        held.begin();
    const auto line = std::count(held.begin(), held.begin() + differ, '\n') + 1;
    std::ostringstream message;
    message << contract.string() << " does not hold what is offered; they first differ on line "
            << line << ":\n  held:    " << lineAt(held, differ)
            << "\n  offered: " << lineAt(offered, differ) << "\nWhat is offered is in "
            << proposal.string() << ": review it and copy it over the contract if the change "
            << "is meant.";
    return message.str();
}

} // namespace zq::test
