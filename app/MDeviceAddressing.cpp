// The bus algorithms of the device search: the binary search for the lowest
// random address, programming and verifying a short address, questioning a
// new gear, the pre-search of the short addresses in use and the addressing
// of a physically selected Ostra device.
#include <cstdio>

#include "LDevice.h"
#include "MARMDALIBus.h"
#include "MDALICommand.h"
#include "MDeviceSearch.h"

namespace {
const u32 kRetry = DALI_CMD_REPEAT;
// Ostra queries: command words of kind 1 with the class as instance.
u32 u32Ostra(u32 code, u32 cls) {
  return code | (cls & 15) << DALI_CMD_INSTANCE_SHIFT | DALI_KIND_OSTRA << DALI_CMD_KIND_SHIFT;
}
const u32 kOstraQueryType = 49;
const u32 kOstraQueryState = 50;
const u32 kOstraQueryExtra = 215;
const u32 kOstraQueryDT0 = 38;
// A gear that fails its verification this often at one random address is
// given up (withdrawn), so that one faulty driver does not stop the bus.
const i32 kProgramTries = 3;
// The interface counts as lost after this many failed frames in a row, or
// when its failures have lasted this long (a query with the retry bit is
// tried four times). Only time-outs and interface errors count: a garbled
// answer came from an interface that is there.
const i32 kLinkFailures = 3;
const u32 kLinkLostMs = 2500;
// COMPARE is asked again this often after an answer that said nothing.
const int kCompareAgain = 2;
// A frame whose answer arrived garbled is asked again, up to this many
// garbled answers in a row (over frames too); one more, and the interface
// counts as faulty: a burst on the link passes, an interface whose answers
// cannot be read ends the run.
const int kGarbledAgain = 6;
// Once gear were seen to drop answers, a COMPARE counts as "no" only after
// this many silences in a row.
const i32 kDropAsks = 3;
// A query to one short address whose backward frame came invalid is asked
// this often in all (a query with the retry bit is repeated by the bus
// object itself): several gear answer differently every time, a noisy line
// not.
const int kCollisionAsks = 3;
bool bIsLinkFailure(i32 r) { return r == DALI_RES_INTERFACE_ERROR || r == DALI_RES_BUS_CLOSED; }
// PROGRAM SHORT ADDRESS "none" (MASK) to the gear the search address selects.
const u32 kProgramMask = 0xB7FF;
}  // namespace

i32 MDeviceSearch::i32Send(u32 command, u32 value, u8 mode, u8 address, u32 flags) {
  if (!m_pBus) return DALI_RES_BUS_CLOSED;
  // After a Cancel or with the interface gone a step sends nothing more.
  if (bAborted()) return DALI_RES_INTERFACE_ERROR;
  const u32 sentAt = SysGetTicks();
  i32 r = m_pBus->i32SendDALICommand(command, value, mode, address, flags, 4);
  vNoteGarbled(r);
  // A garbled answer says nothing about the gear: the frame is asked again.
  while (r == DALI_RES_GARBLED && !m_bInterfaceFaulty && !m_pHost->bCancelRequested()) {
    r = m_pBus->i32SendDALICommand(command, value, mode, address, flags, 4);
    vNoteGarbled(r);
  }
  vNoteLink(r, sentAt);
  if (r >= 0 && r <= 255)
    ++m_ai32Readable[iBusIndex()];
  else if (r == DALI_RES_INVALID_ANSWER)
    ++m_ai32Invalid[iBusIndex()];
  if (m_pHost->bCancelRequested()) m_bCancelled = 1;
  return r;
}

void MDeviceSearch::vNoteGarbled(i32 result) {
  // An invalid backward frame is unreadable like a garbled answer as long
  // as the bus has not given one answer it could read: then it may be
  // several gear answering at once.
  const bool unreadable =
      result == DALI_RES_GARBLED || (result == DALI_RES_INVALID_ANSWER && m_ai32Readable[iBusIndex()] == 0);
  if (!unreadable) {
    m_i32GarbledInRow = 0;
    return;
  }
  if (++m_i32GarbledInRow > kGarbledAgain) m_bInterfaceFaulty = 1;
}

void MDeviceSearch::vNoteLink(i32 result, u32 sentAt) {
  if (!bIsLinkFailure(result)) {
    m_i32LinkFailures = 0;
    return;
  }
  if (m_i32LinkFailures++ == 0) m_u32LinkFailSince = sentAt;
  if (m_i32LinkFailures >= kLinkFailures || SysGetTickDiff(m_u32LinkFailSince) >= kLinkLostMs)
    m_bLinkLost = 1;
}

i32 MDeviceSearch::i32AskCompare() {
  i32 r = i32Send(DALI_COMPARE, 0, ADDR_NONE, 0);
  for (int again = 0;
       again < kCompareAgain && !bAborted() && r != DALI_RES_NO_BACKWARD_FRAME && !bIsCompareYes(r); ++again)
    r = i32Send(DALI_COMPARE, 0, ADDR_NONE, 0);
  // On a bus whose gear were seen to drop answers, a "no" counts only when
  // it stays a "no".
  for (int k = 1; k < m_i32CompareAsks && r == DALI_RES_NO_BACKWARD_FRAME && !bAborted(); ++k)
    r = i32Send(DALI_COMPARE, 0, ADDR_NONE, 0);
  return r;
}

bool MDeviceSearch::SetSearchAddress(u32 addr) {
  if (!m_pBus) return false;
  // L, M, H in this order, each only when it differs from the byte last sent.
  const u32 codes[3] = {DALI_SEARCHADDRL, DALI_SEARCHADDRM, DALI_SEARCHADDRH};
  for (int i = 0; i < 3; ++i) {
    const u8 b = static_cast<u8>(addr >> (8 * i));
    if (b != m_au8SearchAddr[i]) {
      i32Send(codes[i], b, ADDR_NONE, 0);
      m_au8SearchAddr[i] = b;
    }
  }
  return true;
}

bool MDeviceSearch::Compare(u32 addr, bool* err) {
  if (!SetSearchAddress(addr)) {
    *err = true;
    return true;
  }
  const i32 r = i32AskCompare();
  if (r == DALI_RES_NO_BACKWARD_FRAME) return false;
  if (!bIsCompareYes(r)) *err = true;
  return true;
}

bool MDeviceSearch::FindDevice(u32* addr, bool* err) {
  *err = false;
  m_bUnconfirmed = 0;
  m_au8SearchAddr[0] = m_au8SearchAddr[1] = m_au8SearchAddr[2] = 0;
  if (!m_pBus) {
    *err = true;
    return false;
  }
  // Everything at or below 0xFFFFFF: is any gear left at all?
  i32Send(DALI_SEARCHADDRL, 255, ADDR_NONE, 0);
  m_au8SearchAddr[0] = 255;
  SetSearchAddress(0xFFFFFF);
  const i32 first = i32AskCompare();
  if (first == DALI_RES_NO_BACKWARD_FRAME) return false;
  if (!bIsCompareYes(first)) {
    *err = true;
    return false;
  }
  u32 step = 0x800000, a = 0x800000;
  // The last probe: a "yes" at a, or a "no" at a - 1.
  bool lastYes = false;
  for (;;) {
    bool e = false;
    const bool yes = Compare(a, &e);
    if (e) {
      *err = true;
      return false;
    }
    if (yes) {
      if (step == 1) {
        lastYes = true;
        break;
      }
      step /= 2;
      a -= step;
    } else {
      if (step == 1) {
        ++a;
        break;
      }
      step /= 2;
      a += step;
    }
  }
  // The address is confirmed before it is programmed: a "yes" at a and a
  // "no" at a - 1, one after the other. The last probe gave one of them; the
  // other is asked now. A gear that dropped an answer during the search
  // shows here, and the search is made again.
  bool confirmed = false;
  bool e = false;
  // A gear at 0 answers every probe alike: the search ends at 1 either way
  // (always with a "yes" at 1). A "no" at 0 then completes the pair.
  if (a == 1) {
    lastYes = Compare(0, &e) && !e;
    if (lastYes) a = 0;
    if (e) {
      *err = true;
      *addr = a;
      return true;
    }
    confirmed = !lastYes;
  }
  if (!confirmed && lastYes)
    confirmed = a == 0 || (!Compare(a - 1, &e) && !e);
  else if (!confirmed)
    confirmed = Compare(a, &e) && !e;
  if (e) {
    *err = true;
    return false;
  }
  if (!confirmed) {
    m_bUnconfirmed = 1;
    return false;
  }
  *addr = a;
  SetSearchAddress(a);
  return true;
}

bool MDeviceSearch::ProgramDeviceAndWithdraw(u8 a) {
  i32Send(DALI_PROGRAM_SHORT_ADDRESS, a, ADDR_NONE, 0);
  const i32 r = i32Send(DALI_QUERY_SHORT_ADDRESS | kRetry, 0, ADDR_NONE, 0);
  m_i32LastVerify = r;
  // The whole answer byte: 0xFF ("no short address") never passes for 63.
  if (r != static_cast<i32>(a << 1 | 1)) return false;
  i32Send(DALI_WITHDRAW, 0, ADDR_NONE, 0);
  return true;
}

u8 MDeviceSearch::GetNextAvailableAddress() { return m_pBus ? m_pBus->u8GetNextAvailableDALIAddress() : 255; }

u8 MDeviceSearch::GetNextAvailable_OstraAddress(u8 cls) {
  return m_pBus ? m_pBus->u8GetNextAvailableOstraAddress(cls) : 255;
}

void MDeviceSearch::SearchForBallasts() {
  m_i32Retries = 0;
  m_u8NewAddress = 0;
  m_i32CompareAsks = 1;
  const int bus = iBusIndex();
  // The gear failing its verification now (by random address) and how often.
  u32 failing = 0xFFFFFFFF;
  i32 failingTries = 0;
  // Random addresses of the gear given up in this loop.
  u32 givenUp[64];
  int nGivenUp = 0;
  for (;;) {
    if (bAborted()) break;
    u32 found = 0;
    bool err = false;
    if (!FindDevice(&found, &err) || err) {
      if (bAborted()) break;
      // An address the confirmation did not bear out: some gear dropped an
      // answer, so from now on every "no" is asked again.
      if (m_bUnconfirmed) m_i32CompareAsks = kDropAsks;
      if (err) m_bAddressingFault = 1;
      if (++m_i32Retries > 10) {
        vSetStatus(" ");
        break;
      }
      vFormatStatus(714, "Retries: %d", m_i32Retries);
      continue;
    }
    // A given-up address that answers again: a gear that ignored its
    // WITHDRAW, or one that dropped answers and so pointed the search at an
    // address nobody holds. The search is made again; a gear that keeps
    // answering there uses up the retries.
    bool again = false;
    for (int i = 0; i < nGivenUp; ++i) again |= givenUp[i] == found;
    if (again) {
      m_i32CompareAsks = kDropAsks;
      if (++m_i32Retries > 10) {
        m_bAddressingFault = 1;
        vSetStatus(" ");
        break;
      }
      vFormatStatus(714, "Retries: %d", m_i32Retries);
      continue;
    }
    const u8 a = GetNextAvailableAddress();
    m_u8NewAddress = a;
    if (a > 63) {
      // No short address left: the remaining gear stay unaddressed.
      m_bAddressingFault = 1;
      vSetStatus(m_pHost->pszString(7210, "No free short address left"));
      break;
    }
    u8 took = a;
    bool verified = ProgramDeviceAndWithdraw(a);
    const i32 v = m_i32LastVerify;
    if (!verified && !bAborted() && v >= 0 && v < 255 && (v & 1)) {
      // The gear answers another short address than the one programmed: it
      // took that one. Free in the table, it becomes its record; taken,
      // the gear gives it back (MASK at the search address, which still
      // selects it), so that no two gear end on one short address.
      const u8 x = static_cast<u8>(v >> 1 & 63);
      if (!m_pBus->ptGetDeviceAt(x, 3, 255)) {
        i32Send(DALI_WITHDRAW, 0, ADDR_NONE, 0);
        took = x;
        verified = true;
      } else {
        i32Send(DALI_PSEUDO_RAW, kProgramMask, ADDR_NONE, 0);
      }
    }
    if (!verified) {
      if (bAborted()) break;
      if (m_i32LastVerify == DALI_RES_INVALID_ANSWER) {
        // A collision at the verification: two gear took the same random
        // address and with it the same short address.
        vSeparateTwins(a, false);
      } else if (m_i32LastVerify == DALI_RES_NO_BACKWARD_FRAME && m_i32CompareAsks < kDropAsks) {
        // Nobody holds the address found: a gear below it dropped its
        // answers and led the search astray. From now on every "no" is
        // asked again, and the search is made again.
        m_i32CompareAsks = kDropAsks;
      } else {
        failingTries = found == failing ? failingTries + 1 : 1;
        failing = found;
        if (failingTries >= kProgramTries) {
          // The gear will not take a short address: whatever it holds is
          // taken back and it is withdrawn (the search address is on it),
          // counted, and the search goes on without it.
          i32Send(DALI_PSEUDO_RAW, kProgramMask, ADDR_NONE, 0);
          i32Send(DALI_WITHDRAW, 0, ADDR_NONE, 0);
          ++m_ai32GivenUp[bus];
          if (nGivenUp < 64) givenUp[nGivenUp++] = found;
          failing = 0xFFFFFFFF;
          failingTries = 0;
          m_i32Retries = 0;
          vSetStatus(" ");
          continue;
        }
      }
      if (++m_i32Retries > 9) {
        m_bAddressingFault = 1;
        break;
      }
      vFormatStatus(715, "Prog. retries: %d", m_i32Retries);
      continue;
    }
    DALIBallast rec;
    rec.m_u8ShortAddress = took;
    GetDeviceInformation(&rec);
    if (m_bInfoCollision && !bAborted()) {
      // Several gear answered at the new address: they shared the random
      // address, and the verification could not tell.
      vSeparateTwins(took, true);
      if (++m_i32Retries > 9) {
        m_bAddressingFault = 1;
        break;
      }
      vFormatStatus(715, "Prog. retries: %d", m_i32Retries);
      continue;
    }
    ++m_i32Found;
    m_pBus->ptAddDevice(&rec);
    m_bTableChanged = 1;
    // Stored as it is given: a power cut later in the run leaves a stored
    // table that holds every gear addressed so far.
    vStoreTable();
    if (bus == 1)
      ++m_i32AddedB;
    else
      ++m_i32AddedA;
    UpdateSearchInfoText();
    m_i32Retries = 0;
    vSetStatus(" ");
  }
  // Nothing on the bus could be read: what the loop met says nothing of
  // the gear, and the run ends as for an unreadable interface.
  if (!bAborted() && bBusUnreadable()) m_bInterfaceFaulty = 1;
}

void MDeviceSearch::vSeparateTwins(u8 address, bool withdrawn) {
  // Withdrawn gear are found no more: INITIALISE with their short address
  // takes exactly them back into the search.
  if (withdrawn) i32Send(DALI_INITIALISE, static_cast<u32>(address << 1 | 1), ADDR_NONE, 0);
  // PROGRAM SHORT ADDRESS "none" at the search address, which is still on
  // them, then new random addresses; the gear withdrawn before stay so.
  i32Send(DALI_PSEUDO_RAW, kProgramMask, ADDR_NONE, 0);
  i32Send(DALI_RANDOMISE, 0, ADDR_NONE, 0);
}

void MDeviceSearch::vGiveBackTwinAddresses() {
  const int bus = iBusIndex();
  for (u32 a = 0; a < 64; ++a) {
    if (!(m_au64Twin[bus] >> a & 1)) continue;
    // Every gear at a gives the address back (DTR 255, STORE DTR AS SHORT
    // ADDRESS) and so takes part in the addressing that follows; the record
    // goes, and the gear are counted again when they are addressed.
    // The record goes only when the interface carried both frames.
    const bool given = bCarried(i32Send(DALI_DTR, 255, ADDR_NONE, 0)) &&
                       bCarried(i32Send(DALI_STORE_DTR_AS_SHORT_ADDRESS, 0, ADDR_SHORT, static_cast<u8>(a)));
    if (given && m_pBus->bDeleteDeviceFromList(a, 3)) {
      m_bTableChanged = 1;
      --m_i32Found;
    }
  }
}

u32 MDeviceSearch::GetDeviceInformation(DALIBallast* rec) {
  if (!m_pBus || !rec) return 0;
  const u8 a = rec->m_u8ShortAddress;
  u32 got = 0;
  m_bInfoCollision = 0;
  i32 type = i32Send(DALI_QUERY_DEVICE_TYPE | kRetry, 0, ADDR_SHORT, a);
  if (type == DALI_RES_INVALID_ANSWER) m_bInfoCollision = 1;
  rec->m_u8ColourFeatures = 0;
  if (type < 0) {
    type = 255;
  } else {
    got |= INFO_TYPE;
    if (type == 0) {
      const i32 r = i32Send(u32Ostra(kOstraQueryDT0, 0) | kRetry, 0, ADDR_SHORT, a);
      if (r == 240) type = 240;
    } else if (type == 1) {
      // The panel runs the emergency tests itself: the gear's own automatic
      // tests are switched off.
      i32Send(DALI_DTR, 0, ADDR_NONE, 0);
      i32Send(DALI_ENABLE_DEVICE_TYPE, 1, ADDR_NONE, 0);
      i32Send(DALI_DT1_STORE_FUNCTION_TEST_INTERVAL, 0, ADDR_SHORT, a, DALI_FLAG_TWICE);
      i32Send(DALI_DTR, 0, ADDR_NONE, 0);
      i32Send(DALI_ENABLE_DEVICE_TYPE, 1, ADDR_NONE, 0);
      i32Send(DALI_DT1_STORE_DURATION_TEST_INTERVAL, 0, ADDR_SHORT, a, DALI_FLAG_TWICE);
    } else if (type == 255) {
      // Several device types: emergency wins, else the last one answering.
      for (u32 n = 0; n <= 9; ++n) {
        i32Send(DALI_ENABLE_DEVICE_TYPE, n, ADDR_NONE, 0);
        if (i32Send(DALI_QUERY_EXTENDED_VERSION_NUMBER, 0, ADDR_SHORT, a) >= 0 && type != 1)
          type = static_cast<i32>(n);
      }
    }
  }
  rec->m_u8DeviceType = static_cast<u8>(type);
  if (type == 2) m_bHIDFound = 1;
  rec->m_u8SwitchAddress = 0;
  rec->m_u8Param3 = 2;
  rec->m_u8Param4 = 1;
  if (type == 8) {
    i32Send(DALI_DTR, 1, ADDR_NONE, 0);
    i32Send(DALI_ENABLE_DEVICE_TYPE, 8, ADDR_NONE, 0);
    i32Send(DALI_DT8_STORE_GEAR_FEATURES_STATUS, 0, ADDR_SHORT, a, DALI_FLAG_TWICE);
    // Asked again after an invalid answer (each time behind its ENABLE
    // DEVICE TYPE): only a collision that stays is several gear.
    i32 f = DALI_RES_INVALID_ANSWER;
    for (int ask = 0; ask < kCollisionAsks && f == DALI_RES_INVALID_ANSWER && !bAborted(); ++ask) {
      i32Send(DALI_ENABLE_DEVICE_TYPE, 8, ADDR_NONE, 0);
      f = i32Send(DALI_DT8_QUERY_COLOUR_TYPE_FEATURES, 0, ADDR_SHORT, a);
    }
    if (f == DALI_RES_INVALID_ANSWER) m_bInfoCollision = 1;
    if (f >= 0) {
      rec->m_u8ColourFeatures = static_cast<u8>(f);
      got |= INFO_FEATURES;
    }
  } else if (got & INFO_TYPE) {
    // A gear of another type has no colour features; of a gear whose type
    // could not be read they are not known.
    got |= INFO_FEATURES;
  }
  // A failed group query writes nothing: a new record keeps no groups, an
  // existing one its own.
  const i32 g0 = i32Send(DALI_QUERY_GROUPS_0_7 | kRetry, 0, ADDR_SHORT, a);
  const i32 g1 = i32Send(DALI_QUERY_GROUPS_8_15 | kRetry, 0, ADDR_SHORT, a);
  if (g0 == DALI_RES_INVALID_ANSWER || g1 == DALI_RES_INVALID_ANSWER) m_bInfoCollision = 1;
  if (g0 >= 0 && g1 >= 0) {
    rec->m_u16GroupMask = static_cast<u16>(g0 | g1 << 8);
    got |= INFO_GROUPS;
  }
  return got;
}

void MDeviceSearch::PreSearchBallasts(u8 start, i32 cls) {
  if (cls != 0 || m_u8Method == SEARCHMETHOD_REINIT || !m_pBus) return;
  const int bus = iBusIndex();
  for (u32 a = start; a < 64u && a < start + 8u; ++a) {
    if (bAborted()) return;
    const i32 r = i32Send(DALI_QUERY_CONTROL_GEAR | kRetry, 0, ADDR_SHORT, static_cast<u8>(a));
    DALIBallast* rec = m_pBus->ptGetDeviceAt(a, 3, 255);
    if (r == DALI_RES_INVALID_ANSWER) {
      // Several gear answering at once, or a bus whose answers cannot be
      // read: which one is known once every address of the bus was asked.
      m_au64Unread[bus] |= 1ull << a;
      if (a == start) UpdateSearchInfoText();
    } else if (r == 255) {
      DALIBallast fresh;
      fresh.m_u8ShortAddress = static_cast<u8>(a);
      const u32 got = GetDeviceInformation(&fresh);
      // An interface that failed during the questions leaves the table as
      // it was: nothing it did not understand is stored.
      if (bInterfaceFailed()) return;
      ++m_i32Found;
      m_au64Silent[bus] &= ~(1ull << a);
      // Several gear at one short address (the address answers readably, a
      // question to it collides every time): reported at the end, and a
      // system extension gives them addresses of their own.
      if (m_bInfoCollision) m_au64Twin[bus] |= 1ull << a;
      m_bTableChanged = 1;
      if (!rec) {
        m_pBus->ptAddDevice(&fresh);
      } else {
        rec->m_u8SwitchAddress = fresh.m_u8SwitchAddress;
        if (got & INFO_TYPE) rec->m_u8DeviceType = fresh.m_u8DeviceType;
        if (got & INFO_FEATURES) rec->m_u8ColourFeatures = fresh.m_u8ColourFeatures;
        if (rec->m_u8Param3 != fresh.m_u8Param3) {
          rec->m_u8Param3 = fresh.m_u8Param3;
          rec->m_u8Param4 = fresh.m_u8Param4;
        }
        if (got & INFO_GROUPS) rec->m_u16GroupMask = fresh.m_u16GroupMask;
      }
      UpdateSearchInfoText();
    } else if (rec) {
      // A known device that stays silent is kept (its name and groups are the
      // installer's work) and reported; when the interface failed or its
      // answer could not be read nothing is known of it: it is kept and not
      // counted. Only an answer read counts as found.
      if (r == DALI_RES_NO_BACKWARD_FRAME) {
        m_au64Silent[bus] |= 1ull << a;
        vReportSilent();
      } else if (r >= 0) {
        ++m_i32Found;
      }
      UpdateSearchInfoText();
    } else if (a == start) {
      UpdateSearchInfoText();
    }
  }
}

void MDeviceSearch::vSettleUnread() {
  const int bus = iBusIndex();
  if (!m_au64Unread[bus] || !m_pBus) return;
  // Not one answer of the bus could be read: its invalid answers are no
  // gear, and nothing of the table is touched.
  if (bBusUnreadable()) {
    m_bInterfaceFaulty = 1;
    return;
  }
  for (u32 a = 0; a < 64 && !bAborted(); ++a) {
    if (!(m_au64Unread[bus] >> a & 1)) continue;
    // Among readable answers an invalid one counts as a device (several
    // gear answered); questioned, what is read of it is taken.
    DALIBallast fresh;
    fresh.m_u8ShortAddress = static_cast<u8>(a);
    const u32 got = GetDeviceInformation(&fresh);
    if (bInterfaceFailed()) return;
    ++m_i32Found;
    m_au64Silent[bus] &= ~(1ull << a);
    // Used twice only when something there was read and a question
    // collided every time it was asked.
    if (got && m_bInfoCollision) m_au64Twin[bus] |= 1ull << a;
    DALIBallast* rec = m_pBus->ptGetDeviceAt(a, 3, 255);
    if (!rec) {
      m_pBus->ptAddDevice(&fresh);
      m_bTableChanged = 1;
    } else if (rec->m_u8SecondAddress > 64 && (got & (INFO_TYPE | INFO_FEATURES))) {
      // Only type and features, and only for a record without second address.
      if (got & INFO_TYPE) rec->m_u8DeviceType = fresh.m_u8DeviceType;
      if (got & INFO_FEATURES) rec->m_u8ColourFeatures = fresh.m_u8ColourFeatures;
      m_bTableChanged = 1;
    }
    UpdateSearchInfoText();
  }
  m_au64Unread[bus] = 0;
}

bool MDeviceSearch::bReadableBeforeReset() {
  // Every gear answers QUERY CONTROL GEAR by broadcast: an answer read
  // shows the bus can be read, none that no gear is there to lose an address.
  const i32 all = i32Send(DALI_QUERY_CONTROL_GEAR | kRetry, 0, ADDR_BROADCAST, 255);
  if (bAborted()) return false;
  if ((all >= 0 && all <= 255) || all == DALI_RES_NO_BACKWARD_FRAME) return true;
  // Invalid: several gear whose answers collide, or a bus that cannot be
  // read. One answer read at a short address tells; no gear at any leaves
  // nothing to lose.
  bool invalid = false;
  for (u32 a = 0; a < 64; ++a) {
    i32 r = i32Send(DALI_QUERY_CONTROL_GEAR, 0, ADDR_SHORT, static_cast<u8>(a));
    if (r == DALI_RES_INVALID_ANSWER && !bAborted())
      r = i32Send(DALI_QUERY_CONTROL_GEAR | kRetry, 0, ADDR_SHORT, static_cast<u8>(a));
    if (bAborted()) return false;
    if (r >= 0 && r <= 255) return true;
    invalid |= r == DALI_RES_INVALID_ANSWER;
  }
  if (!invalid) return true;
  m_bInterfaceFaulty = 1;
  return false;
}

u32 MDeviceSearch::Get_OstraDeviceInformation(OstraDevice* rec) {
  if (!m_pBus || !rec) return 0;
  const u8 a = rec->m_u8Address;
  const i32 t = i32Send(u32Ostra(kOstraQueryType, rec->m_u8Class), 0, ADDR_SHORT, a);
  if (t < 0) return 0;
  rec->m_u8TypeBits = static_cast<u8>(t);
  // Class and type side by side (class low) tell the devices with the extra
  // query; the record's word is its group mask and is not touched here.
  const u16 classAndType = static_cast<u16>(rec->m_u8Class | t << 8);
  const i32 s = i32Send(u32Ostra(kOstraQueryState, rec->m_u8Class), 0, ADDR_SHORT, a);
  if (s < 0) return 1;
  rec->m_u8Byte1 = static_cast<u8>(s);
  if (classAndType == 0x0705) {
    const i32 x = i32Send(u32Ostra(kOstraQueryExtra, rec->m_u8Class), 0, ADDR_SHORT, a);
    if (x >= 0) rec->m_u8Byte2 = static_cast<u8>(x);
  }
  return 1;
}

void MDeviceSearch::PreSearch_OstraDevices(u8 start, u8 cls) {
  if (m_u8Method == SEARCHMETHOD_REINIT || cls == 0 || !m_pBus) return;
  for (u32 a = start; a < 64u && a < start + 8u; ++a) {
    if (bAborted()) return;
    const i32 r = i32Send(u32Ostra(kOstraQueryState, cls), 0, ADDR_SHORT, static_cast<u8>(a));
    const bool known = m_pBus->bIsOstraDeviceInstalled(cls, a, 0xFFFFFFFF);
    if (r >= 0 || r == DALI_RES_INVALID_ANSWER) {
      if (!known) {
        OstraDevice fresh;
        fresh.m_u8Class = cls;
        fresh.m_u8Address = static_cast<u8>(a);
        Get_OstraDeviceInformation(&fresh);
        if (bInterfaceFailed()) return;
        m_pBus->ptAddOstraDevice(&fresh);
        m_bTableChanged = 1;
      }
      ++m_i32Found;
      UpdateSearchInfoText();
    } else if (known) {
      // A known device without an answer read is kept, and not counted.
      UpdateSearchInfoText();
    }
  }
}

bool MDeviceSearch::StoreNew_OstraDevice(u32 cls) {
  m_u8NewAddress = 0;
  m_i32Retries = 0;
  const u8 a = GetNextAvailable_OstraAddress(static_cast<u8>(cls));
  if (a > 63) return false;
  m_u8NewAddress = a;
  for (;;) {
    i32Send(DALI_PROGRAM_SHORT_ADDRESS, a, ADDR_NONE, 0);
    const i32 r = i32Send(DALI_QUERY_SHORT_ADDRESS | kRetry, 0, ADDR_NONE, 0);
    if (r == static_cast<i32>(a << 1 | 1)) break;
    if (++m_i32Retries > 9) return false;
    vFormatStatus(715, "Prog. retries: %d", m_i32Retries);
  }
  i32Send(DALI_WITHDRAW, 0, ADDR_NONE, 0);
  ++m_i32Found;
  OstraDevice rec;
  rec.m_u8Class = static_cast<u8>(cls);
  rec.m_u8Address = a;
  Get_OstraDeviceInformation(&rec);
  m_pBus->ptAddOstraDevice(&rec);
  m_bTableChanged = 1;
  vStoreTable();  // stored as it is given, as the gear's short addresses are
  if (iBusIndex() == 1)
    ++m_i32AddedB;
  else
    ++m_i32AddedA;
  UpdateSearchInfoText();
  vSetStatus(" ");
  return true;
}

void MDeviceSearch::UpdateSearchInfoText() {
  char t[160];
  if (m_u8Method == SEARCHMETHOD_REINIT)
    snprintf(t, sizeof t, m_pHost->pszString(235, "%d devices found\n    (DALI A: %d, DALI B: %d)"),
             m_i32Found, m_i32AddedA, m_i32AddedB);
  else if (m_i32AddedA + m_i32AddedB == 0 || m_i32AddedA + m_i32AddedB == m_i32Found)
    snprintf(t, sizeof t, m_pHost->pszString(234, "%d device(s) found"), m_i32Found);
  else
    snprintf(t, sizeof t, m_pHost->pszString(239, "%d devices found\n    (new: DALI A: %d, DALI B: %d)"),
             m_i32Found, m_i32AddedA, m_i32AddedB);
  m_pHost->vSetText(SEARCH_TEXT_FOUND, t, -1);
  m_pHost->vPump();
}
