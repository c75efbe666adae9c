// The program's application object until the window framework takes over:
// it runs the host's pass and records the pen and key messages it would post
// to the framework.
#include <vector>

#include "LApplication.h"
#include "LHostLoop.h"
#include "LTrace.h"

namespace {
class CStandInApp : public LApplication {
 public:
  void OnAppInit() override {
    m_rcClient = {0, 0, 800, 480};
    m_strTitle = "dimora II";
  }
  void OnIdle() override {
    HWOnIdle();
    std::vector<Msg> pending;
    pending.swap(m_queue);
    for (const Msg& m : pending) HostTraceMessage(m.code, m.wParam, m.lParam);
  }
  void OnTap(int x, int y) override { Post(100, 64, Pack(x, y)); }
  void OnTapMove(int x, int y) override { Post(102, 64, Pack(x, y)); }
  void OnTapRelease(int x, int y) override { Post(101, 64, Pack(x, y)); }
  void OnChar(unsigned key, unsigned flags) override { Post(110, static_cast<u16>(flags & 0xFFFF), key); }

 private:
  struct Msg {
    u16 code;
    u16 wParam;
    i64 lParam;
  };
  static i64 Pack(int x, int y) { return static_cast<i32>(static_cast<u32>(x) | static_cast<u32>(y) << 16); }
  void Post(u16 code, u16 wParam, i64 lParam) { m_queue.push_back({code, wParam, lParam}); }
  std::vector<Msg> m_queue;
};

CStandInApp theStandInApp;
}  // namespace

LApplication* LGetApplication() { return &theStandInApp; }
