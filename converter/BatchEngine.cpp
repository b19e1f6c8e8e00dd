#include "BatchEngine.h"

#include "FileChecks.h"
#include "cZintorConverter.h"
#include "mdlConverter.h"
#include "ui/MessageBox.h"

#include <exception>

namespace zintor {

void BatchEngine::Run() {
    ConverterEvents& events = c_.Events();
    std::exception_ptr failure;
    {
        mdlConverter::RunningBatch running;
        events.BatchStarted();
        // The settings backup and restore come with the settings file.
        c_.errors_.Clear();
        try {
            if (CheckList()) {
                ConvertFiles();
            }
        } catch (...) {
            // However the batch ends, its clients hear that it has.
            failure = std::current_exception();
        }
    }
    // The batch is over once its last event goes out: a client may schedule its next batch
    // from inside this one.
    events.BatchTerminated();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

bool BatchEngine::CheckList() {
    if (c_.FileList_.Count() == 0 || !AreAllFilesValid(c_.FileList_)) {
        Refuse(errors::InvalidFormat(c_.text_));
        return false;
    }
    if (!c_.settings_.FullInstalled) {
        Refuse(errors::ZintorNotFound(c_.text_));
        return false;
    }
    return true;
}

void BatchEngine::ConvertFiles() {}

void BatchEngine::Refuse(const ErrorReport& report) {
    if (c_.errors_.Record(report)) {
        win::MessageBox(c_.errors_.text(), c_.text_.ErrorTitleBox, win::MB_OK | report.icon);
    }
}

} // namespace zintor
