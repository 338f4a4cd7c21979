// The dialogs "AdvOptionsDlgBox" (the GDI version of the shading of masked lines on paper: radio
// buttons 210 and 211, GDI_VERSION1 and GDI_VERSION2) and "RptPageLimsBox" (the first and last
// printer page the report counts).
#pragma once

#define ADVOPTIONS_TEMPLATE "AdvOptionsDlgBox"
#define RPTPAGELIMS_TEMPLATE "RptPageLimsBox"

#define IDC_ADV_GDI_BOX 411

#define IDC_RPL_FIRST 170 // edit: starting page
#define IDC_RPL_LAST 171  // edit: ending page
#define IDC_RPL_TITLE 412
#define IDC_RPL_SUBTITLE 413
#define IDC_RPL_ICON 414
#define IDC_RPL_FIRST_LABEL 415
#define IDC_RPL_LAST_LABEL 416

// Hands both templates to the platform layer; part of the resources given at start-up.
void fnAddAdvOptionsDialogs();
