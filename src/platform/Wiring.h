#pragma once
// The application's layers are connected once, by the application object.
// A call that finds its connection missing is a programming error: it stops
// the program in debug builds and tests, and is logged as critical in a
// release build.
namespace wiring {

void missing(const char* what);
// Whether a missing connection stops the program (debug builds, or the
// environment variable PELKO_STRICT_WIRING=1 that the test programs set).
bool isStrict();

}  // namespace wiring
