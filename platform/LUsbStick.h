// The USB stick: found in the host's mount table as a mount point beginning
// with "/media/sd", and written to by name.
#pragma once
#include "LString.h"
#include "LTypes.h"

// True when a stick is mounted; dir (when given) := the folder of its mount
// point with a trailing '/': "/media/sda1/" on the panel, the same folder
// below the host root elsewhere, so every file opened in it lies below the
// root. Off the panel with no host root set there is no stick (logged).
bool IsUSBStickAvailable(LString* dir);
// Writes len bytes as the file 'name' on the stick, replacing it whole and
// safely (HostWriteFileAtomic with the stick synced). A name holding '/' or
// ".." is refused. True only when the file was written and synced.
bool SaveToUSBFile(u8* data, int len, u8* name);
