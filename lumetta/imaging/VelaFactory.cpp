#include "lumetta/imaging/VelaFactory.h"

#include <new>

#include "lumetta/imaging/VelaProcessor1xTo2x.h"

namespace vela::core::_factory {

vela::api::processor::IVelaProcessor* CFactory::Create(int inputScale, int outputScale) {
    // The doubler is the one processor whose output scale is twice its input:
    // output x 2 / input = 4, compared without truncation so that pairs such
    // as (3, 7) do not pass for a doubling.
    if (inputScale <= 0 || outputScale <= 0 ||
        static_cast<long long>(outputScale) * 2 != 4LL * inputScale) {
        return nullptr;
    }
    return new (std::nothrow) processor::CVelaProcessor_1x_To_2x();
}

void CFactory::Release() {
    delete this;
}

}  // namespace vela::core::_factory
