/*
 * Plays the gear side of a DALI bus in memory: each forward frame changes the state of the
 * simulated gear and yields one merged answer. tFrame hands the frame to tFrame16 or tFrame24 and
 * then lets vGarble spoil the result. tFrame16 carries state from one frame to the next, namely
 * the last frame, its time and the enabled device type, so frames must arrive in bus order with
 * times that don't run backwards. It then offers the command to each gear through bSpecial,
 * bCommand or bSimEmergencyCommand. Those handlers return true for an answer; silence means no.
 */
#include "SimBus.h"

#include <cstdio>

#include "MDALICommand.h"
#include "SimEmergency.h"

namespace {
const u8 YES = 0xFF;
const u64 kTwiceWindowMs = 100;
const tagSimColour kNoColour = {0, 0xFFFF, 0xFFFF, 0xFFFF, {255, 255, 255, 255, 255, 255}};

// A zero seed is replaced because xorshift maps 0 to 0 and would never leave it. The full 32-bit
// state is kept for the next draw, while the result is cut to the 24 bits of a random address.
u32 u32NextRandom(tagSimGear& g) {
  // xorshift32: each gear draws its own sequence from its seed.
  u32 x = g.u32RandomSeed ? g.u32RandomSeed : 0x1234567u;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  g.u32RandomSeed = x;
  return x & 0xFFFFFF;
}

// The path for direct levels, scenes and recalls. Level 0 switches off at once and leaves
// u8LastActive alone, so the last lit level can be recalled. Other levels are clamped: with u8Min
// 100, a request for 50 gives 100 and sets bLimitError. MASK returns before the flags are cleared,
// so it changes nothing at all.
void vArc(tagSimGear& g, u8 level) {
  if (level == 255) return;  // MASK: no change
  g.bLimitError = false;
  g.bResetState = false;
  g.bPowerFailure = false;
  if (level == 0) {
    g.u8Level = 0;
    return;
  }
  if (level < g.u8Min) {
    level = g.u8Min;
    g.bLimitError = true;
  } else if (level > g.u8Max) {
    level = g.u8Max;
    g.bLimitError = true;
  }
  g.u8Level = level;
  g.u8LastActive = level;
}

// The short address, the DTRs, the actual colour and the initialisation state survive. u8Min falls
// back to the physical minimum, not to 1. bResetState then stays set until vArc gets a level other
// than MASK.
void vReset(tagSimGear& g) {
  g.u8Level = 254;
  g.u8LastActive = 254;
  g.u8Max = 254;
  g.u8Min = g.u8PhysMin;
  g.u8PowerOn = 254;
  g.u8SysFail = 254;
  g.u8FadeTime = 0;
  g.u8FadeRate = 7;
  for (int i = 0; i < 16; ++i) {
    g.au8Scene[i] = 255;
    g.atSceneColour[i] = kNoColour;
  }
  g.u16Groups = 0;
  g.u32Random = 0xFFFFFF;
  g.u32Search = 0xFFFFFF;
  g.bResetState = true;
}

// DTR1 is the high byte and DTR the low one: DTR1 0x01 with DTR 0x72 gives 0x0172, that is 370.
u16 u16Word(const tagSimGear& g) { return static_cast<u16>(g.u8DTR1 << 8 | g.u8DTR); }

// Groups are tested by bit, so u16Groups 0x0005 matches groups 0 and 2. A gear without short
// address holds 255, which no six-bit address equals.
bool bAddressed(const tagSimGear& g, const tagDALIFRAME& f) {
  switch (f.eAddress) {
    case tagDALIFRAME::BROADCAST:
      return true;
    case tagDALIFRAME::GROUP:
      return (g.u16Groups >> f.u8Address) & 1;
    case tagDALIFRAME::SHORT:
      return g.u8Short == f.u8Address;
    default:
      return true;
  }
}

// Colour commands (device type 8). Returns true with an answer.
bool bColour(tagSimGear& g, u32 code, u8* a) {
  // The SET TEMPORARY commands write here and leave the visible colour untouched until ACTIVATE or
  // a scene store uses it. A u8Type of 0 means nothing is pending.
  tagSimColour& t = g.tTemp;
  switch (code) {
    case DALI_DT8_SET_TEMPORARY_X_COORDINATE:
      t.u16X = u16Word(g);
      t.u8Type = 0x10;
      return false;
    case DALI_DT8_SET_TEMPORARY_Y_COORDINATE:
      t.u16Y = u16Word(g);
      t.u8Type = 0x10;
      return false;
    case DALI_DT8_ACTIVATE:  // the temporary colour becomes the actual one
      // Without a pending colour the actual one stays. Otherwise the whole struct is copied, so a
      // value not set beforehand arrives as its not-set mark instead of keeping the old actual
      // value.
      if (t.u8Type) {
        g.tColour = t;
        g.tColour.u8Type = t.u8Type;
      }
      t = kNoColour;
      return false;
    case DALI_DT8_X_COORDINATE_STEP_UP:
      // 0xFFFF marks a coordinate that is not set; stepping it would turn the mark into a real
      // value.
      if (g.tColour.u16X != 0xFFFF) g.tColour.u16X += 256;
      return false;
    case DALI_DT8_X_COORDINATE_STEP_DOWN:
      if (g.tColour.u16X != 0xFFFF) g.tColour.u16X -= 256;
      return false;
    case DALI_DT8_Y_COORDINATE_STEP_UP:
      if (g.tColour.u16Y != 0xFFFF) g.tColour.u16Y += 256;
      return false;
    case DALI_DT8_Y_COORDINATE_STEP_DOWN:
      if (g.tColour.u16Y != 0xFFFF) g.tColour.u16Y -= 256;
      return false;
    case DALI_DT8_SET_TEMPORARY_COLOUR_TEMPERATURE:
      t.u16Mirek = u16Word(g);
      t.u8Type = 0x20;
      return false;
    case DALI_DT8_COLOUR_TEMPERATURE_STEP_COOLER:
      // The steps keep a set colour temperature within 50 to 1000 mirek. The test for 0xFFFF
      // matters here, since the mark is above 50 and would otherwise count down to 0xFFFE.
      if (g.tColour.u16Mirek != 0xFFFF && g.tColour.u16Mirek > 50) --g.tColour.u16Mirek;
      return false;
    case DALI_DT8_COLOUR_TEMPERATURE_STEP_WARMER:
      if (g.tColour.u16Mirek != 0xFFFF && g.tColour.u16Mirek < 1000) ++g.tColour.u16Mirek;
      return false;
    case DALI_DT8_SET_TEMPORARY_RGB_DIMLEVEL:
      // RGB fills entries 0 to 2 and the WAF command entries 3 to 5. Neither clears the other
      // half, so both can be sent before one ACTIVATE.
      t.au8RGBWAF[0] = g.u8DTR;
      t.au8RGBWAF[1] = g.u8DTR1;
      t.au8RGBWAF[2] = g.u8DTR2;
      t.u8Type = 0x80;
      return false;
    case DALI_DT8_SET_TEMPORARY_WAF_DIMLEVEL:
      t.au8RGBWAF[3] = g.u8DTR;
      t.au8RGBWAF[4] = g.u8DTR1;
      t.au8RGBWAF[5] = g.u8DTR2;
      t.u8Type = 0x80;
      return false;
    case DALI_DT8_SET_TEMPORARY_RGBWAF_CONTROL:
      g.u8RGBWAFControl = g.u8DTR;
      return false;
    case DALI_DT8_COPY_REPORT_TO_TEMPORARY:
      t = g.tColour;
      return false;
    case DALI_DT8_QUERY_GEAR_FEATURES_STATUS:
      *a = 0;
      return true;
    case DALI_DT8_QUERY_COLOUR_STATUS:
      *a = g.tColour.u8Type;
      return true;
    case DALI_DT8_QUERY_COLOUR_TYPE_FEATURES:
      *a = g.u8ColourFeatures;
      return true;
    case DALI_DT8_QUERY_COLOUR_VALUE: {  // DTR selects; answer the high byte, DTR gets the low one
      u16 v = 0xFFFF;
      // The selector is copied first because DTR is overwritten below with the low byte. With u16X
      // 0x1234, selector 0 answers 0x12 and leaves 0x34 in DTR, so DTR must be set again before
      // the next value is queried. The single-byte channels, 9 to 14 and 233 to 238, leave DTR
      // alone. Selectors not listed give 0xFF in both bytes.
      const u8 sel = g.u8DTR;
      if (sel == 0)
        v = g.tColour.u16X;
      else if (sel == 1)
        v = g.tColour.u16Y;
      else if (sel == 2)
        v = g.tColour.u16Mirek;
      else if (sel >= 9 && sel <= 14) {
        *a = g.tColour.au8RGBWAF[sel - 9];
        return true;
      } else if (sel == 224)
        v = t.u16X;
      else if (sel == 225)
        v = t.u16Y;
      else if (sel == 226)
        v = t.u16Mirek;
      else if (sel >= 233 && sel <= 238) {
        *a = t.au8RGBWAF[sel - 233];
        return true;
      }
      *a = static_cast<u8>(v >> 8);
      g.u8DTR = static_cast<u8>(v);
      return true;
    }
    case DALI_DT8_QUERY_RGBWAF_CONTROL:
      *a = g.u8RGBWAFControl;
      return true;
    case DALI_DT8_QUERY_ASSIGNED_COLOUR:
      *a = 0;
      return true;
    case DALI_DT8_QUERY_EXTENDED_VERSION_NUMBER:
      *a = 2;
      return true;
    default:
      return false;  // stored configuration is not modelled further
  }
}

u8 u8Status(const tagSimGear& g) {
  // A gear with the default state gives 0xC4: lamp on 0x04, no short address 0x40 and power
  // failure 0x80.
  return static_cast<u8>((g.bLampFailure ? 0x02 : 0) | (g.u8Level ? 0x04 : 0) | (g.bLimitError ? 0x08 : 0) |
                         (g.bResetState ? 0x20 : 0) | (g.u8Short == 255 ? 0x40 : 0) |
                         (g.bPowerFailure ? 0x80 : 0));
}

// One command or query to one addressed gear. Returns true with an answer.
bool bSupportsType(const tagSimGear& g, u8 type) {
  // The bound of 16 keeps the shift inside u16TypeSet; a higher type matches only as u8DeviceType.
  return type == g.u8DeviceType || (type < 16 && ((g.u16TypeSet >> type) & 1));
}

// QUERY DEVICE TYPE: the one type, or 0xFF for gear of several types.
u8 u8DeviceTypeAnswer(const tagSimGear& g) {
  u16 set = g.u16TypeSet;
  if (g.u8DeviceType < 16) set |= static_cast<u16>(1u << g.u8DeviceType);
  // Clearing the lowest set bit leaves something only if two or more were set. Type 6 with
  // u16TypeSet 0x0100 gives 0x0140, and 0x0140 & 0x013F is 0x0100, so the answer is 0xFF.
  return (set & (set - 1)) ? 0xFF : g.u8DeviceType;
}

// edt is the device type enabled for this frame, 0 for none. Extended codes are settled first,
// because their meaning depends on that type; the 16-wide ranges follow, with the offset as scene
// or group number, and single codes come last. The byte in *a counts only when the result is true.
bool bCommand(tagSimGear& g, u32 code, u8 edt, u8* a) {
  if (code >= DALI_APPLICATION_EXTENDED_COMMAND && code <= 255 && edt) {
    if (!bSupportsType(g, edt)) return false;
    if (edt == 8) return bColour(g, code, a);
    if (code == DALI_QUERY_EXTENDED_VERSION_NUMBER) {  // of a further type
      *a = 1;
      return true;
    }
    return false;
  }
  if (code >= DALI_GO_TO_SCENE && code <= DALI_GO_TO_SCENE + 15) {
    const int n = code - DALI_GO_TO_SCENE;
    // A scene level of 255 means the gear is not in the scene: vArc then ignores it and the test
    // below keeps the colour as well. A colour of type 0 was never stored and is not applied
    // either.
    vArc(g, g.au8Scene[n]);
    if (g.au8Scene[n] != 255 && g.atSceneColour[n].u8Type) g.tColour = g.atSceneColour[n];
    return false;
  }
  if (code >= DALI_STORE_DTR_AS_SCENE && code <= DALI_STORE_DTR_AS_SCENE + 15) {
    const int n = code - DALI_STORE_DTR_AS_SCENE;
    g.au8Scene[n] = g.u8DTR;
    // Colour gear store the temporary colour with the scene, else the actual one.
    if (g.u8DeviceType == 8) g.atSceneColour[n] = g.tTemp.u8Type ? g.tTemp : g.tColour;
    // Storing uses up the temporary colour, as ACTIVATE does, so it can't slip into the next scene
    // stored.
    if (g.u8DeviceType == 8 && g.tTemp.u8Type) g.tTemp = kNoColour;
    return false;
  }
  if (code >= DALI_REMOVE_FROM_SCENE && code <= DALI_REMOVE_FROM_SCENE + 15) {
    // Only the level is cleared. A colour left in atSceneColour has no effect, since GO TO SCENE
    // checks the level before it applies one.
    g.au8Scene[code - DALI_REMOVE_FROM_SCENE] = 255;
    return false;
  }
  if (code >= DALI_ADD_TO_GROUP && code <= DALI_ADD_TO_GROUP + 15) {
    g.u16Groups |= 1u << (code - DALI_ADD_TO_GROUP);
    return false;
  }
  if (code >= DALI_REMOVE_FROM_GROUP && code <= DALI_REMOVE_FROM_GROUP + 15) {
    g.u16Groups &= ~(1u << (code - DALI_REMOVE_FROM_GROUP));
    return false;
  }
  if (code >= DALI_QUERY_SCENE_LEVEL && code <= DALI_QUERY_SCENE_LEVEL + 15) {
    *a = g.au8Scene[code - DALI_QUERY_SCENE_LEVEL];
    return true;
  }
  switch (code) {
    case DALI_OFF:
      g.u8Level = 0;
      return false;
    case DALI_UP:
      // A gear that is off stays off: UP and STEP UP need a level above 0. DOWN and STEP DOWN stop
      // at u8Min and so never switch off.
      if (g.u8Level && g.u8Level < g.u8Max) ++g.u8Level;
      return false;
    case DALI_DOWN:
      if (g.u8Level > g.u8Min) --g.u8Level;
      return false;
    case DALI_STEP_UP:
      if (g.u8Level && g.u8Level < g.u8Max) ++g.u8Level;
      return false;
    case DALI_STEP_DOWN:
      if (g.u8Level > g.u8Min) --g.u8Level;
      return false;
    case DALI_RECALL_MAX_LEVEL:
      vArc(g, g.u8Max);
      return false;
    case DALI_RECALL_MIN_LEVEL:
      vArc(g, g.u8Min);
      return false;
    case DALI_STEP_DOWN_AND_OFF:
      // Here the step below u8Min does switch off: with u8Min 10, level 11 goes to 10 and the next
      // command to 0.
      if (g.u8Level == g.u8Min)
        g.u8Level = 0;
      else if (g.u8Level)
        --g.u8Level;
      return false;
    case DALI_ON_AND_STEP_UP:
      // From off this starts at u8Min through vArc; a lit gear moves up one step, but not beyond
      // u8Max.
      if (!g.u8Level)
        vArc(g, g.u8Min);
      else if (g.u8Level < g.u8Max)
        ++g.u8Level;
      return false;
    case DALI_GO_TO_LAST_ACTIVE_LEVEL:
      vArc(g, g.u8LastActive);
      return false;
    case DALI_RESET:
      vReset(g);
      return false;
    case DALI_STORE_ACTUAL_LEVEL_IN_DTR:
      g.u8DTR = g.u8Level;
      return false;
    case DALI_STORE_DTR_AS_MAX_LEVEL:
      // This case and the next keep u8PhysMin <= u8Min <= u8Max <= 254. With u8Min 100, a DTR of
      // 50 stores 100 and a DTR of 255 stores 254.
      g.u8Max = g.u8DTR < g.u8Min ? g.u8Min : g.u8DTR == 255 ? 254 : g.u8DTR;
      return false;
    case DALI_STORE_DTR_AS_MIN_LEVEL:
      g.u8Min = g.u8DTR < g.u8PhysMin ? g.u8PhysMin : g.u8DTR > g.u8Max ? g.u8Max : g.u8DTR;
      return false;
    case DALI_STORE_DTR_AS_SYSTEM_FAILURE_LEVEL:
      g.u8SysFail = g.u8DTR;
      return false;
    case DALI_STORE_DTR_AS_POWER_ON_LEVEL:
      g.u8PowerOn = g.u8DTR;
      return false;
    case DALI_STORE_DTR_AS_FADE_TIME:
      // Fade time is held to 0 to 15 and fade rate to 1 to 15, so that each fits its half of the
      // byte in QUERY FADE TIME FADE RATE. The defaults 0 and 7 read back as 0x07.
      g.u8FadeTime = g.u8DTR > 15 ? 15 : g.u8DTR;
      return false;
    case DALI_STORE_DTR_AS_FADE_RATE:
      g.u8FadeRate = g.u8DTR == 0 ? 1 : g.u8DTR > 15 ? 15 : g.u8DTR;
      return false;
    case DALI_STORE_DTR_AS_SHORT_ADDRESS:
      // 255 deletes the address. Otherwise DTR must have the form 0AAAAAA1: 0x0B stores address 5.
      // A value with bit 7 set or bit 0 clear is ignored.
      if (g.u8DTR == 255)
        g.u8Short = 255;
      else if ((g.u8DTR & 0x81) == 1)
        g.u8Short = (g.u8DTR >> 1) & 63;
      return false;
    case DALI_QUERY_STATUS:
      *a = u8Status(g);
      return true;
    case DALI_QUERY_CONTROL_GEAR:
      *a = YES;
      return true;
    case DALI_QUERY_LAMP_FAILURE:
      *a = YES;
      // In the yes/no queries *a is filled in either way and the flag decides whether the gear
      // answers, so a "no" is a missing backward frame.
      return g.bLampFailure;
    case DALI_QUERY_LAMP_POWER_ON:
      *a = YES;
      return g.u8Level != 0;
    case DALI_QUERY_LIMIT_ERROR:
      *a = YES;
      return g.bLimitError;
    case DALI_QUERY_RESET_STATE:
      *a = YES;
      return g.bResetState;
    case DALI_QUERY_MISSING_SHORT_ADDRESS:
      *a = YES;
      return g.u8Short == 255;
    case DALI_QUERY_VERSION_NUMBER:
      *a = 1;
      return true;
    case DALI_QUERY_CONTENT_DTR:
      *a = g.u8DTR;
      return true;
    case DALI_QUERY_DEVICE_TYPE:
      *a = u8DeviceTypeAnswer(g);
      return true;
    case DALI_QUERY_PHYSICAL_MINIMUM_LEVEL:
      *a = g.u8PhysMin;
      return true;
    case DALI_QUERY_POWER_FAILURE:
      *a = YES;
      return g.bPowerFailure;
    case DALI_QUERY_CONTENT_DTR1:
      *a = g.u8DTR1;
      return true;
    case DALI_QUERY_CONTENT_DTR2:
      *a = g.u8DTR2;
      return true;
    case DALI_QUERY_ACTUAL_LEVEL:
      *a = g.u8Level;
      return true;
    case DALI_QUERY_MAX_LEVEL:
      *a = g.u8Max;
      return true;
    case DALI_QUERY_MIN_LEVEL:
      *a = g.u8Min;
      return true;
    case DALI_QUERY_POWER_ON_LEVEL:
      *a = g.u8PowerOn;
      return true;
    case DALI_QUERY_SYSTEM_FAILURE_LEVEL:
      *a = g.u8SysFail;
      return true;
    case DALI_QUERY_FADE_TIME_FADE_RATE:
      *a = static_cast<u8>(g.u8FadeTime << 4 | g.u8FadeRate);
      return true;
    case DALI_QUERY_GROUPS_0_7:
      *a = static_cast<u8>(g.u16Groups);
      return true;
    case DALI_QUERY_GROUPS_8_15:
      *a = static_cast<u8>(g.u16Groups >> 8);
      return true;
    case DALI_QUERY_RANDOM_ADDRESS_H:
      *a = static_cast<u8>(g.u32Random >> 16);
      return true;
    case DALI_QUERY_RANDOM_ADDRESS_M:
      *a = static_cast<u8>(g.u32Random >> 8);
      return true;
    case DALI_QUERY_RANDOM_ADDRESS_L:
      *a = static_cast<u8>(g.u32Random);
      return true;
    default:
      return false;
  }
}

// Special commands reach every gear; those of the search act only on gear in
// the initialisation state.
bool bSpecial(tagSimGear& g, u32 code, u8 data, u8* a) {
  // Taken before the switch, so it shows the state before this command. It holds for a gear taking
  // part in the search, not yet withdrawn, whose random address equals the search address exactly.
  const bool selected = g.bInitialise && !g.bWithdrawn && g.u32Random == g.u32Search;
  switch (code) {
    case DALI_TERMINATE:
      g.bInitialise = false;
      g.bWithdrawn = false;
      return false;
    case DALI_DTR:
      g.u8DTR = data;
      return false;
    case DALI_DTR1:
      g.u8DTR1 = data;
      return false;
    case DALI_DTR2:
      g.u8DTR2 = data;
      return false;
    case DALI_INITIALISE:
      // 0 takes in every gear, 0xFF those without short address, and 0AAAAAA1 the gear at that
      // address, so 0x0B means address 5. Clearing bWithdrawn lets gear found in an earlier search
      // take part again.
      if (data == 0 || (data == 0xFF && g.u8Short == 255) ||
          ((data & 0x81) == 1 && g.u8Short == ((data >> 1) & 63))) {
        g.bInitialise = true;
        g.bWithdrawn = false;
      }
      return false;
    case DALI_RANDOMISE:
      if (!g.bInitialise) return false;
      // With u8KeepRandom 2, two RANDOMISE commands leave the address as it is and the third draws
      // a new one. The count of 255 is never reduced.
      if (g.u8KeepRandom) {
        if (g.u8KeepRandom != 255) --g.u8KeepRandom;
      } else {
        g.u32Random = u32NextRandom(g);
      }
      return false;
    case DALI_COMPARE:
      *a = YES;
      if (!g.bInitialise || g.bWithdrawn || g.u32Random > g.u32Search) return false;
      // u32CompareSeen moves only for a COMPARE that got past the test above. With u8CompareEvery
      // 3 the gear stays silent on the first two of those and answers the third.
      return g.u8CompareEvery <= 1 || ++g.u32CompareSeen % g.u8CompareEvery == 0;
    case DALI_WITHDRAW:
      if (selected) g.bWithdrawn = true;
      return false;
    case DALI_SEARCHADDRH:
      // Each of the three commands replaces one byte and keeps the other two: 0xFFFFFF with high
      // byte 0x12 becomes 0x12FFFF.
      if (g.bInitialise) g.u32Search = (g.u32Search & 0x00FFFF) | u32(data) << 16;
      return false;
    case DALI_SEARCHADDRM:
      if (g.bInitialise) g.u32Search = (g.u32Search & 0xFF00FF) | u32(data) << 8;
      return false;
    case DALI_SEARCHADDRL:
      if (g.bInitialise) g.u32Search = (g.u32Search & 0xFFFF00) | data;
      return false;
    case DALI_PROGRAM_SHORT_ADDRESS:
      // bWithdrawn is not looked at, so this is wider than 'selected': a withdrawn gear whose
      // random address still matches takes the address.
      if (g.bInitialise && g.u32Random == g.u32Search && !g.bIgnoreProgram) {
        // The offset wraps within 64 addresses: 0x7F programs 63, and an offset of 1 stores 0.
        if (data == 255)
          g.u8Short = 255;
        else if ((data & 0x81) == 1)
          g.u8Short = static_cast<u8>((((data >> 1) & 63) + g.u8ProgramOffset) & 63);
      }
      return false;
    case DALI_VERIFY_SHORT_ADDRESS:
      *a = YES;
      // Needs no match with the search address, so each initialised gear holding this short
      // address answers; two of them share the answer.
      return g.bInitialise && (data & 0x81) == 1 && g.u8Short == ((data >> 1) & 63);
    case DALI_QUERY_SHORT_ADDRESS:
      *a = g.u8Short == 255 ? 0xFF : static_cast<u8>(g.u8Short << 1 | 1);
      return selected;
    default:
      return false;
  }
}

// A special command has no addressee and gives an empty string. The buffer must hold at least one
// character.
void vFormatAddress(const tagDALIFRAME& f, char* buf, size_t n) {
  switch (f.eAddress) {
    case tagDALIFRAME::BROADCAST:
      snprintf(buf, n, "broadcast");
      break;
    case tagDALIFRAME::GROUP:
      snprintf(buf, n, "group %u", f.u8Address);
      break;
    case tagDALIFRAME::SHORT:
      snprintf(buf, n, "short %u", f.u8Address);
      break;
    default:
      buf[0] = 0;
      break;
  }
}
}  // namespace

namespace {
// The configuration commands that gear act on only when the identical frame
// comes a second time within 100 ms: IEC 62386-102's list, with the stored
// settings and control commands of emergency gear (IEC 62386-202) and the
// stored settings of colour gear (IEC 62386-209)
// after ENABLE DEVICE TYPE. The gear keep this list of their own, apart from
// the panel's command table, so that a wrong flag there shows on the bus.
struct tagSIMTWICE {
  u8 u8DeviceType;  // 0 every gear; 1, 8 after ENABLE DEVICE TYPE
  // Both ends are included. The codes need 16 bits because special commands lie above 255.
  u16 u16First, u16Last;
};
// The type is part of the key: code 240 stands for different commands under types 1 and 8.
const tagSIMTWICE kSimTwice[] = {
    {0, 32, 32},    // RESET
    {0, 33, 33},    // STORE ACTUAL LEVEL IN DTR
    {0, 42, 47},    // STORE DTR AS MAX, MIN, SYSTEM FAILURE, POWER ON LEVEL, FADE TIME, FADE RATE
    {0, 64, 79},    // STORE DTR AS SCENE
    {0, 80, 95},    // REMOVE FROM SCENE
    {0, 96, 111},   // ADD TO GROUP
    {0, 112, 127},  // REMOVE FROM GROUP
    {0, 128, 128},  // STORE DTR AS SHORT ADDRESS
    {0, 129, 129},  // ENABLE WRITE MEMORY
    {0, 258, 258},  // INITIALISE
    {0, 259, 259},  // RANDOMISE
    {1, 224, 231},  // REST ... RESET DURATION TEST DONE FLAG: every control command
    {1, 232, 232},  // RESET LAMP TIME
    {1, 233, 239},  // STORE DTR AS EMERGENCY LEVEL ... STORE PROLONG TIME
    {1, 240, 240},  // START IDENTIFICATION
    {8, 240, 243},  // STORE TY PRIMARY N ... STORE GEAR FEATURES/STATUS
    {8, 245, 246},  // ASSIGN COLOUR TO LINKED CHANNEL, START AUTO CALIBRATION
};
}  // namespace

bool bSimNeedsTwice(u32 code, u8 enabledType) {
  // Outside the extended range the enabled type is dropped, so RESET still matches its type 0 row
  // after ENABLE DEVICE TYPE 8. An extended code with no type enabled matches no row.
  const u8 type = code >= DALI_APPLICATION_EXTENDED_COMMAND && code <= 255 ? enabledType : 0;
  for (const tagSIMTWICE& t : kSimTwice)
    if (t.u8DeviceType == type && code >= t.u16First && code <= t.u16Last) return true;
  return false;
}

bool bSimExpectsAnswer(u16 frame, u8 enabledType) {
  tagDALIFRAME f;
  // Reserved frames and direct levels never get a backward frame.
  if (!bDALIDecodeFrame(frame, &f) || f.bDirectArcPower) return false;
  if (f.eAddress != tagDALIFRAME::SPECIAL && f.u32Code >= DALI_APPLICATION_EXTENDED_COMMAND &&
      f.u32Code <= 254 && !enabledType)
    return false;  // extended commands mean nothing without ENABLE DEVICE TYPE
  if (f.eAddress != tagDALIFRAME::SPECIAL && f.u32Code == DALI_QUERY_EXTENDED_VERSION_NUMBER && enabledType)
    return true;  // QUERY EXTENDED VERSION NUMBER: every device type has it
  // For the remaining codes the command table decides; a code it doesn't know counts as one
  // without answer.
  const tagDALICMD* c = ptDALIFindCommand(f.u32Code, enabledType);
  return c && c->bAnswer;
}

tagSimResult CSimBus::tFrame(u32 frame, int bits, u64 ms) {
  // A length other than 24 is taken as 16 bits, and the upper half of the frame is dropped.
  tagSimResult r = bits == 24 ? tFrame24(frame & 0xFFFFFF) : tFrame16(static_cast<u16>(frame), ms);
  vGarble(r);
  return r;
}

void CSimBus::vGarble(tagSimResult& r) {
  // Only answers that exist are counted, so commands and unanswered queries don't move the
  // counters below.
  if (!r.bAnswerExpected || r.iAnswers == 0) return;
  bool garble = false;
  // With m_u32GarbleIn 3 and m_u32GarbleCount 2, the third answer is hit, the countdown is set to
  // 1 again and the fourth is hit too; then it stays at 0.
  if (m_u32GarbleIn && --m_u32GarbleIn == 0) {
    garble = true;
    if (m_u32GarbleCount > 1) {
      --m_u32GarbleCount;
      m_u32GarbleIn = 1;
    }
  }
  if (m_u32GarbleEvery && ++m_u32Backward % m_u32GarbleEvery == 0) garble = true;
  if (!garble) return;
  r.bGarbled = true;
  r.strText += " (answer garbled)";
}

tagSimResult CSimBus::tFrame16(u16 frame, u64 ms) {
  tagSimResult r;
  tagDALIFRAME f;
  // A frame is a repeat only directly after its equal. m_bLastPaired stops one frame from serving
  // two pairs: of four equal RESET frames the second and fourth act, and the third starts a new
  // pair.
  const bool repeat = m_bLastValid && !m_bLastPaired && frame == m_u16LastFrame &&
                      (m_bTwiceOnBusTime || ms - m_u64LastMs <= kTwiceWindowMs);
  // ENABLE DEVICE TYPE holds for one command, and the first copy has already used it up. The
  // second copy therefore takes the type its twin had, or it would be read as another command.
  u8 edt = repeat ? m_u8LastEnabledType : m_u8EnabledType;
  m_u8EnabledType = 0;
  m_u16LastFrame = frame;
  m_bLastValid = true;
  m_u64LastMs = ms;
  m_u8LastEnabledType = edt;
  m_bLastPaired = false;

  // The countdown runs on each 16-bit frame. A lost frame can't be the first half of a pair, so
  // the frame after it starts afresh.
  if (m_u32LoseFrameIn && --m_u32LoseFrameIn == 0) {
    // Lost on the wire: no gear saw it; a query gets no backward frame.
    m_bLastValid = false;
    r.strText = "(frame lost)";
    // Still reported as expected, so the caller can tell a missing answer from a command that has
    // none.
    r.bAnswerExpected = bSimExpectsAnswer(frame, edt);
    return r;
  }
  char addr[16];
  if (!bDALIDecodeFrame(frame, &f)) {
    r.strText = "(reserved address byte)";
    return r;
  }
  vFormatAddress(f, addr, sizeof addr);
  if (f.bDirectArcPower) {
    char t[48];
    snprintf(t, sizeof t, "%s DIRECT ARC POWER %u", addr, f.u8Data);
    r.strText = t;
    for (tagSimGear& g : m_atGear)
      if (bAddressed(g, f)) vArc(g, f.u8Data);
    return r;
  }
  const bool special = f.eAddress == tagDALIFRAME::SPECIAL;
  // Codes below the extended range mean the same under any enabled type, so they are looked up and
  // shown as type 0.
  const u8 type = (!special && f.u32Code >= DALI_APPLICATION_EXTENDED_COMMAND) ? edt : 0;
  const tagDALICMD* c = ptDALIFindCommand(f.u32Code, type);
  // For a command that covers a range of codes the text ends with the offset, such as scene 3. The
  // temporary string behind c_str() lives until the snprintf statement ends, so the pointer is
  // valid during the call.
  char t[96];
  if (special)
    snprintf(t, sizeof t, "%s %u", c ? c->pszName : "?", f.u8Data);
  else
    snprintf(t, sizeof t, "%s %s%s%s", addr,
             type == 8   ? "DT8 "
             : type == 1 ? "DT1 "
                         : "",
             c ? c->pszName : "?",
             (c && c->u16First != c->u16Last) ? (" " + std::to_string(f.u32Code - c->u16First)).c_str() : "");
  r.strText = t;
  r.bAnswerExpected = bSimExpectsAnswer(frame, edt);

  if (special && f.u32Code == DALI_ENABLE_DEVICE_TYPE) {
    // Set after the clearing above, so it lasts for exactly the next 16-bit frame. The bus holds
    // the type for all gear, and the frame doesn't reach them.
    m_u8EnabledType = f.u8Data;
    return r;
  }
  if (bSimNeedsTwice(f.u32Code, type)) {
    // Configuration commands act only on the second identical frame in time.
    if (!repeat) {
      r.strText += " (first of two)";
      return r;
    }
    // The pair is complete; the next equal frame has to count as a first copy again.
    m_bLastPaired = true;
  }
  bool first = true;
  for (tagSimGear& g : m_atGear) {
    if (g.bSilent) continue;
    u8 a = 0;
    // Gear whose main type is 1 get type 1 commands through bSimEmergencyCommand; gear that list
    // type 1 only in u16TypeSet go through bCommand. The repeat flag passed on is true only for
    // commands that act on a single frame, as send-twice commands are repeats by the time they get
    // here.
    bool answered;
    if (special)
      answered = bSpecial(g, f.u32Code, f.u8Data, &a);
    else if (type == 1 && g.u8DeviceType == 1)
      answered = bAddressed(g, f) &&
                 bSimEmergencyCommand(g, f.u32Code, ms, repeat && !bSimNeedsTwice(f.u32Code, type), &a);
    else
      answered = bAddressed(g, f) && bCommand(g, f.u32Code, type, &a);
    // Tested again because handling the command may itself have silenced the gear.
    if (g.bSilent) answered = false;
    // The command has already acted on the gear here; only its answer is dropped.
    if (!answered || !r.bAnswerExpected) continue;
    ++r.iAnswers;
    // The first answer is the reference. Two gear sending 0xFF count as one valid answer unless
    // m_bCollideIdentical is set; 0x12 and 0x34 collide, and u8Answer keeps 0x12.
    if (first)
      r.u8Answer = a;
    else if (a != r.u8Answer || m_bCollideIdentical)
      r.bCollision = true;
    first = false;
  }
  return r;
}

tagSimResult CSimBus::tFrame24(u32 frame) {
  tagSimResult r;
  // A 24-bit frame between two equal 16-bit frames breaks the pair.
  m_bLastValid = false;
  const u8 prefix = static_cast<u8>(frame >> 16);
  const u8 addrByte = static_cast<u8>(frame >> 8);
  const u8 op = static_cast<u8>(frame);
  char t[80];
  if (prefix & 0xE0) {
    snprintf(t, sizeof t, "line %u frame %06X", prefix >> 5, frame);
    r.strText = t;
    return r;
  }
  // The low four bits are the instance and bit 4 marks a special frame, so 0x13 is a special frame
  // with instance 3.
  const u8 instance = prefix & 15;
  const bool special = prefix & 0x10;
  if (addrByte == 0xFF)
    snprintf(t, sizeof t, "device broadcast instance %u %s %02X", instance, special ? "special" : "opcode",
             op);
  else
    snprintf(t, sizeof t, "device %u instance %u %s %02X", addrByte >> 1, instance,
             special ? "special" : "opcode", op);
  r.strText = t;
  // Special frames are described but change nothing and get no answer.
  if (special) return r;
  r.bAnswerExpected = bDALIOstraHasAnswer(op, instance);
  bool first = true;
  for (tagSimOstra& d : m_atOstra) {
    if (!((d.u8Instances >> instance) & 1)) continue;
    // Apart from broadcast, bit 0 must be set and the upper seven bits are the address: 0x0B
    // reaches device 5.
    if (addrByte != 0xFF && (!(addrByte & 1) || (addrByte >> 1) != d.u8Address)) continue;
    if (!r.bAnswerExpected) continue;
    // Answers come straight from the table filled in beforehand; the opcode changes no state in
    // the device.
    const u8 a = d.au8Value[instance][op];
    ++r.iAnswers;
    if (first)
      r.u8Answer = a;
    else if (a != r.u8Answer)
      r.bCollision = true;
    first = false;
  }
  return r;
}
