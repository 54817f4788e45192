#include "app/Guard.h"

#include "app/ModuleApplication.h"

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
            ModuleApplication::instance()->handleException(
                std::runtime_error("Erro inesperado no módulo."));
        } catch (...) {
        }
    }
}

}  // namespace app
