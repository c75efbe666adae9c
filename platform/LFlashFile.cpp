#include "LFlashFile.h"

#include "LPath.h"

LString strTestBookFile;
LString strDataStoreFile;
LString strFileSystemFile;
LString strPagesXMLFile;
LString str_user_resource;

void HWSystemInit() {
  const std::string home = GetHomePath(0);
  strTestBookFile = home + "TestBook.bin";
  strDataStoreFile = home + "ConfigData.bin";
  strFileSystemFile = home + "FileSys.bin";
  strPagesXMLFile = GetUserResourcePath() + "pages.xml";
  str_user_resource = home + "user_resource.tar";
}
