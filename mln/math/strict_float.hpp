// The attributes are defined operation by operation in IEEE single and double
// precision. Evaluated in wider registers (the x87 unit of 32-bit x86), their
// intermediate results would be rounded twice or not at all, and the last bits
// of the attributes would change.
#pragma once

#include <cfloat>

static_assert(FLT_EVAL_METHOD == 0,
              "floating-point expressions must be evaluated in their own type; "
              "on 32-bit x86 compile with -msse2 -mfpmath=sse");
