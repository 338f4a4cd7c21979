// The dialog "SearchBox": the text to find (IDC_SEARCH_TEXT), the "Gray all further lines that
// match" check box (IDC_SEARCH_GRAYALL), OK (IDOK) and Cancel (IDCANCEL).
#pragma once

#define SEARCHBOX_TEMPLATE "SearchBox"

#define IDC_SEARCH_TEXT 125
#define IDC_SEARCH_GRAYALL 126

// The labels, the title lines and the icon: ids of their own so that tests can find them.
#define IDC_SEARCH_TITLE 127
#define IDC_SEARCH_SUBTITLE 128
#define IDC_SEARCH_ICON 129
#define IDC_SEARCH_PROMPT 133
#define IDC_SEARCH_GRAYLABEL1 134
#define IDC_SEARCH_GRAYLABEL2 135

// Hands the template to the platform layer; part of the resources given at start-up.
void fnAddSearchDialog();
