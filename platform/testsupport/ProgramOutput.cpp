/*
 * Runs a program with an argument list and returns its standard output only on a normal exit with
 * code 0. PdfPageCount reads one number from pdfinfo's report.
 */
#include "testsupport/ProgramOutput.h"

#include <QProcess>
#include <QStringList>

namespace zq::test {

std::string ProgramOutput(const std::string& program, const std::vector<std::string>& arguments) {
    QStringList list;
    for (const auto& argument : arguments)
        list << QString::fromStdString(argument);
    QProcess process;
    process.start(QString::fromStdString(program), list);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(5000);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput().toStdString();
}

int PdfPageCount(const std::filesystem::path& pdf) {
    const std::string info = ProgramOutput("pdfinfo", {pdf.string()});
    const auto at = info.find("Pages:");
    // stoi skips the spaces after the label, so "Pages:          3" gives 3. A failed run gives
    // empty output and therefore -1.
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

} // namespace zq::test
