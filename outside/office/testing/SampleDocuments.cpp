#include "office/testing/SampleDocuments.h"

namespace zq::office::test {

std::string FlatSpreadsheet(const std::vector<SampleSheet>& sheets) {
    std::string xml =
        R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet>
)";
    for (const SampleSheet& sheet : sheets) {
        xml += "<table:table table:name=\"" + sheet.name + "\">";
        if (sheet.label.empty()) {
            xml += "<table:table-row><table:table-cell/></table:table-row></table:table>\n";
            continue;
        }
        const std::string value = std::to_string(sheet.value);
        xml += "<table:table-row>\n<table:table-cell office:value-type=\"string\"><text:p>" +
               sheet.label + "</text:p></table:table-cell>\n" +
               "<table:table-cell office:value-type=\"float\" office:value=\"" + value +
               "\"><text:p>" + value + "</text:p></table:table-cell>\n" +
               "</table:table-row></table:table>\n";
    }
    return xml + "</office:spreadsheet></office:body></office:document>\n";
}

std::string FlatPresentation(const std::string& slideText) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:body><office:presentation>
<draw:page draw:name="one"><draw:frame svg:x="2cm" svg:y="2cm" svg:width="10cm" svg:height="3cm">
<draw:text-box><text:p>)" +
           slideText + R"(</text:p></draw:text-box></draw:frame></draw:page>
</office:presentation></office:body></office:document>
)";
}

} // namespace zq::office::test
