/*
 * Returns the media module that ModuleTable finds under "media".
 */
#include "base/module_loader.h"
#include "media/decoder.h"

namespace ksx::media {

const MediaModule* LoadMediaModule(std::string* error) { return ModuleTable<MediaModule>("media", error); }

}  // namespace ksx::media
