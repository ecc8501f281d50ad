#include "DisplayOrientation.h"

#include <cstdlib>

DisplayOrientation DisplayOrientation::fromDisplayMatrix(const std::int32_t matrix[9])
{
    // A source point (x, y) maps to (a*x + c*y, b*x + d*y), picture coordinates with y down.
    const long long a = matrix[0];
    const long long b = matrix[1];
    const long long c = matrix[3];
    const long long d = matrix[4];

    DisplayOrientation o;
    if (std::llabs(a) + std::llabs(d) >= std::llabs(b) + std::llabs(c)) {
        o.flipX = a < 0;
        o.flipY = d < 0;
    } else {
        o.transpose = true;
        o.flipX = c < 0;
        o.flipY = b < 0;
    }
    return o;
}
