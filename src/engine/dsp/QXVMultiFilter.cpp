/*
 * Holds the one instantiation that the header's extern template declaration leaves to it.
 */
#include "QXVMultiFilter.h"

template class QXVMultiFilter<0, QXVIIRFilter>;
