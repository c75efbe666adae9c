// Every image the build makes: the families' tables, one after the other.
#include "ArtGen.h"

const std::vector<tagARTIMAGE>& ArtImages() {
  static const std::vector<tagARTIMAGE> all = [] {
    std::vector<tagARTIMAGE> v;
    for (const std::vector<tagARTIMAGE>* family :
         {&FrameworkArtImages(), &SystemArtImages(), &DeviceArtImages(), &ColourArtImages(), &HomeArtImages(),
          &EmergencyArtImages(), &EmergencyThemeImages(), &SequenceArtImages()})
      v.insert(v.end(), family->begin(), family->end());
    return v;
  }();
  return all;
}
