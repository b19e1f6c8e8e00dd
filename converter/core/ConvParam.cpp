#include "core/ConvParam.h"

#include <algorithm>

namespace zintor {

void ConvParam::SetDatas(std::string_view text) {
    list_.clear();
    ParseParams(text);
}

std::string ConvParam::Datas() const {
    std::string text;
    for (auto it = list_.rbegin(); it != list_.rend(); ++it) {
        text += "-" + it->ParamName;
        if (!it->ParamValue.empty())
            text += "=" + it->ParamValue;
        text += " ";
    }
    return text;
}

void ConvParam::ParseParams(std::string_view text) {
    // Tokens are read left to right and appended last first, which is the order a parse that
    // handles the rest of the text before its own token gives, without its recursion depth.
    std::vector<Param> found;
    std::size_t from = 0;
    while (true) {
        const auto dash = text.find('-', from);
        if (dash == std::string_view::npos)
            break;
        const auto blank = text.find(' ', dash);
        const auto end = blank == std::string_view::npos ? text.size() : blank;
        const auto token = text.substr(dash + 1, end - dash - 1);
        const auto equals = token.find('=');
        if (equals == std::string_view::npos) {
            found.push_back(Param{std::string(token), ""});
        } else {
            found.push_back(
                Param{std::string(token.substr(0, equals)), std::string(token.substr(equals + 1))});
        }
        if (blank == std::string_view::npos)
            break;
        from = blank;
    }
    list_.insert(list_.end(), found.rbegin(), found.rend());
}

void ConvParam::SetParam(const std::string& name, const std::string& value) {
    auto it = std::find_if(list_.begin(), list_.end(),
                           [&](const Param& p) { return p.ParamName == name; });
    if (it != list_.end()) {
        if (value.empty())
            list_.erase(it);
        else
            it->ParamValue = value;
        return;
    }
    if (!value.empty())
        list_.push_back(Param{name, value});
}

std::string ConvParam::GetParam(const std::string& name) const {
    for (const auto& p : list_) {
        if (p.ParamName == name)
            return p.ParamValue;
    }
    return "";
}

} // namespace zintor
