#pragma once

// The converter's options ("Conversion Parameters") as a list of parameters, so that one
// option can change and the text be written back. The list holds the parameters in the
// reverse of their order in the text; a lookup takes the first entry with the name, which is
// the last occurrence in the text.

#include <string>
#include <string_view>
#include <vector>

namespace zintor {

class Param {
public:
    // The text between the "-" and the "=" (or the end of the token).
    std::string ParamName;
    // The text after the first "="; "" for a flag such as -q.
    std::string ParamValue;
};

class ConvParam {
public:
    // Write replaces every parameter by those of the text; read rebuilds the text in text
    // order, each parameter followed by one blank.
    void SetDatas(std::string_view text);
    std::string Datas() const;

    // The value of "dPDFSETTINGS".
    void SetQuality(const std::string& value) { SetParam("dPDFSETTINGS", value); }
    std::string Quality() const { return GetParam("dPDFSETTINGS"); }

    // First entry is the last parameter of the text.
    const std::vector<Param>& ParamList() const { return list_; }

private:
    void ParseParams(std::string_view text);
    // Changes the first parameter of that name; an empty value removes it; a new one is
    // appended, so the text shows it first.
    void SetParam(const std::string& name, const std::string& value);
    std::string GetParam(const std::string& name) const;

    std::vector<Param> list_;
};

// The text the printer product's settings start from.
inline constexpr const char* kDefaultConversionParameters =
    "-sDEVICE=pdfwrite -q -dPDFSETTINGS=/default -dCompatibilityLevel=1.3 -dNOPAUSE -dBATCH";

} // namespace zintor
