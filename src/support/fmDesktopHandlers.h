#pragma once

// Lets the message-box and open seams of the core show real message boxes
// and hand files and addresses to the desktop. Called once by the
// interactive start, after the QApplication exists.
void InstallDesktopHandlers();
