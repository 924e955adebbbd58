#include "wire.h"

#include <algorithm>

namespace telvorin::wire {

PasswordBlock makePasswordBlock(std::string_view password) {
    PasswordBlock block{};
    const auto taken = password.substr(0, kMaxPasswordBytes);
    std::copy(taken.begin(), taken.end(), block.begin());
    return block;
}

} // namespace telvorin::wire
