#pragma once
// Every event handler runs behind one guard: a SilentAbort is dropped without a word, any other
// exception goes to the module application's exception event. Nothing crosses Qt's event loop.

#include <exception>
#include <functional>
#include <stdexcept>

namespace app {

// Stops an action after the user has been told what is wrong; never shown.
class SilentAbort : public std::exception {
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};
[[noreturn]] inline void Abort() { throw SilentAbort(); }

// Runs fn; routes any escaping exception to ModuleApplication::handleException.
void guarded(const std::function<void()> &fn) noexcept;

}  // namespace app
