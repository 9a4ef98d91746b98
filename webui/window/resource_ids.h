// The dialogs of xll/dialogs.rc and their controls. The resource compiler understands only macros.
#pragma once

#define IDD_SELECT_PROFILE 106
#define IDD_PINBOARD_WIZARD 109
#define IDD_UPLOAD_WIZARD 111

#define IDC_SERVER_LIST 1003
#define IDC_PINBOARD_PAGE 1004
#define IDC_UPLOAD_PAGE 1005
