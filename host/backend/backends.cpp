// The one table of backends: which backend serves each kind of run in this build. A native
// build has the null one (headless), the window module when it was built, and the served
// part of a player; the browser build draws every run on the page.
#include "host/backend/backend.h"

namespace host {

namespace {

using Opener = std::unique_ptr<Backend> (*)(const BackendRequest&, std::string*);

struct BackendEntry {
  BackendKind kind;
  Opener open;
};

[[maybe_unused]] std::unique_ptr<Backend> NoWindow(const BackendRequest&, std::string* error) {
  *error = "this build has no window backend (use --headless)";
  return nullptr;
}

[[maybe_unused]] std::unique_ptr<Backend> NoPlayer(const BackendRequest&, std::string* error) {
  *error = "the browser build serves no parts to a player";
  return nullptr;
}

constexpr BackendEntry kBackends[] = {
#if defined(RETRACE_WEB)
    {BackendKind::kHeadless, OpenPageBackend},
    {BackendKind::kWindow, OpenPageBackend},
    {BackendKind::kServed, NoPlayer},
#else
    {BackendKind::kHeadless, OpenHeadlessBackend},
#if defined(RETRACE_WINDOW_MODULE)
    {BackendKind::kWindow, OpenWindowModuleBackend},
#else
    {BackendKind::kWindow, NoWindow},
#endif
    {BackendKind::kServed, OpenServedBackend},
#endif
};

}  // namespace

std::unique_ptr<Backend> OpenBackend(BackendKind kind, const BackendRequest& request, std::string* error) {
  for (const BackendEntry& entry : kBackends)
    if (entry.kind == kind) return entry.open(request, error);
  *error = "no backend of that kind";
  return nullptr;
}

}  // namespace host
