#pragma once
// The one application object a test program needs for Qt's event loop,
// timers and serial ports.
namespace olvex::testsupport {

// Creates a QCoreApplication when the program has no application object yet
// (a widget test program's main() has made its QApplication already).
void ensureApplication();

} // namespace olvex::testsupport
