#pragma once

// The interrupts on POSIX systems: what the file writers need of them.

#include <QByteArray>

// Creates the file at path (O_EXCL: never one that exists) and arms a slot
// that removes it, with the interrupts held back in between. The slot's
// index (signal_slots::Disarm frees it), or -1 with errno set; *fd is the
// open file.
int CreateGuardedFile(const QByteArray& path, int mode, int* fd);
