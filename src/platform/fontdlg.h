// The font dialog's part of the test reset. Private to src/platform.
#pragma once

namespace platform {

// Forgets the scripted answers and the log of the font dialog; for TestReset.
void resetFontDialogs();

} // namespace platform
