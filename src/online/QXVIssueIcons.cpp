/*
 * Two SVG icons kept as string literals with static storage, so the pointers handed out stay valid
 * for the whole program. Each getter pairs one with its byte length.
 */
#include "QXVIssueIcons.h"

namespace QXVIssueIcons
{
const char actionable_issue_panel_urgent_icon_svg[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40" viewBox="0 0 40 40">)"
    R"(<circle cx="20" cy="20" r="17" fill="none" stroke="#FFFFFF" stroke-width="3"/>)"
    R"(<rect x="18.25" y="9.5" width="3.5" height="14" rx="1.75" fill="#FFFFFF"/>)"
    R"(<circle cx="20" cy="29" r="2.25" fill="#FFFFFF"/>)"
    R"(</svg>)";
// sizeof counts the terminating null, so one is subtracted to give the length of the text alone.
const int actionable_issue_panel_urgent_icon_svgSize = (int) sizeof (actionable_issue_panel_urgent_icon_svg) - 1;

const char actionable_issue_panel_bell_icon_svg[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40" viewBox="0 0 40 40">)"
    R"(<path d="M20 6c-5.5 0-9.5 4.2-9.5 9.6v7.2L7 28.5h26l-3.5-5.7v-7.2C29.5 10.2 25.5 6 20 6z" fill="#FFFFFF"/>)"
    R"(<path d="M16 31.5a4 4 0 0 0 8 0z" fill="#FFFFFF"/>)"
    R"(</svg>)";
const int actionable_issue_panel_bell_icon_svgSize = (int) sizeof (actionable_issue_panel_bell_icon_svg) - 1;

QXVIssues::IconData getUrgentIcon()
{
    // The int size is widened to the 64-bit length that IconData carries.
    return { actionable_issue_panel_urgent_icon_svg, (std::uint64_t) actionable_issue_panel_urgent_icon_svgSize };
}

QXVIssues::IconData getBellIcon()
{
    return { actionable_issue_panel_bell_icon_svg, (std::uint64_t) actionable_issue_panel_bell_icon_svgSize };
}
} // namespace QXVIssueIcons
