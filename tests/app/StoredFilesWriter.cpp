// Writes a ConfigData.bin and a TestBook.bin through the panel's own save
// paths into a home folder, for a build of another architecture to read:
//   stored_files_writer <home>
#include <memory>
#include <string>

#include "LFlashFile.h"
#include "LHost.h"
#include "LPath.h"
#include "StoredFilesContent.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string home = argv[1];
  vSetHomePath(home);
  HostSetRoot(home + "host/");
  HWSystemInit();
  auto data = std::make_unique<MdimoraAppData>();
  data->vSetFactoryDefaults();
  vSetAppData(data.get());
  storedfiles::vFillModel(*data);
  if (!data->bSaveAll()) return 1;
  MTestBook_Varnix book;
  book.Init();
  return storedfiles::bFillBook(book) ? 0 : 1;
}
