// The dialog "CancelDlgBox": the modeless box a print job shows while it runs, with the
// centred texts "Printing" and "report or file." on two rows and the default push button
// "Cancel" (IDCANCEL).
#pragma once

// The template's name, which the print jobs make the box from.
#define CANCEL_TEMPLATE "CancelDlgBox"

#define IDC_CANCEL_LINE1 101
#define IDC_CANCEL_LINE2 102

// Hands the template to the platform layer, once however often it is called.
void fnAddCancelDialog();
