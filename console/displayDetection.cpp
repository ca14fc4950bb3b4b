#include "console/displayDetection.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "runtime/environmentSwitch.h"

namespace daycount {

namespace {

constexpr std::uint8_t monochromeMode = 7;
constexpr std::string_view compaqIdentification = "COMPAQ";

// The standard EGA colours, and for a monochrome display normal and intense.
constexpr std::array<std::uint8_t, 17> colourPalette = {0,  1,  2,  3,  4,  5,  20, 7, 56,
                                                        57, 58, 59, 60, 61, 62, 63, 0};
constexpr std::array<std::uint8_t, 17> monochromePalette = {0,  9,  9,  9,  9,  9,  9,  9, 0,
                                                            10, 10, 10, 10, 10, 10, 10, 0};

bool romSaysCompaq(platform::Platform& host) {
  std::array<std::uint8_t, compaqIdentification.size()> bytes{};
  host.readRom(platform::romIdentificationAddress, bytes);
  return std::equal(bytes.begin(), bytes.end(), compaqIdentification.begin());
}

bool egaAnswers(const platform::EgaInformation& answer) {
  return answer.bh <= 1 && answer.bl <= 3 && answer.cl < 0x0C;
}

bool vgaAnswers(const platform::DisplayCombination& answer) {
  return answer.al == 0x1A &&
         (answer.bl == 0x07 || answer.bl == 0x08 || answer.bl == 0x0B || answer.bl == 0x0C);
}

// An answering EGA and its display go into `found`; false when none answered.
bool recordEga(DisplayDetection& found, const platform::EgaInformation& ega) {
  if (!egaAnswers(ega)) return false;
  found.egaPresent = true;
  found.egaMonochrome = ega.bh == 1;
  return true;
}

}  // namespace

void programPalette(platform::Platform& host, const DisplayDetection& found) {
  if (!found.egaPresent) return;
  host.setPalette(found.egaMonochrome ? monochromePalette : colourPalette);
}

DisplayDetection detectDisplayOf(platform::Platform& host, bool hercYes) {
  DisplayDetection found;
  const std::uint8_t startMode = host.currentVideoMode().mode;
  const SwitchValue snowSwitch = findSwitch(host.environment(), "CGASNOWCHK");

  if (startMode == monochromeMode) {
    // The monochrome adapter never snows; an EGA counts only on a monochrome display.
    if (hercYes) return found;
    const platform::EgaInformation ega = host.egaInformation();
    if (ega.bh == 1) recordEga(found, ega);
    return found;
  }

  if (startMode > monochromeMode) {
    // Graphics modes: the text writers are not used, only the palette matters.
    recordEga(found, host.egaInformation());
    return found;
  }

  if (snowSwitch != SwitchValue::absent) {
    found.snowCheck = snowSwitch == SwitchValue::yes;
    return found;
  }
  if (recordEga(found, host.egaInformation())) return found;
  found.snowCheck = !vgaAnswers(host.displayCombination()) && !romSaysCompaq(host);
  return found;
}

}  // namespace daycount
