// The web backend: the program's display is a canvas on the page, its keyboard the page's
// keys, its clock the page's (clock.h): as fast as the page allows, never faster. In a
// web build it stands in for both the window and the headless backend.
#pragma once

namespace host::web {

// Tells the page that the program has ended with `status`; its captures are complete.
void ReportExit(int status);

}  // namespace host::web
