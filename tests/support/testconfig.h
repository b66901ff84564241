#pragma once

#include "appconfig.h"

#include <memory>

namespace TestEnv {

// Registers a copy of `config` as the shared configuration for the rest of the test,
// or until the next call; the previous copy goes once the new one is in place.
inline void useConfig(const AppConfig &config)
{
    static std::unique_ptr<AppConfig> current;
    auto next = std::make_unique<AppConfig>(config);
    AppConfig::setShared(next.get());
    current = std::move(next);
}

}
