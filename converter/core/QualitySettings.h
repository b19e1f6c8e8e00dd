#pragma once

// The Quality and Compression properties on top of the conversion parameters. Quality 1 to 4
// follows the order of QualityList; the compression text reaches neither the settings file
// nor the conversion.

#include "core/ConvParam.h"
#include "core/DllText.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zintor {

class QualitySettings {
public:
    explicit QualitySettings(ConvParam& params) : params_(params) {}

    void SetQuality(std::int16_t quality);
    // 0 for a value outside the four levels, which is first reset to "/default".
    std::int16_t Quality();
    // What Quality reads, without the reset.
    std::int16_t PeekQuality() const;
    void SetCompression(std::int16_t compression);
    std::int16_t Compression() const;

private:
    ConvParam& params_;
    std::string compression_;
};

std::vector<std::string> QualityList(const DllText& text);
std::vector<std::string> CompressionList(const DllText& text);

} // namespace zintor
