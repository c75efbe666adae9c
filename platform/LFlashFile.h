// The numbered data areas: each is a file beside the program (or in its
// user-resource directory). HWSystemInit names the files once, at framework
// start, from the home and user-resource paths.
#pragma once
#include "LString.h"

extern LString strTestBookFile;     // area 1: home + "TestBook.bin"
extern LString strDataStoreFile;    // area 2: home + "ConfigData.bin"
extern LString strFileSystemFile;   // area 3: home + "FileSys.bin"
extern LString strPagesXMLFile;     // area 4: home + "user_resource/pages.xml"
extern LString str_user_resource;   // area 5: home + "user_resource.tar"

void HWSystemInit();
