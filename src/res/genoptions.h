// The dialog "GenOptionsDlgBox". Each radio button's id is the option value it stands for
// (model/options.h): screen lines 140-141, file style 130-132, orphans 190-191, vertical
// spacing 110-113, Function Top 150-151.
#pragma once

#define GENOPTIONS_TEMPLATE "GenOptionsDlgBox"

#define IDC_GO_LINENUM 122  // check box: line numbers on
#define IDC_GO_MARGINTB 180 // edit: top and bottom margin, inches
#define IDC_GO_MARGINLR 181 // edit: left and right margin, inches
#define IDC_GO_TABS 200     // edit: spaces per tab

// The group boxes and labels, with ids of their own so that tests can find them.
#define IDC_GO_SCRLINES_BOX 401
#define IDC_GO_STYLE_BOX 402
#define IDC_GO_ORPHANS_BOX 403
#define IDC_GO_SPACING_BOX 404
#define IDC_GO_FUNCTOP_BOX 405
#define IDC_GO_MARGINS_BOX 406
#define IDC_GO_MARGINTB_LABEL 407
#define IDC_GO_MARGINLR_LABEL 408
#define IDC_GO_TABS_LABEL 409
#define IDC_GO_LINENUM_LABEL 410

// Hands the template to the platform layer; part of the resources given at start-up.
void fnAddGenOptionsDialog();
