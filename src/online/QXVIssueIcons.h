#pragma once

#include "QXVIssueBase.h"

// The card icons of the general notifications, as SVG text embedded in the program.
namespace QXVIssueIcons
{
extern const char actionable_issue_panel_urgent_icon_svg[];
extern const int actionable_issue_panel_urgent_icon_svgSize;
extern const char actionable_issue_panel_bell_icon_svg[];
extern const int actionable_issue_panel_bell_icon_svgSize;

extern const char actionable_issue_panel_urgent_icon_small_svg[];
extern const int actionable_issue_panel_urgent_icon_small_svgSize;
extern const char actionable_issue_panel_bell_icon_small_svg[];
extern const int actionable_issue_panel_bell_icon_small_svgSize;
extern const char actionable_issue_panel_logo_icon_svg[];
extern const int actionable_issue_panel_logo_icon_svgSize;

// An exclamation mark in a ring: something went wrong.
QXVIssues::IconData getUrgentIcon();
// A bell: something the user should know.
QXVIssues::IconData getBellIcon();
// Smaller versions of the two, for the update cards.
QXVIssues::IconData getUrgentSmallIcon();
QXVIssues::IconData getBellSmallIcon();
// The product's mark: work in progress on the product itself.
QXVIssues::IconData getLogoIcon();
} // namespace QXVIssueIcons
