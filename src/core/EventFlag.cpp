/*
 * Defines the single process-wide event flag, which starts false.
 */
#include "EventFlag.h"

bool eventFlag = false;
