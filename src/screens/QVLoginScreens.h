#pragma once
// Registers the splash and login screens as root screens (the application
// object calls it).
namespace loginscreens {
void install();
}
