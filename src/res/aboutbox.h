// Control ids of the dialog "AboutBox"; its only button is OK (IDOK).
#pragma once

#define IDC_ABOUT_ICON 100
#define IDC_ABOUT_NAME 101
#define IDC_ABOUT_VERSION 102
#define IDC_ABOUT_PURPOSE 103
