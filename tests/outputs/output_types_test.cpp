// The table of output types against the names table: one behaviour entry per named type.
#include <gtest/gtest.h>

#include "config/port_output.h"
#include "outputs/output_types.h"

// Every named type has its behaviour: an output of any of them draws.
TEST(OutputTypes, EveryNamedTypeHasItsEntry) {
    const OutputTypeTable& types = OutputTypes();
    EXPECT_EQ(types.types.size(), static_cast<std::size_t>(kOutputTypeCount));
    for (int n = 0; n < kOutputTypeCount; ++n) {
        SCOPED_TRACE(kOutputTypeNames[n].pszName);
        const OutputType* type = types.Find(n);
        ASSERT_NE(type, nullptr);
        EXPECT_NE(type->pfnDraw, nullptr);
    }
}
