// The serial port's line settings, read back on the simulator's side of the
// pseudo-terminal, through the kernel's requests the port itself uses.
#include <gtest/gtest.h>

#include "CRS232.h"
#include "CRS232Line.h"
#include "LHostTest.h"
#include "SimFixture.h"

class SerialSettings : public SimFixture {};

TEST_F(SerialSettings, RawAtTheRequestedRate) {
  StartSim(nullptr);
  // Make the line cooked first, so that every cleared flag proves something.
  struct termios2 tio;
  ASSERT_TRUE(serialline::bGet(sim.iSlaveFd(), &tio));
  tio.c_iflag |= ICRNL | IXON | IGNCR | INLCR;
  tio.c_oflag |= OPOST;
  tio.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
  ASSERT_TRUE(serialline::bSet(sim.iSlaveFd(), tio));

  CRS232 port;
  ASSERT_TRUE(port.bMyInit(1, 38400, 0));
  ASSERT_TRUE(serialline::bGet(sim.iSlaveFd(), &tio));
  EXPECT_EQ(tio.c_ospeed, 38400u);
  EXPECT_EQ(tio.c_ispeed, 38400u);
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(tio.c_iflag & (ICRNL | IXON | IGNCR | INLCR), 0u);
  EXPECT_EQ(tio.c_oflag, 0u);

  // Reopened at the other rate the update path uses.
  ASSERT_TRUE(port.bMyInit(1, 115200, 0));
  ASSERT_TRUE(serialline::bGet(sim.iSlaveFd(), &tio));
  EXPECT_EQ(tio.c_ospeed, 115200u);
  port.bClosePort();
}
