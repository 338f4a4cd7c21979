// The dialog "COLORCHOICEBOX" (opened as "ColorChoiceBox"): one radio button per colour
// scheme, each row naming its scheme's four colours, and OK (IDOK) and Cancel (IDCANCEL).
#pragma once

#define COLORCHOICE_TEMPLATE "COLORCHOICEBOX"

// Each radio button's id is its scheme's number, 220 to 225 (CS_FIRST_SCHEME ..
// CS_LAST_SCHEME): IDC_CC_SCHEME + row.
#define IDC_CC_SCHEME 220

#define IDC_CC_ICON 230
#define IDC_CC_TITLE 231
#define IDC_CC_SUBTITLE 232
// The column headings TEXT, CLICKED, CORONA and BACKDROP: IDC_CC_HEADING + column.
#define IDC_CC_HEADING 233
// The colour names: IDC_CC_NAME + 4 x (scheme - 220) + column.
#define IDC_CC_NAME 240

// Hands the template to the platform layer; part of the resources given at start-up.
void fnAddColorChoiceDialog();
