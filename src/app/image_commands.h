#pragma once
// The script commands that change an `Image` at run time: its view, pivot, size,
// angle, zoom, opacity and background, and the picture itself.
namespace ksx {

class CommandDispatch;

// ScrollImageView, ZoomImageView, ResizeImage, RotateImageTo, RotateImageRel,
// RestoreImage, SetImageOrigin, ImageOpacity, UseImageBkgColor, SetImageBkgColor,
// ReplaceImage.
void RegisterImageCommands(CommandDispatch& dispatch);

}  // namespace ksx
