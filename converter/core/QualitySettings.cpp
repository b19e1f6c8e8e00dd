#include "core/QualitySettings.h"

#include <array>

namespace zintor {

namespace {

constexpr std::array<const char*, 4> kLevels = {"/default", "/screen", "/printer", "/prepress"};

} // namespace

void QualitySettings::SetQuality(std::int16_t quality) {
    if (quality >= 1 && quality <= 4)
        params_.SetQuality(kLevels[static_cast<std::size_t>(quality - 1)]);
    else
        params_.SetQuality("/default");
}

std::int16_t QualitySettings::PeekQuality() const {
    const auto value = params_.Quality();
    for (std::size_t i = 0; i < kLevels.size(); ++i) {
        if (value == kLevels[i])
            return static_cast<std::int16_t>(i + 1);
    }
    return 0;
}

std::int16_t QualitySettings::Quality() {
    const std::int16_t quality = PeekQuality();
    if (quality == 0)
        SetCompression(0);
    return quality;
}

void QualitySettings::SetCompression(std::int16_t compression) {
    switch (compression) {
    case 1:
        compression_ = "Low";
        break;
    case 2:
        compression_ = "Medium";
        break;
    case 3:
        compression_ = "High";
        break;
    default:
        params_.SetQuality("/default");
        break;
    }
}

std::int16_t QualitySettings::Compression() const {
    if (compression_ == "Low")
        return 1;
    if (compression_ == "Medium")
        return 2;
    return 3;
}

std::vector<std::string> QualityList(const DllText& text) {
    return {text.QualityDefault, text.QualityLow, text.QualityMedium, text.QualityHigh};
}

std::vector<std::string> CompressionList(const DllText& text) {
    return {text.QualityHigh, text.QualityMedium, text.QualityLow};
}

} // namespace zintor
