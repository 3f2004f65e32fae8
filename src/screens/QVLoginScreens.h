#pragma once
// Registers the splash and login screens as root screens and lets the
// launch flow start the automatic login through the transfer.
namespace loginscreens {
void install();
}
