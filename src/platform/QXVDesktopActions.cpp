/*
 * Keeps the installed actions in an atomic pointer that install swaps; get returns that pointer,
 * or else a static system instance made on first use.
 */
#include "QXVDesktopActions.h"

#include "QXVXdgDesktopActions.h"

#include <atomic>

namespace
{
std::atomic<QXVDesktopActions*> installedActions { nullptr };
}

QXVDesktopActions& QXVDesktopActions::get()
{
    if (auto* actions = installedActions.load (std::memory_order_acquire))
        return *actions;

    static QXVXdgDesktopActions systemActions;
    return systemActions;
}

QXVDesktopActions* QXVDesktopActions::install (QXVDesktopActions* actions)
{
    return installedActions.exchange (actions, std::memory_order_acq_rel);
}
