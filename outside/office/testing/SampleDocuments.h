#pragma once

// Tiny flat office documents (one XML file each) that tests write and have the office open.

#include <string>
#include <vector>

namespace zq::office::test {

// One sheet: a row of a text and a whole number, or one empty cell when `label` is empty.
struct SampleSheet {
    std::string name;
    std::string label;
    int value = 0;
};

// A flat spreadsheet with those sheets in order.
std::string FlatSpreadsheet(const std::vector<SampleSheet>& sheets);

// A flat presentation of one slide with one line of text.
std::string FlatPresentation(const std::string& slideText);

} // namespace zq::office::test
