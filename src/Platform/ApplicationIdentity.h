#pragma once

namespace pindory {

struct BundleInfo;

// How the program names itself to the desktop: the application name and the
// desktop entry (the bundle identifier) that window managers and docks use to
// match its windows to its icon.
//
// No application display name is set: on X11 the toolkit would append it to
// every window title ("Pindory Settings — Pindory"), while each window of the
// program carries its own full title. Texts that show the display name read it
// from BundleInfo.
class ApplicationIdentity {
public:
    ApplicationIdentity() = delete;

    // Call once, after the application object exists and before any window.
    static void apply(const BundleInfo& info);
};

} // namespace pindory
