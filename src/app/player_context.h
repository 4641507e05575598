#pragma once
// The running player's collaborators as one struct of borrowed references, handed to
// every part that reaches beyond its own state: page changes, the timers, the
// window's side of input, the script bridge and the command families that act on the
// player. The window owns them all and outlives every use; no part holds the window.
// A subsystem that arrives later (media, list boxes, HTML views, Flash, printing)
// joins here, and its script commands reach it through the context they are
// registered with.
namespace ksx {

class Backdrop;
class FlashHost;
class FontCache;
class ListBoxHost;
class MediaHost;
class MessageLoop;
class PageChange;
class PageParticipants;
class PageTimers;
class PlayerApp;
class PlayerSongList;
class PrintService;
class ProjectSession;
class ScriptBridge;
class ScriptEngine;
class VariableStore;
class VideoHost;
class WindowInteraction;
class WindowPlacement;
struct Document;
struct PlayerServices;

struct PlayerContext {
  MessageLoop& loop;
  PlayerApp& app;  // folders, path macros and the path resolver
  PlayerServices& services;
  FontCache& fonts;
  Document& doc;
  ScriptEngine& engine;
  VariableStore& variables;
  ScriptBridge& scripts;
  PageChange& pageChange;
  PageTimers& timers;
  ProjectSession& session;
  WindowPlacement& placement;
  WindowInteraction& interaction;
  PageParticipants& participants;  // in the order they are told of page events
  MediaHost& media;
  VideoHost& videos;
  ListBoxHost& lists;
  PlayerSongList& songs;  // the one song list, kept across pages and documents
  PrintService& printing;
  Backdrop& backdrop;  // the window behind the player
  FlashHost& flash;
};

}  // namespace ksx
