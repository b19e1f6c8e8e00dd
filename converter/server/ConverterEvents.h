#pragma once

// The events of a converter object, in the order of their dispatch identifiers. Each is a
// synchronous call: it returns when every connected client has returned.

#include <cstdint>
#include <string>

namespace zintor {

class ConverterEvents {
public:
    virtual ~ConverterEvents() = default;
    virtual void BatchStarted() = 0;
    virtual void BatchTerminated() = 0;
    virtual void BeginConvertion(const std::string& src, const std::string& dst) = 0;
    virtual void FileConverted(const std::string& src, const std::string& dst) = 0;
    virtual void EndConvertion(const std::string& src, const std::string& dst, bool convertOk) = 0;
    virtual void OnProgress(std::int16_t percent) = 0;
};

} // namespace zintor
