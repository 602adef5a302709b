// Restores normal game speed when its object is created.
#pragma once

#include "engine/registry.hpp"
#include "engine/script.hpp"

namespace railsite {

class Loading2 : public rs::Script {
public:
    void start() override;

    static void describe(rs::TypeBuilder<Loading2>& t);
};

}  // namespace railsite
