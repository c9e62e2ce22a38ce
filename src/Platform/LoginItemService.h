#pragma once

namespace pindory {

// The desktop's registration of this application as a program that starts at
// login, reduced to what the application needs: read the state, register,
// unregister.
class LoginItemService {
public:
    enum class Status {
        notRegistered, // no registration
        enabled, // registered and switched on
        requiresApproval, // registered but switched off by the user or the desktop
        notFound, // the application itself cannot be found, so it cannot be registered
    };

    virtual ~LoginItemService() = default;

    virtual Status status() = 0;
    // Whether the registration was switched off by the user in the desktop's
    // own start-up settings (then status() is requiresApproval). Applying the
    // stored preference again at start-up leaves such a registration alone.
    virtual bool switchedOffByUser() = 0;
    // Each returns false when the registration could not be changed.
    virtual bool registerItem() = 0;
    virtual bool unregisterItem() = 0;
};

} // namespace pindory
