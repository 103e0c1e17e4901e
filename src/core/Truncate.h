// Float to integer truncation toward zero without undefined behaviour: a value beyond the
// integer's range saturates at its limit, and NaN gives 0.
#pragma once

int truncateToInt(float value);
