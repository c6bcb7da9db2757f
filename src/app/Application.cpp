/*
 * Wraps event delivery so that an exception escaping a handler becomes a critical message box and
 * the event loop goes on.
 */
#include "app/Application.h"

#include "core/platform/RunError.h"
#include "ui/common/MsgBox.h"

#include <new>

namespace {

void tell(int number, const QString& description) {
    platform::MsgBox(platform::unhandledErrorText(number, description),
                     platform::vbOKOnly + platform::vbCritical);
}

} // namespace

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const platform::RunError& e) {
        tell(e.number(), e.description());
    } catch (const std::bad_alloc&) {
        // Caught before its base std::exception, which would report it as an internal error.
        tell(platform::err::kOutOfMemory, platform::errorDescription(platform::err::kOutOfMemory));
    } catch (const std::exception&) {
        tell(platform::err::kInternal, platform::errorDescription(platform::err::kInternal));
    }
    // Tells the caller the event was not handled.
    return false;
}
