// The program's resources: the menu AMenu, the dialog templates and the icon, handed to the
// platform layer once at start-up.
#pragma once

void fnAddResources();
