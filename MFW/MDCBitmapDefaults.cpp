// Bitmap resources are not loaded until the resource loaders define these;
// their definitions replace the weak ones here.
#include "MApplication.h"
#include "MSystemMgr.h"

__attribute__((weak)) bool MSystemMgr::LoadBitmapResource(MBitmap*, int, const u8*) { return false; }
__attribute__((weak)) bool MApplication::bLoadBitmapResource(MBitmap*, int) { return false; }
