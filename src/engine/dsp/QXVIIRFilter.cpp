#include "QXVIIRFilter.h"

// The per-sample step is inline in the header so the multi-filter's loop can inline it.
