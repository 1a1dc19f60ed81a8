#pragma once

#include "QXVButtonStyle.h"
#include "QXVButtonStyleBase.h"

#include <memory>

// Maps a style value to a new object of its class. Null for a value whose class is not built (or
// any value outside 0..40): the button then keeps its current style.
namespace QXVButtonStyleFactory
{
std::unique_ptr<QXVButtonStyleBase> create (QXVButtonStyle style, QXVButton* button);
}
