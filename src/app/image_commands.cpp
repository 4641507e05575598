/*
 * Registers the script commands that change an Image at run time with the dispatcher. Each row of
 * kCommands pairs a command name with how many numbers it reads from its argument and a function
 * that applies them. RunImageCommand parses those numbers, applies the row to the command's object
 * and marks the area before and after as dirty. ReplaceImage is registered through the player
 * command table instead, because it needs the player to resolve the file name and show errors.
 */
#include "app/colour_value.h"
#include "app/player_app.h"
#include "app/player_commands.h"
#include "app/player_context.h"
#include "app/script_bridge.h"

#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document/object_fields/image_fields.h"
#include "render/image_draw.h"
#include "render/image_transform.h"
#include "render/replace_image.h"
#include "script/command_dispatch.h"
#include "script/expression_evaluator.h"
#include "script/script_engine.h"

namespace ksx {
namespace {

using Numbers = std::span<const double>;

struct ImageCommand {
  std::string_view name;
  // apply reads values only below this count; the unused slots are zero.
  size_t numbers;  // parts of the second argument the command needs
  void (*apply)(PageObject& image, Numbers values);
};

constexpr ImageCommand kCommands[] = {
    {"ScrollImageView", 2,
     [](PageObject& o, Numbers v) {
       // Scrolling is ignored unless the image is in view mode; the other rows apply whatever the
       // mode.
       if (ImageFields{o}.viewMode()) ScrollImageView(o, v[0], v[1]);
     }},
    {"ZoomImageView", 1, [](PageObject& o, Numbers v) { ZoomImageView(o, v[0]); }},
    {"ResizeImage", 2, [](PageObject& o, Numbers v) { ResizeImage(o, v[0], v[1]); }},
    {"RotateImageTo", 1, [](PageObject& o, Numbers v) { RotateImageTo(o, v[0]); }},
    {"RotateImageRel", 1, [](PageObject& o, Numbers v) { RotateImageRel(o, v[0]); }},
    {"RestoreImage", 0, [](PageObject& o, Numbers) { RestoreImage(o); }},
    {"SetImageOrigin", 2, [](PageObject& o, Numbers v) { SetImageOrigin(o, v[0], v[1]); }},
    {"ImageOpacity", 1, [](PageObject& o, Numbers v) { ImageOpacity(o, v[0]); }},
    {"UseImageBkgColor", 1, [](PageObject& o, Numbers v) { ImageFields{o}.useBackground() = v[0] != 0; }},
    {"SetImageBkgColor", 3, [](PageObject& o, Numbers v) { ImageFields{o}.backgroundColour() = int32_t(TruncatedColour(v[0], v[1], v[2])); }},
};

// The transforms would overwrite what other kinds keep in the same picture slots (the
// hover and pressed looks of a button, the cells of a matrix): they change images only.
CommandResult RunImageCommand(CommandContext& c, const ImageCommand& command) {
  PageObject* image = c.object;
  // A missing object, or one whose kind lacks kPictureView, is skipped with no message, and the
  // script goes on.
  if (!image || !KindHas(image->kind, kPictureView)) return CommandResult::Continue;
  std::array<double, 3> values{};
  if (command.numbers > 0) {
    // After WithSelectedColour, the argument is split into at most three parts. A two-part list
    // for ScrollImageView fills values[0] and values[1] and leaves values[2] at 0.
    const std::vector<std::string> parts = SplitList(WithSelectedColour(c, c.text()), values.size());
    // Fewer parts than the row needs drop the command with no change.
    if (parts.size() < command.numbers) return CommandResult::Continue;
    for (size_t i = 0; i < command.numbers; ++i) values[i] = c.numberOf(parts[i]);
  }
  // The bounding rect is taken before and after the change and their union is dirtied, so both the
  // old and the new extent of a rotated or resized image are repainted.
  const Rect before = ImageBoundingRect(*image);
  command.apply(*image, values);
  c.addDirty(before.unite(ImageBoundingRect(*image)));
  return CommandResult::Continue;
}

CommandResult Replace(CommandContext& c, PlayerContext& p) {
  PageObject* object = c.object;
  if (!object) return CommandResult::Continue;
  // Unlike the transforms, this accepts any kind that has kTakesPicture.
  if (!KindHas(object->kind, kTakesPicture)) return CommandResult::Continue;
  const std::string name = c.fileName();
  // An empty name skips resolving; it and an unresolved name both pass an empty path, and
  // ReplaceImage always receives the name.
  const std::optional<std::string> path = name.empty() ? std::nullopt : p.app.resolve(name);
  const std::filesystem::path file = path ? std::filesystem::path(*path) : std::filesystem::path();
  const ReplaceImageResult result = ReplaceImage(*object, name, file);
  // On an error the message is shown and nothing is dirtied; the script continues either way.
  if (result.error) {
    p.scripts.showMessage(*result.error);
    return CommandResult::Continue;
  }
  c.addDirty(result.invalidate);
  return CommandResult::Continue;
}

}  // namespace

void RegisterImageCommands(CommandDispatch& dispatch, PlayerContext& player) {
  for (const ImageCommand& command : kCommands)
    dispatch.add(command.name, [&command](CommandContext& c) { return RunImageCommand(c, command); });
  static constexpr PlayerCommandRow kReplace[] = {{"ReplaceImage", Replace}};
  AddPlayerCommands(dispatch, player, kReplace);
}

}  // namespace ksx
