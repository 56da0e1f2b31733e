#pragma once

#include <functional>

class QWidget;

namespace harkel::ui {

// Work that the first frame of a window does not show, run once that frame is on the screen.
//
// Qt paints a widget window and puts it on the screen while it handles the window's first
// expose, so Run posts the work when that expose arrives, and it runs on the next turn of the
// event loop. A window exposed already gets the work posted at once; so does a widget that is
// not a shown window (there is no frame to wait for); a shown window that is not exposed within a
// second (started minimised, or on another desktop) gets it then. The work is dropped if the
// window goes before it runs.
//
// UI thread only.
namespace AfterFirstFrame {

void Run(QWidget* window, std::function<void()> work);

} // namespace AfterFirstFrame
} // namespace harkel::ui
