// The event flag: one boolean for the whole process, false at start. The operator toggles it
// on the DATA page to mark an event; the data log writes its state in every line.
#pragma once

extern bool eventFlag;
