#include "inifile/IniDocument.h"

#include "machine/AsciiCase.h"

#include <algorithm>

namespace win {

namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string_view trim(std::string_view text) {
    std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    std::size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

// The section a header line opens, or nothing for any other line.
std::optional<std::string_view> sectionOf(std::string_view line) {
    std::string_view text = trim(line);
    if (text.empty() || text.front() != '[')
        return std::nullopt;
    text.remove_prefix(1);
    std::size_t close = text.find(']');
    return trim(text.substr(0, close));
}

bool isComment(std::string_view line) {
    std::string_view text = trim(line);
    return !text.empty() && (text.front() == ';' || text.front() == '#');
}

struct KeyLine {
    std::string_view name;
    std::size_t equals; // position of the "=" in the line
};

std::optional<KeyLine> keyOf(std::string_view line) {
    if (isComment(line) || sectionOf(line))
        return std::nullopt;
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return KeyLine{trim(line.substr(0, equals)), equals};
}

bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

IniDocument IniDocument::parse(std::string_view bytes) {
    IniDocument doc;
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        doc.byteOrderMark_ = kUtf8Bom;
        bytes.remove_prefix(kUtf8Bom.size());
    }
    doc.lines_.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
    bool endingSeen = false;
    while (!bytes.empty()) {
        std::size_t lf = bytes.find('\n');
        Line line;
        if (lf == std::string_view::npos) {
            line.text = bytes;
            bytes = {};
        } else {
            std::size_t textEnd = (lf > 0 && bytes[lf - 1] == '\r') ? lf - 1 : lf;
            line.text = bytes.substr(0, textEnd);
            line.ending = bytes.substr(textEnd, lf + 1 - textEnd);
            bytes.remove_prefix(lf + 1);
            if (!endingSeen) {
                doc.newLine_ = line.ending;
                endingSeen = true;
            }
        }
        doc.lines_.push_back(std::move(line));
    }
    return doc;
}

std::string IniDocument::text() const {
    std::string out = byteOrderMark_;
    for (const auto& line : lines_) {
        out += line.text;
        out += line.ending;
    }
    return out;
}

std::optional<IniDocument::Range> IniDocument::findSection(std::string_view section) const {
    section = trim(section);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        auto name = sectionOf(lines_[i].text);
        if (!name || !equalsIgnoringCase(*name, section))
            continue;
        std::size_t end = i + 1;
        while (end < lines_.size() && !sectionOf(lines_[end].text))
            ++end;
        return Range{i, end};
    }
    return std::nullopt;
}

std::optional<std::string> IniDocument::value(std::string_view section,
                                              std::string_view key) const {
    auto range = findSection(section);
    if (!range)
        return std::nullopt;
    key = trim(key);
    for (std::size_t i = range->header + 1; i < range->end; ++i) {
        auto line = keyOf(lines_[i].text);
        if (line && equalsIgnoringCase(line->name, key))
            return lines_[i].text.substr(line->equals + 1);
    }
    return std::nullopt;
}

bool IniDocument::isValidSectionName(std::string_view name) {
    name = trim(name);
    return !name.empty() && !hasLineBreak(name) && name.find(']') == std::string_view::npos;
}

bool IniDocument::isValidKeyName(std::string_view name) {
    name = trim(name);
    return !name.empty() && !hasLineBreak(name) && name.find('=') == std::string_view::npos &&
           name.front() != '[' && name.front() != ';' && name.front() != '#';
}

bool IniDocument::isValidValue(std::string_view value) {
    return !hasLineBreak(value);
}

void IniDocument::insertLine(std::size_t at, std::string text) {
    Line line{std::move(text), newLine_};
    // A document whose last line had no line end keeps ending that way.
    if (at > 0 && lines_[at - 1].ending.empty()) {
        lines_[at - 1].ending = newLine_;
        line.ending.clear();
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

bool IniDocument::setValue(std::string_view section, std::string_view key, std::string_view value) {
    if (!isValidSectionName(section) || !isValidKeyName(key) || !isValidValue(value))
        return false;
    key = trim(key);
    auto range = findSection(section);
    if (!range) {
        insertLine(lines_.size(), "[" + std::string(trim(section)) + "]");
        insertLine(lines_.size(), std::string(key) + "=" + std::string(value));
        return true;
    }
    std::size_t afterLastKey = range->header + 1;
    for (std::size_t i = range->header + 1; i < range->end; ++i) {
        auto line = keyOf(lines_[i].text);
        if (!line)
            continue;
        if (equalsIgnoringCase(line->name, key)) {
            lines_[i].text.replace(line->equals + 1, std::string::npos, value);
            return true;
        }
        afterLastKey = i + 1;
    }
    insertLine(afterLastKey, std::string(key) + "=" + std::string(value));
    return true;
}

bool IniDocument::removeKey(std::string_view section, std::string_view key) {
    auto range = findSection(section);
    if (!range)
        return false;
    key = trim(key);
    bool removed = false;
    for (std::size_t i = range->end; i-- > range->header + 1;) {
        auto line = keyOf(lines_[i].text);
        if (line && equalsIgnoringCase(line->name, key)) {
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        }
    }
    return removed;
}

bool IniDocument::removeSection(std::string_view section) {
    bool removed = false;
    // Every copy of it, so that no later one shows through.
    while (auto range = findSection(section)) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range->header),
                     lines_.begin() + static_cast<std::ptrdiff_t>(range->end));
        removed = true;
    }
    return removed;
}

} // namespace win
