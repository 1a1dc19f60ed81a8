#pragma once

#include "QXVIssueBase.h"

// The card icons of the general notifications, as SVG text embedded in the program.
namespace QXVIssueIcons
{
extern const char actionable_issue_panel_urgent_icon_svg[];
extern const int actionable_issue_panel_urgent_icon_svgSize;
extern const char actionable_issue_panel_bell_icon_svg[];
extern const int actionable_issue_panel_bell_icon_svgSize;

// An exclamation mark in a ring: something went wrong.
QXVIssues::IconData getUrgentIcon();
// A bell: something the user should know.
QXVIssues::IconData getBellIcon();
} // namespace QXVIssueIcons
