#pragma once

// The INI syntax of the platform, shared by the INI-file component and the profile-file
// functions. A document keeps every line as it was read, so that a load and a save change
// only the lines that were written (line ends CR LF or LF, comments, blanks and the letter
// case of untouched lines are kept byte for byte).
//
// - A section starts with a line "[name]"; its name is the text between the brackets with
//   the blanks around it trimmed. Lines before the first section belong to none.
// - A key line holds "="; its name is the text before the first "=" with the blanks around
//   it trimmed, and its value is everything after that "=" to the end of the line, blanks
//   included: "Autolaunch= 1" has the value " 1".
// - A line whose first non-blank character is ";" or "#" is a comment; any other line is
//   kept and ignored.
// - Section and key names are compared without regard to ASCII case. When a name is there
//   twice, the first one counts.
// - New lines take the line end the document already uses (CR LF for a new document); a new
//   key goes after the last key of its section, a new section at the end.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win {

class IniDocument {
public:
    static IniDocument parse(std::string_view bytes);
    std::string text() const;

    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    // False, changing nothing, when a name or the value cannot be written as one line of its
    // kind: an empty name, a line break anywhere, "]" in a section name, "=" in a key name,
    // or a key name that would read as a section or a comment.
    bool setValue(std::string_view section, std::string_view key, std::string_view value);
    // True when something was removed.
    bool removeKey(std::string_view section, std::string_view key);
    bool removeSection(std::string_view section);

    static bool isValidSectionName(std::string_view name);
    static bool isValidKeyName(std::string_view name);
    static bool isValidValue(std::string_view value);

private:
    struct Line {
        std::string text;
        std::string ending; // "\r\n", "\n", or "" for a last line without one
    };
    struct Range {
        std::size_t header; // index of the "[name]" line
        std::size_t end;    // one past the section's last line
    };

    std::optional<Range> findSection(std::string_view section) const;
    void insertLine(std::size_t at, std::string text);

    std::string byteOrderMark_;
    std::vector<Line> lines_;
    std::string newLine_ = "\r\n";
};

} // namespace win
