// The zone page of the colour application types (1 and 2): a colour zone is
// a white channel and three colour channels, each a DALI group (zone z:
// group z white, 3z + 4 red, 3z + 5 green, 3z + 6 blue). The page shows the
// four groups of one zone as four lists; the installer drags devices from the
// address selector into a channel's list, removes them with "Delete
// address", chooses the zone with one footer key (5033) and writes the
// zone's four groups to the devices with the other (5034).
#pragma once
#include "AddressPage.h"
#include "DeviceSelector.h"
#include "DeviceSet.h"
#include "GroupListPage.h"
#include "PageFooter.h"

enum {
  ZONEPAGE_TEMPLATE = 271,
  ZONEPAGE_HEADING = 1156,
  ZONEPAGE_DELETE = 1154,
  ZONEPAGE_HINT = 1259,
  ZONEPAGE_LIST_WHITE = 1001,  // lists 1001-1004: white, red, green, blue
  ZONEPAGE_LABEL_WHITE = 1197,
  ZONEPAGE_LABEL_RED = 1194,
  ZONEPAGE_LABEL_GREEN = 1195,
  ZONEPAGE_LABEL_BLUE = 1196,
  ZONEPAGE_CHANNELS = 4,
};

class ZonePage : public GroupListPage {
 public:
  ZonePage();
  ~ZonePage() override;

  bool OnInitDialog() override;
  bool OnCloseDialog(int) override { return true; }
  const tagPAGECTRL* ptUsedControls(int* count) const override;

  // The page as the main window's page: a child of parent at 0, 0, 800 x 405.
  bool bCreateEmbedded(MWnd* parent) { return MPageDlg::bCreateEmbedded(parent, ZONEPAGE_TEMPLATE); }
  // A new page created so; the caller destroys and deletes it.
  static MWnd* ptCreate(MWnd* parent);
  // The main window's footer slots: choose the zone (5033), save it (5034).
  bool ExtButtons(int slot, u32* id, u32* style, const u8** text, u32* image, u32* pressedImage,
                  i32* x) const;

  // The group of channel list k (0 white .. 3 blue) in zone z.
  static u32 u32GroupOf(u32 zone, int k) { return k == 0 ? zone : 3 * zone + 3 + static_cast<u32>(k); }
  int GetNoOfAddr(int k) const { return m_atGroupSet[u32GroupOf(m_u32Zone, k)].i32Count(); }
  int GetAddr(u8 row, int k) const;
  void DeleteAddrInGroupArray(u32 group, int n);
  bool IsAddrInGroupArray(u32 group, int addr) const;
  void ClearGroupArray();
  void UpdateControls(bool redraw);

  // Type texts as the group page's, with every DT8 device shown as "DT8".
  static int GetDeviceTypeText(u8 type, u8 features, char* text, int size);

  u32 m_u32Zone = 0;
  DeviceSelector m_tSel;
  u8 m_bChanged = 0;

 protected:
  DeviceSelector& tSelector() override { return m_tSel; }
  void vDropped(int x, int y) override;
  void vLoadCommand() override { vChooseZone(); }
  void vSaveCommand() override { vSaveZone(); }
  i64 i64OnPageNotify(u16 code, i64 lParam) override;
  bool bHasUnsavedChanges() override { return m_bChanged != 0; }
  int i32AnswerLeave() override { return i32AskDiscardBeforeLeaving(); }

 private:
  static int i32ListOf(int k) { return ZONEPAGE_LIST_WHITE + k; }
  int i32ChannelOf(u32 listId) const;
  void vSetRowCounts();
  void vChooseZone();
  void vSaveZone();
};
