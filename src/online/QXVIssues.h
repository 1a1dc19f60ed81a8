#pragma once

// Every general notification kind, for code that raises several of them.
#include "QXVConnectionFailed.h"
#include "QXVDiskPermissionsFailed.h"
#include "QXVIssueBase.h"
#include "QXVIssueIcons.h"
#include "QXVMaintenanceMode.h"
#include "QXVNoDiskAccess.h"
#include "QXVNotification.h"
#include "QXVYesNo.h"
