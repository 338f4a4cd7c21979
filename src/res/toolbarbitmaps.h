// The toolbar's button pictures and masks, drawn by toolbar/make_buttons.py.
#pragma once

// Gives the layer the pictures under the names the button table uses.
void fnAddToolbarBitmaps();
