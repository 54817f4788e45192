/*
 * Runs a callback so that no exception leaves it. SilentAbort is dropped; other exceptions go to
 * the module application's handleException, unknown ones as UnknownErrorText. Failures while
 * reporting are swallowed.
 */
#include "app/Guard.h"

#include "app/ModuleApplication.h"
#include "base/Error.h"

namespace app {

void guarded(const std::function<void()> &fn) noexcept {
    try {
        if (fn) fn();
    } catch (const SilentAbort &) {
        // the user has already been told
    } catch (const std::exception &e) {
        try {
            ModuleApplication::instance()->handleException(e);
        } catch (...) {
        }
    } catch (...) {
        try {
            ModuleApplication *application = ModuleApplication::instance();
            application->handleException(base::Error(application->UnknownErrorText));
        } catch (...) {
        }
    }
}

}  // namespace app
