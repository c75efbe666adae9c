// A frame sink that keeps every frame the platform sends to the interface.
#pragma once
#include <vector>

#include "LInterfaceFrameSink.h"

struct RecordedFrame {
  u8 cmd;
  std::vector<u8> data;
};

class RecordingFrameSink : public IInterfaceFrameSink {
 public:
  RecordingFrameSink() { vSetInterfaceFrameSink(this); }
  ~RecordingFrameSink() override { vSetInterfaceFrameSink(nullptr); }
  void vSendFrame(u8 cmd, const u8* data, int len) override {
    frames.push_back({cmd, std::vector<u8>(data, data + len)});
  }
  std::vector<RecordedFrame> frames;
};
