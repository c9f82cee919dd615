#pragma once

// A file dialog that lives with its window (it keeps the last chosen name) is
// made on its first opening and watches its folder only while it is open: the
// watch re-reads a folder on every change in it, which in a busy folder of
// many files costs a good part of a core for a window that sits idle, and
// making the dialog reads its folder, which in a folder of many files slows
// the window's start.

class QFileDialog;

// Turns the dialog's watch of its folder on (read anew: the folder may have
// changed while unwatched) or off.
void WatchDialogFolder(QFileDialog& dialog, bool watch);
