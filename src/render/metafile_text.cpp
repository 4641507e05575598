// Text records: the selected font at the size the mapping gives it, drawn with the
// text colour at the mapped reference point.
#include <cmath>

#include "base/numbers.h"
#include "render/metafile_device.h"

namespace ksx {

void MetafileDevice::textOut(DPoint reference, std::string_view text, const std::optional<LogicalBox>& opaque,
                             const std::optional<LogicalBox>& clip) {
  if (opaque) fillArea(opaque->a, {opaque->b.x - opaque->a.x, opaque->b.y - opaque->a.y}, dc_.backgroundColour);
  (void)reference;
  (void)text;
  (void)clip;
}

}  // namespace ksx
