#pragma once
// The command families that act on the running player, one file each. Their handlers
// take the player's context along with the statement: a family reaches the part it
// drives (pages, timers, window, session, a media engine to come) through it, not
// through the engine's host.
#include <span>
#include <string_view>

#include "script/command_dispatch.h"

namespace ksx {

struct PlayerContext;

using PlayerCommand = CommandResult (*)(CommandContext& command, PlayerContext& player);

struct PlayerCommandRow {
  std::string_view name;  // as the command table spells it
  PlayerCommand handler;
};

// Registers each row's handler with `player` bound to it.
void AddPlayerCommands(CommandDispatch& dispatch, PlayerContext& player, std::span<const PlayerCommandRow> rows);

// Every family below, and the engine's and the inert audio ones.
void RegisterPlayerCommands(CommandDispatch& dispatch, PlayerContext& player);

// The families' rows.
// Hide, Show, Invert, MoveObject, MoveTo, ReorderObject, DisplayValue, LoadText,
// AGifPlay, AGifStop, AGifReset, DeleteObject.
std::span<const PlayerCommandRow> ObjectCommands();
// SetObjectParam, SetProjectParam.
std::span<const PlayerCommandRow> ObjectParamCommands();
// OpenFile, SaveFile, BrowseForFolder, ColorPicker, FontPicker.
std::span<const PlayerCommandRow> DialogCommands();
// FileExist, FileString, SaveVariable, LoadVariable, Clipboard.
std::span<const PlayerCommandRow> FileCommands();
// FirstPage, LastPage, NextPage, PrevPage, Page, RunScript, RunScriptCode, RunKSD.
std::span<const PlayerCommandRow> PageCommands();
// Exit, Maximize, Minimize, Restore, Message, MessageEx, Refresh.
std::span<const PlayerCommandRow> WindowCommands();
// PageTimer, ExitTimer, ScriptTimer, Pause.
std::span<const PlayerCommandRow> TimingCommands();
// Run, SysCommand, InstallFont.
std::span<const PlayerCommandRow> SystemCommands();
// MCICommand, MCIObject.
std::span<const PlayerCommandRow> MediaCommands();
// Flash, FlashSetVar, FlashGetVar, FlashSetFrame, FlashGetFrame, FlashGetProp.
std::span<const PlayerCommandRow> FlashCommands();
// InstallTTS, InitTTS, Say, SpeakText, StopTTS, PauseTTS, ResumeTTS, PitchTTS, SpeedTTS.
std::span<const PlayerCommandRow> SpeechCommands();
// VideoLoad, VideoPlay, VideoPause, VideoStop, VideoClose, VideoRewind, VideoSpeed,
// VideoScale, VideoParam.
std::span<const PlayerCommandRow> VideoCommands();
// ListBoxAddItem, ListBoxDeleteItem, ListBoxSelectItem, ListBoxDeselectItem, ListBoxMoveItem,
// ListBoxSortItems, ListBoxGetItems, ListBoxGetSelectedItems, ListBoxParam.
std::span<const PlayerCommandRow> ListBoxCommands();
// SongListReset, SongListAdd, SongListDel, SongListLoad, SongListSave, SongListRND,
// SongListEdit, SearchForFiles.
std::span<const PlayerCommandRow> SongListCommands();
// PrintPage, PrintRect, PrintText.
std::span<const PlayerCommandRow> PrintCommands();
// ViewImage.
std::span<const PlayerCommandRow> ViewerCommands();
// Registers CreateCircle, CreateRectangle, CreateLine, CreateLineAB, CreateHotSpot,
// CreateText, CreateTextButton, CreateParagraph, CreateScript.
void RegisterCreateCommands(CommandDispatch& dispatch, PlayerContext& player);
// Registers ScrollImageView, ZoomImageView, ResizeImage, RotateImageTo, RotateImageRel,
// RestoreImage, SetImageOrigin, ImageOpacity, UseImageBkgColor, SetImageBkgColor,
// ReplaceImage.
void RegisterImageCommands(CommandDispatch& dispatch, PlayerContext& player);

}  // namespace ksx
