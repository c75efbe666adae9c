// The USB stick: found in the host's mount table as a mount point beginning
// with "/media/sd", and written to by name.
#pragma once
#include "LString.h"
#include "LTypes.h"

// True when a stick is mounted; dir (when given) := its mount point with a
// trailing '/', as the host names it ("/media/sda1/"). Files on it are
// reached through HostPath.
bool IsUSBStickAvailable(LString* dir);
// Writes len bytes as the file 'name' on the stick. A name holding '/' or
// ".." is refused. True when all bytes were written.
bool SaveToUSBFile(u8* data, int len, u8* name);
