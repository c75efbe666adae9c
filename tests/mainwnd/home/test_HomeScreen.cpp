
namespace {

TEST_F(HomeScreen, AtRestThePassesDrawNothing) {
  Open();
  Host().Run(100);  // past the power-up ticks and the first status ticks
  HeadlessHost::DrewSomething();
  Host().Run(100);  // two seconds: mailbox polls, status ticks, time messages
  EXPECT_FALSE(HeadlessHost::DrewSomething());
}

}  // namespace
