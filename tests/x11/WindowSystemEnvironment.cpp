#include "WindowSystem.h"
#include "X11WindowSystem.h"

#include <gtest/gtest.h>

namespace pindory {
namespace {

// The X tests see their windows as the program does: with the window system
// the program installs at start.
class WindowSystemEnvironment : public ::testing::Environment {
public:
    void SetUp() override { WindowSystem::install(&X11WindowSystem::system()); }
    void TearDown() override { WindowSystem::install(nullptr); }
};

const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new WindowSystemEnvironment);

} // namespace
} // namespace pindory
