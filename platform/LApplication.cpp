/*
 * Gives every event handler an empty body, so a derived class overrides just those it needs; the
 * constructor sets the default title.
 */
#include "LApplication.h"

LApplication::LApplication() : m_strTitle("ZEPH App") {}
LApplication::~LApplication() = default;

void LApplication::OnAppInit() {}
void LApplication::OnAppStart() {}
void LApplication::OnAppRun() {}
void LApplication::OnAppExit() {}
void LApplication::OnAppShutdown() {}
void LApplication::OnIdle() {}
void LApplication::OnTap(int, int) {}
void LApplication::OnTapMove(int, int) {}
void LApplication::OnTapRelease(int, int) {}
void LApplication::OnChar(unsigned, unsigned) {}
void LApplication::OnTimer(int) {}
