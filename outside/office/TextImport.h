#pragma once

// How LibreOffice's text and CSV imports are told what a file holds, the way Word and Excel
// read text: a byte order mark or valid UTF-8 is Unicode; anything else is in the machine's
// ANSI code page.

#include <cstdint>
#include <string>
#include <string_view>

namespace zq::office {

inline constexpr const char* kPlainTextFilter = "Text (encoded)";
inline constexpr const char* kCsvFilter = "Text - txt - csv (StarCalc)";

enum class TextEncoding { Utf8, Utf16, CodePage };

// `head` is the file's beginning, `complete` whether it is the whole file (a character cut
// at the end of a partial head does not count against UTF-8).
TextEncoding DetectTextEncoding(std::string_view head, bool complete);

// The options of kPlainTextFilter for such a file.
std::string PlainTextOptions(TextEncoding encoding, unsigned codePage);

// The options of kCsvFilter: fields split at `separator`, or at X when the first line is
// "sep=X" (which is then skipped), as Excel reads them; quoted fields; numbers and dates
// recognised as the locale `lcid` writes them.
std::string CsvOptions(std::string_view head, bool complete, char separator, std::uint32_t lcid,
                       unsigned codePage);

} // namespace zq::office
