#pragma once

#include "lumetta/imaging/VelaApi.h"

namespace vela::core::_factory {

// Knows one processor: the 2x doubler, made for the scales (1, 2).
class CFactory : public vela::api::_factory::IFactory {
public:
    vela::api::processor::IVelaProcessor* Create(int inputScale, int outputScale) override;
    void Release() override;
};

}  // namespace vela::core::_factory
