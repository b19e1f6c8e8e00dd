#pragma once

// What a batch needs of its converter object, as the routes have RouteHost: the object's
// events, texts, error state, registry component, settings copy and settings file, its file
// list and modes, and its three Office application slots. The object hands its batch this
// and nothing else of it.

#include "automation/Dispatch.h"

#include <cstdint>

namespace win {
class zqRegistry;
}

namespace zintor {

class ConverterEvents;
class DllText;
class ErrorState;
class FileList;
class PrinterSettingsFile;
struct PrinterSettings;

class BatchHost {
public:
    virtual ~BatchHost() = default;

    virtual ConverterEvents& Events() = 0;
    virtual const DllText& Text() const = 0;
    virtual ErrorState& Errors() = 0;
    // Its current key is the server's key.
    virtual win::zqRegistry& Registry() = 0;
    virtual PrinterSettings& Settings() = 0;
    virtual PrinterSettingsFile& SettingsFile() = 0;
    // The batch stores in each entry the destination it computes for it.
    virtual FileList& List() = 0;

    virtual bool CombineMode() const = 0;
    virtual bool CancelRequested() const = 0;
    virtual std::int16_t HaltOnError() const = 0;
    virtual void Cancel() = 0;
    // The pause after each file of the batch.
    virtual void PauseAfterFile() = 0;

    // Filled by the routes when they first need them; the batch quits and empties them.
    virtual win::automation::DispatchPtr& WordApp() = 0;
    virtual win::automation::DispatchPtr& ExcelApp() = 0;
    virtual win::automation::DispatchPtr& PowerpointApp() = 0;
};

} // namespace zintor
