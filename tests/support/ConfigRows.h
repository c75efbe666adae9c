// The rows of a stored configuration block (ConfigData.bin) read into a
// fresh data model, as another panel's loader would read them: null when the
// loader would not take the block or its rows do not read whole.
#pragma once
#include <memory>
#include <string>

#include "MArchive.h"
#include "MConfigData.h"
#include "MdimoraAppData.h"

inline std::unique_ptr<MdimoraAppData> ptLoadedRows(std::string block) {
  // The rows follow the header bStore writes: 20 numbers of 4 bytes.
  const size_t kHeaderBytes = 80;
  u8* p = reinterpret_cast<u8*>(&block[0]);
  if (block.size() < kHeaderBytes || !MConfigData::bIsLoadable(p, static_cast<u32>(block.size())))
    return nullptr;
  auto loaded = std::make_unique<MdimoraAppData>();
  MArchive ar(p + kHeaderBytes, block.size() - kHeaderBytes, true);
  u16 mask = 0;
  loaded->i32SerializeRows(ar, mask);
  if (ar.bFailed()) return nullptr;
  return loaded;
}
