/*
 * Checks that makePasswordBlock copies at most 63 bytes of a password into its block and fills the
 * rest with zeros, so even a 70-byte password ends in a zero byte.
 */
#include "protocol/wire.h"

#include <gtest/gtest.h>

#include <string>

namespace telvorin::wire {
namespace {

TEST(PasswordBlock, HoldsPasswordThenZerosWithTheLastByteAlwaysZero) {
    struct Case {
        std::string password;
        // How many leading bytes must match the password: all of them up to 63, so 63 for the
        // 70-byte case.
        std::size_t kept;
    } cases[] = {{"", 0}, {"K4m", 3}, {std::string(63, 'a'), 63}, {std::string(70, 'b'), 63}};
    for (const auto& c : cases) {
        const auto block = makePasswordBlock(c.password);
        EXPECT_EQ(std::string(block.data(), c.kept), c.password.substr(0, c.kept));
        for (std::size_t i = c.kept; i < block.size(); ++i)
            EXPECT_EQ(block[i], '\0')
                << "byte " << i << " of a " << c.password.size() << "-byte password";
    }
}

} // namespace
} // namespace telvorin::wire
