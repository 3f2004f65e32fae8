#pragma once
// Registers the splash, login and drawing screens as root screens, lets the launch
// flow start the automatic login through the transfer, and joins the
// drawing screen's data download to the transfer.
namespace loginscreens {
void install();
}
