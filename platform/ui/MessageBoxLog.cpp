#include "ui/MessageBoxLog.h"

#include "machine/Machine.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace win {

namespace {

constexpr const char* kLogName = "messageboxes.log";

std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char next = text[++i];
        out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

} // namespace

int MessageBoxLog::show(const std::string& text, const std::string& title, UINT style) {
    int answer = FirstButtonAnswer(style);
    std::string line = std::to_string(style) + '\t' + std::to_string(answer) + '\t' +
                       escaped(title) + '\t' + escaped(text) + '\n';
    // One write of an O_APPEND file: lines of several processes never mix.
    int fd =
        open(machine::stateFile(kLogName).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd >= 0) {
        (void)!write(fd, line.data(), line.size());
        close(fd);
    }
    return answer;
}

std::vector<ShownMessageBox> RecordedMessageBoxes() {
    std::vector<ShownMessageBox> boxes;
    std::ifstream in(machine::stateFile(kLogName));
    std::string line;
    while (std::getline(in, line)) {
        auto fields = splitTabs(line);
        if (fields.size() != 4)
            continue;
        ShownMessageBox box;
        box.style = static_cast<UINT>(std::strtoul(fields[0].c_str(), nullptr, 10));
        box.answer = static_cast<int>(std::strtol(fields[1].c_str(), nullptr, 10));
        box.title = unescaped(fields[2]);
        box.text = unescaped(fields[3]);
        boxes.push_back(std::move(box));
    }
    return boxes;
}

} // namespace win
