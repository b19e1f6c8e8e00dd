#include "system/CommandLine.h"

#include <fstream>
#include <iterator>

namespace win {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Where the program's name ends (just behind its closing quote, or at the first blank).
std::size_t programNameEnd(std::string_view line) {
    if (!line.empty() && line.front() == '"') {
        auto close = line.find('"', 1);
        return close == std::string_view::npos ? line.size() : close + 1;
    }
    std::size_t i = 0;
    while (i < line.size() && !isBlank(line[i]))
        ++i;
    return i;
}

std::string programName(std::string_view line) {
    if (!line.empty() && line.front() == '"') {
        auto close = line.find('"', 1);
        return std::string(line.substr(1, close == std::string_view::npos ? close : close - 1));
    }
    return std::string(line.substr(0, programNameEnd(line)));
}

std::string quoted(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos)
        return argument;
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}

} // namespace

std::vector<std::string> CommandLineToArgv(std::string_view line) {
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (start < line.size() && isBlank(line[start]))
        ++start;
    line.remove_prefix(start);
    if (line.empty())
        return arguments;
    arguments.push_back(programName(line));

    std::size_t i = programNameEnd(line);
    while (true) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        if (i >= line.size())
            break;
        std::string current;
        bool inQuotes = false;
        while (i < line.size() && (inQuotes || !isBlank(line[i]))) {
            char c = line[i];
            if (c == '\\') {
                std::size_t count = 0;
                while (i < line.size() && line[i] == '\\') {
                    ++count;
                    ++i;
                }
                if (i < line.size() && line[i] == '"') {
                    current.append(count / 2, '\\');
                    if (count % 2 == 1) {
                        current += '"';
                        ++i;
                    }
                } else {
                    current.append(count, '\\');
                }
            } else if (c == '"') {
                if (inQuotes && i + 1 < line.size() && line[i + 1] == '"') {
                    current += '"';
                    i += 2;
                } else {
                    inQuotes = !inQuotes;
                    ++i;
                }
            } else {
                current += c;
                ++i;
            }
        }
        arguments.push_back(std::move(current));
    }
    return arguments;
}

std::string CommandLineArguments(std::string_view line) {
    std::size_t i = programNameEnd(line);
    while (i < line.size() && isBlank(line[i]))
        ++i;
    return std::string(line.substr(i));
}

std::string BuildCommandLine(const std::vector<std::string>& arguments) {
    std::string line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0)
            line += ' ';
        // The program's name has no escapes: it can only be quoted whole.
        if (i == 0)
            line += arguments[0].find_first_of(" \t") == std::string::npos || arguments[0].empty()
                        ? (arguments[0].empty() ? std::string("\"\"") : arguments[0])
                        : "\"" + arguments[0] + "\"";
        else
            line += quoted(arguments[i]);
    }
    return line;
}

std::string GetCommandLine() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (start < raw.size()) {
        auto end = raw.find('\0', start);
        if (end == std::string::npos)
            end = raw.size();
        arguments.push_back(raw.substr(start, end - start));
        start = end + 1;
    }
    return BuildCommandLine(arguments);
}

} // namespace win
