#pragma once

#include <cstdint>

// What is to be done with a product.
enum class KivSetupMode : uint32_t { kNone, kUninstall, kInstall, kRepair, kUpdate };

// When Windows has to restart for a product's sake.
enum class KivSetupRestartMode : uint32_t { kNone, kAtEnd, kAtOnce };
