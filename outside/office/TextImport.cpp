#include "office/TextImport.h"

#include <rtl/tencinfo.h>

namespace zq::office {

namespace {

constexpr int kUtf8Charset = RTL_TEXTENCODING_UTF8;
constexpr int kUnicodeCharset = RTL_TEXTENCODING_UNICODE;

bool hasPrefix(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Valid UTF-8: no stray continuation byte, no overlong form, no surrogate, nothing past
// U+10FFFF.
bool isUtf8(std::string_view text, bool complete) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
        const unsigned char lead = bytes[i];
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if (i + k >= size)
                return !complete;
            const unsigned char next = bytes[i + k];
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
                return false;
        }
        i += length;
    }
    return true;
}

rtl_TextEncoding codePageEncoding(unsigned codePage) {
    const rtl_TextEncoding encoding = rtl_getTextEncodingFromWindowsCodePage(codePage);
    return encoding == RTL_TEXTENCODING_DONTKNOW ? RTL_TEXTENCODING_MS_1252 : encoding;
}

} // namespace

TextEncoding DetectTextEncoding(std::string_view head, bool complete) {
    if (hasPrefix(head, "\xEF\xBB\xBF"))
        return TextEncoding::Utf8;
    if (hasPrefix(head, "\xFF\xFE") || hasPrefix(head, "\xFE\xFF"))
        return TextEncoding::Utf16;
    return isUtf8(head, complete) ? TextEncoding::Utf8 : TextEncoding::CodePage;
}

std::string PlainTextOptions(TextEncoding encoding, unsigned codePage) {
    switch (encoding) {
    case TextEncoding::Utf8:
        return "UTF8,CRLF,,";
    case TextEncoding::Utf16:
        return "UNICODE,CRLF,,";
    default:
        break;
    }
    // The import's names of the Windows code pages it knows.
    switch (codePage) {
    case 874:
    case 932:
    case 936:
    case 949:
    case 950:
    case 1250:
    case 1251:
    case 1252:
    case 1253:
    case 1254:
    case 1255:
    case 1256:
    case 1257:
    case 1258:
        return "MS_" + std::to_string(codePage) + ",CRLF,,";
    default:
        return "MS_1252,CRLF,,";
    }
}

std::string CsvOptions(std::string_view head, bool complete, char separator, std::uint32_t lcid,
                       unsigned codePage) {
    int line = 1;
    std::string_view body = head;
    if (hasPrefix(body, "\xEF\xBB\xBF"))
        body.remove_prefix(3);
    // Excel's own hint, "sep=;" alone on the first line.
    if (body.size() >= 5 && (body[0] == 's' || body[0] == 'S') &&
        (body[1] == 'e' || body[1] == 'E') && (body[2] == 'p' || body[2] == 'P') &&
        body[3] == '=') {
        const std::string_view rest = body.substr(5);
        if (rest.empty() || rest[0] == '\r' || rest[0] == '\n') {
            separator = body[4];
            line = 2;
        }
    }
    int charset = kUtf8Charset;
    switch (DetectTextEncoding(head, complete)) {
    case TextEncoding::Utf8:
        break;
    case TextEncoding::Utf16:
        charset = kUnicodeCharset;
        break;
    default:
        charset = codePageEncoding(codePage);
        break;
    }
    const auto code = static_cast<unsigned char>(separator);
    return std::to_string(code) + ",34," + std::to_string(charset) + "," + std::to_string(line) +
           ",," + std::to_string(lcid) + ",false,true";
}

} // namespace zq::office
